// The main menu built from GER_MENU, its fixed commands with the access log, outside programs started with
// argument lists, the status-bar hint and the environment change.
#include <QCloseEvent>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>

#include "shell/frm_conversor.h"
#include "shell/frm_mnt_senha.h"
#include "tests/shell/startup_fixture.h"

namespace {

class Menu : public StartupFixture {
protected:
    // Inserts one GER_MENU row. An empty parent or program becomes SQL null, and the other texts
    // go through rtl::QuotedStr. The parent is written unquoted, so it must be a numeric literal
    // such as "980000". When no other values are given, tipo is "F" and ativo is "S".
    void Item(int menu, const QString& pai, const QString& descricao, const QString& tipo = "F",
              const QString& programa = {}, const QString& ativo = "S", const QString& parametros = {}) {
        Sql(QString("insert into GER_MENU (MENU, MENU_PAI, DES_MENU, TIPO, PROGRAMA, ATIVO, PARAMETROS) "
                    "values (%1, %2, %3, %4, %5, %6, %7)")
                .arg(menu)
                .arg(pai.isEmpty() ? "null" : pai, rtl::QuotedStr(descricao), rtl::QuotedStr(tipo),
                     programa.isEmpty() ? "null" : rtl::QuotedStr(programa), rtl::QuotedStr(ativo),
                     rtl::QuotedStr(parametros)));
    }
    // The entries of a level: "mni<code>", or "-" for a separator.
    static QStringList Nivel(const QWidget* w) {
        // After the dash comes the separator's own object name, so "-mni14000" tells which
        // GER_MENU row produced that separator.
        QStringList nomes;
        for (const QAction* a : w->actions())
            nomes << (a->isSeparator() ? "-" + a->objectName() : a->objectName());
        return nomes;
    }
    // Lists the submenu hung on entry codigo as it is built so far. A level that has not been
    // opened may still hold only its first child.
    QStringList Nivel(int codigo) const { return Nivel(tela->EntradaMenu(codigo)->menu()); }
    // Counts log rows for this code that carry a timestamp and belong to user 1, company 1 and
    // dealer 1, the session the fixture starts with.
    int AcessosRegistrados(int menu) {
        return Inteiro(QString("select count(*) from GER_LOG_ACESSO_MENU where MENU = %1 and USUARIO = 1 and "
                               "EMPRESA = 1 and REVENDA = 1 and DATAHORA_ACESSO is not null")
                           .arg(menu));
    }
};

// Row 10000 is a leading separator and is dropped. Row 14500 follows separator 14000 and is
// dropped. Row 16000 is inactive and is hidden from a normal user. Code 150000 lies outside the
// shown ranges and is absent. Each entry that is kept carries its text, the status tip
// "MenuOpcao:<code>" and its code as data.
TEST_F(Menu, LevelSkipsLeadingAndDoubleSeparatorsAndCodesNotShown) {
    Item(10000, {}, "-");
    Item(12000, {}, "Trocar usuário");
    Item(14000, {}, "-");
    Item(14500, {}, "-");
    Item(16000, {}, "Correio", "F", {}, "N");
    Item(19000, {}, "Sair");
    Item(150000, {}, "Fora da faixa");
    tela->RecriaMenu();
    EXPECT_EQ(Nivel(tela->mnuPrincipal), QStringList({"mni12000", "-mni14000", "mni19000"}));
    QAction* sair = tela->EntradaMenu(19000);
    EXPECT_EQ(sair->text(), "Sair");
    EXPECT_EQ(sair->statusTip(), "MenuOpcao:19000");
    EXPECT_EQ(sair->data().toInt(), 19000);

    // User 0 sees inactive entries too.
    aplicacao->SetUsuario(0);
    // User 0 rebuilds from the same rows and also gets the inactive 16000; the separator rules
    // still apply.
    tela->RecriaMenu();
    EXPECT_EQ(Nivel(tela->mnuPrincipal), QStringList({"mni12000", "-mni14000", "mni16000", "mni19000"}));
}

// Only the first child of a submenu is built up front; the aboutToShow signal stands in for the
// user opening it.
TEST_F(Menu, SubmenuGetsItsFirstChildAtOnceAndTheRestWhenOpened) {
    Item(980000, {}, "Janelas", "M");
    Item(150000, "980000", "Fora da faixa");
    Item(982000, "980000", "Cascata");
    Item(983000, "980000", "Lado a lado");
    Item(984000, "983000", "Fechar todas");
    // Child 984000 hangs under 983000, so it checks that a second level is filled.
    tela->RecriaMenu();
    ASSERT_NE(tela->EntradaMenu(980000), nullptr);
    // A code outside the shown ranges can be the first child.
    EXPECT_EQ(Nivel(980000), QStringList({"mni150000"}));
    emit tela->EntradaMenu(980000)->menu()->aboutToShow();
    EXPECT_EQ(Nivel(980000), QStringList({"mni150000", "mni982000", "mni983000"}));
    // The first entry of the level below got its own first child.
    EXPECT_EQ(Nivel(983000), QStringList({"mni984000"}));
    // A second opening adds nothing, so the level is filled once and not appended to again.
    emit tela->EntradaMenu(980000)->menu()->aboutToShow();
    EXPECT_EQ(Nivel(980000).size(), 3);
}

// Group 2 sees only codes granted in GER_USUARIO_MENU for the session's company 1 and dealer 1.
// Code 14000 is granted only in dealer 2 and stays hidden. Separator 14500 survives because it
// follows a shown entry.
TEST_F(Menu, GroupUserSeesGrantedEntriesAndTheAlwaysVisibleOnes) {
    Item(12000, {}, "Trocar usuário");
    Item(14000, {}, "Senha");
    Item(14500, {}, "-");
    Item(19000, {}, "Sair");
    Sql("insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (1, 12000, 1, 1)");
    Sql("insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (1, 14000, 1, 2)");
    aplicacao->SetGrupoUsu(2);
    // Emptying the always-visible list makes the first check depend on the grants alone.
    aplicacao->LstMenuSempreVisivel.Clear();
    tela->RecriaMenu();
    EXPECT_EQ(Nivel(tela->mnuPrincipal), QStringList({"mni12000", "-mni14500"}));
    // Rebuilding with codes the user has no right to shows no message.
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join('|').toStdString();
    aplicacao->LstMenuSempreVisivel.Add(19000);
    tela->RecriaMenu();
    EXPECT_EQ(Nivel(tela->mnuPrincipal), QStringList({"mni12000", "-mni14500", "mni19000"}));
}

// ChamaMenu writes the access-log row and sets iPbUltimoTagMenu before it dispatches. That is why
// code 1, which is no command, still gets a row and then the dispatch's "Função Inválida" message.
TEST_F(Menu, FixedCommandsWriteTheAccessLogFirst) {
    tela->ChamaMenu(1);
    EXPECT_EQ(AcessosRegistrados(1), 1);
    EXPECT_EQ(tela->iPbUltimoTagMenu, 1);
    EXPECT_EQ(dialogs->texts(), QStringList("Função Inválida. Opção: 1"));

    // The window commands.
    tela->MostraConversor();
    // A second MDI window, so that tiling and cascading handle two windows and 984000 has two to
    // close.
    auto* outra = tela->mdiArea->addSubWindow(new QLabel("outra"));
    outra->show();
    tela->ChamaMenu(983000);
    tela->ChamaMenu(982000);
    // Tiling and cascading only arrange the windows; both stay open.
    EXPECT_EQ(tela->mdiArea->subWindowList().size(), 2);
    tela->ChamaMenu(984000);
    EXPECT_TRUE(tela->mdiArea->subWindowList().isEmpty());
    // The password change opens modally.
    bool abriu = false;
    // The password dialog runs its own modal loop inside ChamaMenu. This timer polls the top-level
    // widgets from within that loop and rejects the dialog; otherwise ChamaMenu would not return.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* senha = qobject_cast<TfrmMntSenha*>(w); senha && senha->isVisible()) {
                abriu = true;
                senha->reject();
            }
    });
    vigia.start(10);
    tela->ChamaMenu(14000);
    vigia.stop();
    EXPECT_TRUE(abriu);
    // Closing the main window clears the user's workstation address.
    Sql("update GER_USUARIO set IP = '10.0.0.5' where USUARIO = 1");
    tela->ChamaMenu(19000);
    // coalesce turns a null into 'vazio', so the check proves the column was set to null.
    EXPECT_EQ(Texto("select coalesce(IP, 'vazio') from GER_USUARIO where USUARIO = 1"), "vazio");
    // Each of these codes was logged exactly once by its own call.
    for (int codigo : {983000, 982000, 984000, 14000, 19000})
        EXPECT_EQ(AcessosRegistrados(codigo), 1) << codigo;

    // A refused access-log insert does not keep the command from running.
    dialogs->clear();
    // A check constraint makes the database refuse log rows for code 2 only.
    Sql("alter table GER_LOG_ACESSO_MENU add constraint CK_SEM_ACESSO check (MENU <> 2)");
    tela->ChamaMenu(2);
    EXPECT_EQ(AcessosRegistrados(2), 0);
    EXPECT_EQ(dialogs->texts(), QStringList("Função Inválida. Opção: 2"));
}

// From the command line a fixed command runs only with the right the menu gives: a group user needs its row in
// the session's company and dealer (or an always-visible code), group 0 runs all; the mailbox is everybody's, a
// code that is no command gets the dispatch's message. A refusal writes no access-log row.
TEST_F(Menu, CommandLineCommandsNeedTheMenuRight) {
    // User 1 holds 11000 only in company 1, dealer 2, so dealer 1 tests a grant made elsewhere.
    Sql("insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (1, 11000, 1, 2)");
    // The environment form is stubbed to report "not confirmed", and the mailbox gets a plain
    // label. That way 11000 and 16000 run without opening real dialogs.
    tela->MostraAmbiente = [](rtl::TDateTime&, int&, int&) { return false; };
    tela->CriaCorreio = [] { return new QLabel("correio"); };
    // Each case gives the group, the session dealer, the code, and the expected message ("" for
    // none).
    const struct {
        int grupo, revenda, codigo;
        const char* dialogo;
    } casos[] = {
        {2, 2, 11000, ""},
        {2, 1, 11000, "Usuário não possui permissão para a opção [11000]."}, // granted in another dealer
        {0, 1, 11000, ""},
        {2, 1, 220100, "Usuário não possui permissão para a opção [220100]."},
        {2, 1, 983000, ""}, // always visible
        {2, 1, 16000, ""},
        {2, 1, 7, "Função Inválida. Opção: 7"},
        {2, 1, -7, "Função Inválida. Opção: -7"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.grupo << " " << c.revenda << " " << c.codigo);
        aplicacao->SetGrupoUsu(c.grupo);
        aplicacao->SetRevenda(c.revenda);
        dialogs->clear();
        // Per-case reset so that the log count and iPbUltimoTagMenu reflect only this call.
        Sql("delete from GER_LOG_ACESSO_MENU");
        tela->iPbUltimoTagMenu = 0;
        tela->ChamaMenu(c.codigo);
        EXPECT_EQ(dialogs->texts(), c.dialogo[0] ? QStringList(c.dialogo) : QStringList());
        // Only permission refusals skip the log row and leave the last tag at 0. The "Função
        // Inválida" cases for 7 and -7 are still logged, because logging comes before dispatch.
        const bool recusado = QString(c.dialogo).startsWith("Usuário");
        EXPECT_EQ(Inteiro(QString("select count(*) from GER_LOG_ACESSO_MENU where MENU = %1").arg(c.codigo)),
                  recusado ? 0 : 1);
        EXPECT_EQ(tela->iPbUltimoTagMenu, recusado ? 0 : c.codigo);
    }
}

// Logging in again closes the previous session's windows first; one that refuses to close keeps the session
// and no login runs.
TEST_F(Menu, LoggingInAgainClosesThePreviousSessionsWindowsFirst) {
    // Automatic login lets EfetuaLogin complete without showing the login form.
    aplicacao->SetELoginAutomatico(true);
    ASSERT_TRUE(tela->EfetuaLogin("ANA", "SEGREDO1", {}, {}));
    // Kept to prove that the refused re-login leaves the same session in place.
    const double sessao = conexao->RetornaIDSessaoUsuario();
    // A subwindow content whose closeEvent accepts only once fecha is set. It stands for a form
    // that refuses to close.
    class Teimosa : public QLabel {
    public:
        bool fecha = false;
        void closeEvent(QCloseEvent* e) override { e->setAccepted(fecha); }
    };
    auto* teimosa = new Teimosa;
    tela->mdiArea->addSubWindow(teimosa)->show();
    bool loginAberto = false;
    // Polls every 5 ms while mniItemFixoClick runs. If the login form shows, it records that and
    // cancels it, so the call can return.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (login->isVisible()) {
            loginAberto = true;
            login->reject();
        }
    });
    vigia.start(5);
    tela->mniItemFixoClick(12000);
    EXPECT_FALSE(loginAberto);
    EXPECT_FALSE(tela->Encerrado);
    EXPECT_EQ(conexao->RetornaIDSessaoUsuario(), sessao);
    // The MDI frame around the refusing widget is still shown.
    EXPECT_FALSE(teimosa->parentWidget()->isHidden());

    // Closed, the windows go and the login form shows; its cancel ends the program and the session.
    teimosa->fecha = true;
    // Now the window closes, the login form shows and the timer cancels it. The cancel ends the
    // program (Encerrado) and deletes the session row.
    tela->mniItemFixoClick(12000);
    vigia.stop();
    EXPECT_TRUE(loginAberto);
    EXPECT_TRUE(tela->mdiArea->subWindowList().isEmpty());
    EXPECT_TRUE(tela->Encerrado);
    EXPECT_EQ(Inteiro("select count(*) from GER_SESSAO_USUARIO"), 0);
}

// "Lado a Lado" shares the client area among the windows, however large they would be; the main window keeps
// its size and place.
TEST_F(Menu, TilingStaysInsideTheClientArea) {
    // An odd size, so that the divisions among the windows do not come out even.
    tela->resize(761, 582);
    tela->layout()->activate(); // the client area gets its size (showing the window would log in)
    tela->MostraConversor();
    // Passes with 2 to 5 windows, each at least 700×500, so together they would exceed the client
    // area. Each pass adds only the windows that are missing.
    for (int janelas = 2; janelas <= 5; ++janelas) {
        while (tela->mdiArea->subWindowList().size() < janelas) {
            auto* grande = new QLabel(QString("janela %1").arg(janelas));
            grande->setMinimumSize(700, 500);
            tela->mdiArea->addSubWindow(grande)->show();
        }
        const QRect antes = tela->geometry();
        tela->ChamaMenu(983000);
        // Lets the subwindow geometry settle before it is read.
        QApplication::processEvents();
        EXPECT_EQ(tela->geometry(), antes) << janelas;
        const QRect area = tela->mdiArea->viewport()->rect();
        long long soma = 0;
        const QList<QMdiSubWindow*> lista = tela->mdiArea->subWindowList();
        for (QMdiSubWindow* w : lista) {
            // Each window lies inside the viewport and overlaps no other. Together with the area
            // sum below, the windows tile the viewport exactly, with no gap.
            EXPECT_TRUE(area.contains(w->geometry())) << janelas;
            soma += 1LL * w->width() * w->height();
            for (QMdiSubWindow* outra : lista)
                if (outra != w) EXPECT_FALSE(w->geometry().intersects(outra->geometry())) << janelas;
        }
        EXPECT_EQ(soma, 1LL * area.width() * area.height()) << janelas; // the windows fill the area
    }
}

TEST_F(Menu, OutsideProgramsGetArgumentLists) {
    const QString programa = QDir(pasta.path()).filePath("programa.sh");
    const QString saida = QDir(pasta.path()).filePath("argumentos.txt");
    QFile f(programa);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script prints one argument per line to a temp file and then renames it. The reader below
    // therefore never sees a half-written file.
    f.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(saida).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The expected output shows the parameter text split on spaces, with the double quotes
    // grouping "dois termos". ";", "rm", "-rf" and "x" arrive as plain arguments.
    Item(500, {}, "Relatórios", "V", programa, "S", "\"dois termos\" ; rm -rf x");
    // This row has no parameters; the expected output shows it receives the login form's user and
    // password, with the quote and the space intact.
    Item(40001, {}, "Oficina", "V", programa);
    Item(501, {}, "Quebrado", "V", QDir(pasta.path()).filePath("nao_existe"));
    // Waits up to 5 s for the output file and returns its lines, or "(nothing)" on timeout. It
    // deletes the file, so the next call waits for a fresh run.
    auto argumentos = [&]() -> QStringList {
        if (!QTest::qWaitFor([&] { return QFile::exists(saida); }, 5000)) return {"(nothing)"};
        QFile r(saida);
        r.open(QIODevice::ReadOnly);
        const QStringList linhas = QString::fromUtf8(r.readAll()).split('\n', Qt::SkipEmptyParts);
        QFile::remove(saida);
        return linhas;
    };

    tela->mniItemVariavelClick(500);
    EXPECT_EQ(argumentos(), QStringList({"dois termos", ";", "rm", "-rf", "x"}));
    login->edtUsuario->setText("ANA");
    login->edtSenha->setText("se\"gredo 1");
    tela->mniItemVariavelClick(40001);
    EXPECT_EQ(argumentos(), QStringList({"ANA", "se\"gredo 1"}));
    EXPECT_TRUE(dialogs->shown().empty());

    // 501 points at a missing file and gets Erro 2014 with the path; 502 has no GER_MENU row and
    // gets Erro 2013.
    tela->mniItemVariavelClick(501);
    tela->mniItemVariavelClick(502);
    EXPECT_EQ(
        dialogs->texts(),
        QStringList(
            {QString("[Erro 2014] Não consegui executar programa [%1].").arg(QDir(pasta.path()).filePath("nao_existe")),
             "[Erro 2013] Programa não foi encontrado."}));
}

// Panel 2 gets whatever follows "MenuOpcao:", with any prefix ignored: "Curto|MenuOpcao:980000"
// gives "980000". A hint without the marker, or an empty one, clears the panel.
TEST_F(Menu, HintOfTheHighlightedEntryGoesToTheStatusBar) {
    const struct {
        const char* hint;
        const char* painel;
    } casos[] = {{"MenuOpcao:12000", "12000"}, {"Curto|MenuOpcao:980000", "980000"}, {"Outra coisa", ""}, {"", ""}};
    for (const auto& c : casos) {
        // The "antes" preset makes a cleared panel visible as a change.
        tela->Panels[2]->setText("antes");
        tela->DisplayHint(c.hint);
        EXPECT_EQ(tela->Panels[2]->text(), c.painel) << c.hint;
    }
    // A status-tip event sent to the window, as a highlighted entry would send it, ends up in the
    // same panel.
    QStatusTipEvent dica("MenuOpcao:19000");
    QCoreApplication::sendEvent(tela.get(), &dica);
    EXPECT_EQ(tela->Panels[2]->text(), "19000");
}

TEST_F(Menu, EnvironmentChangeTakesTheNewDealerOrGoesBack) {
    aplicacao->SetELoginAutomatico(true);
    ASSERT_TRUE(tela->EfetuaLogin("ANA", "SEGREDO1", {}, {}));
    // Seller 44 belongs to user 1 only in dealer 2, so it shows up only after a successful change.
    Sql("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO) values (1, 2, 44, 1)");
    int revendaPedida = 9;
    // The stubbed form confirms with today's date, company 1 and whatever revendaPedida holds at
    // the time of the call.
    tela->MostraAmbiente = [&](rtl::TDateTime& data, int& empresa, int& revenda) {
        data = rtl::Date();
        empresa = 1;
        revenda = revendaPedida;
        return true;
    };
    // Dealer 9 does not exist: Erro 2008 is shown, and the dealer, company name and panel 3 stay
    // at 1.1.
    tela->TrocaAmbiente();
    EXPECT_EQ(dialogs->texts(), QStringList("[Erro 2008] Revenda não encontrada. Código [9]"));
    EXPECT_EQ(aplicacao->Revenda(), 1);
    EXPECT_EQ(aplicacao->RazaoSocial(), "AUTO SUL LTDA");
    EXPECT_EQ(tela->Panels[3]->text(), "Empresa/Revenda [1.1] - AUTO SUL LTDA");

    dialogs->clear();
    revendaPedida = 2;
    // A valid dealer updates the session, the seller and panel 3, and Form1 exists afterwards.
    tela->TrocaAmbiente();
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join('|').toStdString();
    EXPECT_EQ(aplicacao->Revenda(), 2);
    EXPECT_EQ(aplicacao->VendedorUsuario(), 44);
    EXPECT_EQ(tela->Panels[3]->text(), "Empresa/Revenda [1.2] - AUTO SUL CANOAS");
    EXPECT_TRUE(tela->JaExiste(tela->Form1));

    // The status bar's click runs it too; a form left unconfirmed changes nothing.
    tela->MostraAmbiente = [](rtl::TDateTime&, int&, int&) { return false; };
    // A click on panel 1 starts the same change; with the stub returning false the dealer stays 2.
    QTest::mouseClick(tela->Panels[1], Qt::LeftButton);
    EXPECT_EQ(aplicacao->Revenda(), 2);
}

} // namespace
