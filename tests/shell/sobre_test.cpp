// The about box on embedded Firebird: the version lines, the history from GER_SOBRE, the module versions from
// libraries in a folder of the test, the message panel, the user picker and the version notices written all
// or nothing; the window through the main menu.
#include <QAbstractItemModel>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "components/cx_grid_table_view.h"
#include "components/db_controles.h"
#include "components/db_grid_zubo.h"
#include "components/frm_find_registro.h"
#include "platform/data/client_dataset.h"
#include "platform/data/values.h"
#include "shell/frm_sobre.h"
#include "startup_fixture.h"
#include "tests/support/fecha_modal.h"

namespace {

// Adds users 2, 3 and 4 in group 3 alongside the fixture's user 1, and puts the session in group
// 0, the only group that gets the message panel.
class Sobre : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        for (int u : {2, 3, 4})
            Sql(QString("insert into GER_USUARIO (USUARIO, LOGIN, NOME, GRUPO) values (%1, 'U%1', 'USUARIO %1', 3)")
                    .arg(u));
        aplicacao->SetGrupoUsu(0);
    }
    // Writes one GER_SOBRE row. Nota("3.02", ...) gives VER_BD "3.02B" and SCRIPT
    // "script3.02.sql". opcao is the menu option whose users receive the note as a notice; 0 means
    // no option.
    void Nota(const QString& versao, const QString& nota, int opcao = 0, const QString& programa = "Brisar") {
        Sql(QString("insert into GER_SOBRE (PROGRAMA, VER_PROGRAMA, VER_BD, SCRIPT, DES_CLIENTE, OPCAO_MENU) "
                    "values (%1, %2, %3, %4, %5, %6)")
                .arg(rtl::QuotedStr(programa), rtl::QuotedStr(versao), rtl::QuotedStr(versao + "B"),
                     rtl::QuotedStr("script" + versao + ".sql"), rtl::QuotedStr(nota), QString::number(opcao)));
    }
    // Grants a menu option to a user in company 1 and the given dealer.
    void Permite(int usuario, int menu, int revenda = 1) {
        Sql(QString("insert into GER_USUARIO_MENU (USUARIO, MENU, EMPRESA, REVENDA) values (%1, %2, 1, %3)")
                .arg(usuario)
                .arg(menu)
                .arg(revenda));
    }
    // Rewinds to the first row at the end, so a later read of the current record sees the newest
    // history row.
    static QStringList Coluna(dal::TClientDataSet* ds, const char* campo) {
        QStringList valores;
        for (ds->First(); !ds->Eof(); ds->Next()) valores << ds->FieldByName(campo)->AsString();
        ds->First();
        return valores;
    }
    // The notices written: destination, subject and note, by destination and time stamp.
    QStringList Mensagens() {
        QStringList linhas;
        dal::TClientDataSet* ds = nullptr;
        // Each line reads "origin>destination subject [note] status", for example "1>2 Alteração
        // referente versão 3.02 [Antiga] N".
        EXPECT_TRUE(conexao->RetornaDataset(ds,
                                            "select USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO "
                                            "from GER_MENSAGEM order by USUARIO_DESTINO, DTA_MENSAGEM",
                                            {}, {}));
        for (ds->First(); !ds->Eof(); ds->Next())
            linhas << QString("%1>%2 %3 [%4] %5")
                          .arg(ds->Fields()[0]->AsString(), ds->Fields()[1]->AsString(), ds->Fields()[2]->AsString(),
                               ds->Fields()[3]->AsString(), ds->Fields()[4]->AsString());
        delete ds;
        return linhas;
    }
};

// Only when both flags are set do the program line and the picture change; any other combination
// gives the default line and picture.
TEST_F(Sobre, VersionLinesAndPictureWithAndWithoutTheVwPresentation) {
    aplicacao->SetDriverBanco("Firebird");
    const struct {
        bool vw, mostrar;
        const char* programa;
        const char* figura;
    } casos[] = {{false, false, "Programa versão: 3.03U01", "produto"},
                 {true, false, "Programa versão: 3.03U01", "produto"},
                 {false, true, "Programa versão: 3.03U01", "produto"},
                 {true, true, "Programa versão: 4.09", "VW"}};
    for (const auto& c : casos) {
        aplicacao->SetMostrarParametrosVW(c.mostrar);
        aplicacao->SetBrisarVW(c.vw);
        // A fresh form for each case, shown with FormShow, so it reads the flags set just above.
        TFrmSobre f;
        f.FormShow();
        EXPECT_EQ(f.windowTitle(), "Sobre");
        EXPECT_EQ(f.lblVersaoPrograma->text(), c.programa);
        EXPECT_EQ(f.imgProduto->property("figura").toString(), c.figura);
        EXPECT_EQ(f.lblTitulo->text(), "Tarnek ZOV Brisar");
        EXPECT_EQ(f.lblVersaoBD->text(), "Banco de Dados versão: 3.03U01");
        // The build's own date and time, not after now.
        const QString compilacao = f.lblDataCompilacao->text();
        ASSERT_TRUE(compilacao.startsWith("Data de compilação: ")) << compilacao.toStdString();
        // mid(20) skips "Data de compilação: ", which is exactly 20 characters long.
        const QDateTime quando = QDateTime::fromString(compilacao.mid(20), "dd/MM/yyyy - HH:mm");
        EXPECT_TRUE(quando.isValid()) << compilacao.toStdString();
        EXPECT_LE(quando, QDateTime::currentDateTime());
        EXPECT_GE(quando.date().year(), 2024);
        // The driver file this platform runs the connection on, not the session's Windows driver name.
        EXPECT_EQ(f.lblDriver->text(), "Driver da conexão: libqsqlibase.so");
    }
    // The flags are reset so the session does not carry them into the checks that follow.
    aplicacao->SetBrisarVW(false);
    aplicacao->SetMostrarParametrosVW(false);
}

TEST_F(Sobre, HistoryListsVersionsNewestFirstWithTheirNotesJoined) {
    {
        // With no GER_SOBRE rows, the history is empty and so is the notes box.
        TFrmSobre vazio;
        vazio.FormShow();
        EXPECT_TRUE(vazio.cdsHistorico->IsEmpty());
        EXPECT_TRUE(vazio.memNotas->toPlainText().isEmpty());
    }
    Nota("3.01", "Nova consulta de clientes");
    Nota("3.02", "Correção do fechamento");
    Nota("3.02", "Relatório d'Ávila");
    // A row for another program is left out of the history.
    Nota("9.99", "Outro produto", 0, "Outro");
    TFrmSobre f;
    f.show();
    // One row per version, newest first. The notes of a version are joined with "\n-----------\n",
    // and each note is prefixed with "-> ".
    EXPECT_EQ(Coluna(f.cdsHistorico, "VER_PROGRAMA"), QStringList({"3.02", "3.01"}));
    EXPECT_EQ(Coluna(f.cdsHistorico, "VER_BD"), QStringList({"3.02B", "3.01B"}));
    EXPECT_EQ(Coluna(f.cdsHistorico, "SCRIPT"), QStringList({"script3.02.sql", "script3.01.sql"}));
    EXPECT_EQ(Coluna(f.cdsHistorico, "DES_CLIENTE"),
              QStringList({"-> Correção do fechamento\n-----------\n-> Relatório d'Ávila", "-> Nova consulta de clientes"}));
    // The notes box shows the notes of the current history row, which is the newest version.
    EXPECT_EQ(f.memNotas->toPlainText(), "-> Correção do fechamento\n-----------\n-> Relatório d'Ávila");
    EXPECT_TRUE(f.memNotas->isReadOnly());
    EXPECT_EQ(f.pgcSobre->tabText(0), "Versões");
    EXPECT_EQ(f.pgcSobre->tabText(1), "Módulos");
    EXPECT_EQ(f.pgcSobre->currentIndex(), 0);
    ASSERT_EQ(f.grdVersoes->ColumnCount(), 3);
    EXPECT_EQ(f.grdVersoes->ColumnTitle(0), "Programa");
    EXPECT_EQ(f.grdVersoes->ColumnTitle(1), "BD");
    EXPECT_EQ(f.grdVersoes->ColumnTitle(2), "Script");

    // Releasing the mouse on a title sorts by that column.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QHeaderView* titulos = f.grdVersoes->horizontalHeader();
    int programa = -1;
    // The section is found by its header text, because its visual position may differ from the
    // column index.
    for (int s = 0; s < titulos->count(); ++s)
        if (f.grdVersoes->model()->headerData(s, Qt::Horizontal).toString() == "Programa") programa = s;
    ASSERT_GE(programa, 0);
    // The click lands 4 pixels inside the "Programa" section, halfway down the header.
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                      QPoint(titulos->sectionViewportPosition(programa) + 4, titulos->height() / 2));
    EXPECT_EQ(f.cdsHistorico->ViewCount(), 2);
    // After sorting by program version, ascending, 3.01 is the first row of the view.
    EXPECT_EQ(dal::ValueToText(f.cdsHistorico->ViewValue(0, f.cdsHistorico->FieldByName("VER_PROGRAMA"))), "3.01");
}

TEST_F(Sobre, ModulesShowTheirVersionNdOrNothing) {
    QTemporaryDir pastaModulos;
    const QString bin = testsupport::binDir();
    // A library with a version export, copied under its own name.
    ASSERT_TRUE(QFile::copy(bin + "/libTarnekZovNfseDb.so", pastaModulos.filePath("libTarnekZovNfseDb.so")));
    // A library that loads but has no version export, copied under another module's name.
    ASSERT_TRUE(QFile::copy(bin + "/libsobre_sem_versao.so", pastaModulos.filePath("libTarnekZovNfseImp.so")));
    TFrmSobre f;
    // The folder is set before FormShow, which reads the modules from it.
    f.PastaModulos = pastaModulos.path();
    f.FormShow();
    // 23 is the length of "libTarnekZovNfeDanfe.so", the longest of the six listed names.
    EXPECT_EQ(f.cdsModulos->FieldByName("MODULO")->Size, 23);
    // Readable titles, each column wide enough for its title and its texts.
    ASSERT_EQ(f.grdModulos->ColumnCount(), 3);
    const QFontMetrics medida(f.grdModulos->font());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.grdModulos->ColumnTitle(i), QStringList({"Módulo", "Versão", "Data de Geração"})[i]);
        EXPECT_GT(f.grdModulos->ColumnWidth(i), medida.horizontalAdvance(f.grdModulos->ColumnTitle(i)));
    }
    EXPECT_GT(f.grdModulos->ColumnWidth(0), medida.horizontalAdvance("libTarnekZovNfeDanfe.so"));
    // Six modules are always listed, in this fixed order. Those whose file is missing keep empty
    // version and date fields.
    EXPECT_EQ(Coluna(f.cdsModulos, "MODULO"),
              QStringList({"libTarnekZovNfeCon.so", "libTarnekZovNfeDb.so", "libTarnekZovNfeDanfe.so",
                           "libTarnekZovNfseCon.so", "libTarnekZovNfseDb.so", "libTarnekZovNfseImp.so"}));
    // A loaded module with the export shows its version; a loaded module without it shows "ND".
    EXPECT_EQ(Coluna(f.cdsModulos, "VERSAO"), QStringList({"", "", "", "", "1.0.0", "ND"}));
    const QStringList datas = Coluna(f.cdsModulos, "DTA_BUILD");
    EXPECT_TRUE(QDateTime::fromString(datas[4], "dd/MM/yyyy HH:mm").isValid()) << datas[4].toStdString();
    EXPECT_EQ(datas[5], "ND");
    EXPECT_TRUE(datas[0].isEmpty());

    // A library whose call fails shows "ND" too, and the window goes on.
    qputenv("TARNEKZOV_VERSAO_FALHA", "TarnekZovNfseDb");
    f.CarregaModulos();
    qunsetenv("TARNEKZOV_VERSAO_FALHA");
    EXPECT_EQ(Coluna(f.cdsModulos, "VERSAO"), QStringList({"", "", "", "", "ND", "ND"}));
    EXPECT_EQ(Coluna(f.cdsModulos, "DTA_BUILD")[4], "ND");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(Sobre, MessagePanelOnlyForGroupZeroAndThePickerReplacesTheList) {
    // A group other than 0 gets the message panel disabled.
    aplicacao->SetGrupoUsu(2);
    {
        TFrmSobre f;
        f.FormShow();
        EXPECT_FALSE(f.pnlMensagem->isEnabled());
    }
    aplicacao->SetGrupoUsu(0);
    TFrmSobre f;
    f.FormShow();
    EXPECT_TRUE(f.pnlMensagem->isEnabled());
    // Read-only, so the user list can be filled only through the picker.
    EXPECT_TRUE(f.edtUsuarios->isReadOnly());
    // The picker starts with the users already listed in this text checked.
    f.edtUsuarios->setText("1");
    QStringList marcadasAntes;
    {
        // FechaModal runs this function on the picker once it opens modally and then closes it.
        // The function records which rows came checked and leaves only users 2 and 4 checked.
        testsupport::FechaModal<TfrmFindRegistro> escolhe([&](TfrmFindRegistro* form) {
            dal::TDataSet* ds = form->cdsConsRegistro;
            QAbstractItemModel* m = form->cxgrdbtblvwConsulta->Site()->model();
            const QList<int> linhas = form->cxgrdbtblvwConsulta->ShownDataRows();
            for (int r = 0; r < linhas.size(); ++r) {
                const QString chave = dal::ValueToText(ds->ViewValue(linhas[r], ds->FieldByName("Usuario")));
                if (m->data(m->index(r, 0), Qt::CheckStateRole).toInt() == Qt::Checked) marcadasAntes << chave;
                const bool quer = chave == "2" || chave == "4";
                m->setData(m->index(r, 0), quer ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            }
        });
        f.btnSelUsuariosClick();
    }
    EXPECT_EQ(marcadasAntes, QStringList("1"));
    // The picker replaces the whole list with the checked codes, joined by commas.
    EXPECT_EQ(f.edtUsuarios->text(), "2,4");
}

// Only the current history row's version, 3.02, is sent. Notes with option 0 go to nobody; user
// 4's option 700 has no note; user 2 gets the two option-500 notes; user 3 gets the option-600
// note.
TEST_F(Sobre, NoticesGoToTheUsersOfTheChangedOptions) {
    Nota("3.01", "Antiga", 500);
    Nota("3.02", "Correção do fechamento", 500);
    Nota("3.02", "Cliente d'Ávila\nsegunda linha", 500);
    Nota("3.02", "Sem opção", 0);
    Nota("3.02", "Só para o 3", 600);
    Permite(2, 500);
    Permite(2, 500, 2); // the same option in another dealer: still one notice per note
    Permite(3, 600);
    Permite(4, 700);
    TFrmSobre f;
    f.FormShow();
    ASSERT_EQ(f.cdsHistorico->FieldByName("VER_PROGRAMA")->AsString(), "3.02");
    f.btnEnviaMensagemClick();
    const QString assunto = "Alteração referente versão 3.02";
    QStringList escritas = Mensagens();
    // Sorted, because the order of notices to the same user follows their time stamps.
    escritas.sort();
    EXPECT_EQ(escritas, QStringList({"1>2 " + assunto + " [Cliente d'Ávila\nsegunda linha] N",
                                     "1>2 " + assunto + " [Correção do fechamento] N",
                                     "1>3 " + assunto + " [Só para o 3] N"}));
    // Each of user 2's two notices gets its own time stamp.
    EXPECT_EQ(Inteiro("select count(distinct DTA_MENSAGEM) from GER_MENSAGEM where USUARIO_DESTINO = 2"), 2);
    EXPECT_EQ(f.lblContador->text(), "3");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
    // A warning reporting the number written, in brackets.
    EXPECT_EQ(dialogs->shown()[0].text, "[3] mensagens enviadas.");

    // The list of codes restricts the users; a list that is not of codes is refused before any query.
    Sql("delete from GER_MENSAGEM");
    dialogs->clear();
    // Blanks after commas are accepted; user 4 has no notes, so only user 3 receives one.
    f.edtUsuarios->setText("3, 4");
    f.btnEnviaMensagemClick();
    EXPECT_EQ(Mensagens(), QStringList("1>3 " + assunto + " [Só para o 3] N"));
    EXPECT_EQ(dialogs->texts(), QStringList("[1] mensagens enviadas."));
    // Each list that is not plain comma-separated codes gives one error, and the single notice
    // already stored stays the only one.
    for (const char* lista : {"2) or (1=1", "2;3", "a,b", "2,,3"}) {
        dialogs->clear();
        f.edtUsuarios->setText(lista);
        f.btnEnviaMensagemClick();
        ASSERT_EQ(dialogs->shown().size(), 1u) << lista;
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error) << lista;
        EXPECT_EQ(Mensagens().size(), 1) << lista;
    }

    // A version without notices for menu options sends nothing and says nothing.
    dialogs->clear();
    f.edtUsuarios->clear();
    // Moves the current history row to the oldest version, 3.01.
    f.cdsHistorico->Last();
    ASSERT_EQ(f.cdsHistorico->FieldByName("VER_PROGRAMA")->AsString(), "3.01");
    // With no menu option on its notes, the version has no one to notify: no dialog is shown and
    // the counter reads 0.
    Sql("update GER_SOBRE set OPCAO_MENU = null where VER_PROGRAMA = '3.01'");
    f.btnEnviaMensagemClick();
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_EQ(f.lblContador->text(), "0");
}

// With no GER_SOBRE rows there is nothing to send, even though user 2 holds option 500.
TEST_F(Sobre, WithoutReleaseNotesNothingIsSent) {
    Permite(2, 500);
    TFrmSobre f;
    f.FormShow();
    f.btnEnviaMensagemClick();
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_TRUE(Mensagens().isEmpty());
}

// Three users each hold option 500, which has two notes, so 6 notices are due; the trigger refuses
// the ones for user 3.
TEST_F(Sobre, ARefusedNoticeLeavesNoneWritten) {
    Nota("3.02", "Primeira", 500);
    Nota("3.02", "Segunda", 500);
    for (int u : {2, 3, 4}) Permite(u, 500);
    Sql("create exception E_TESTE_MENSAGEM 'destino recusado'");
    Sql("create trigger TESTE_MENSAGEM for GER_MENSAGEM before insert as "
        "begin if (new.USUARIO_DESTINO = 3) then exception E_TESTE_MENSAGEM; end");
    TFrmSobre f;
    f.FormShow();
    f.btnEnviaMensagemClick();
    // None of the 6 is written, including those for user 2 that come before user 3.
    EXPECT_TRUE(Mensagens().isEmpty());
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_TRUE(dialogs->shown()[0].text.contains("destino recusado")) << dialogs->shown()[0].text.toStdString();
    EXPECT_EQ(f.lblContador->text(), "0");

    // Once the refusal is gone, a second run writes each notice once.
    Sql("drop trigger TESTE_MENSAGEM");
    dialogs->clear();
    f.btnEnviaMensagemClick();
    // 3 users × 2 notes = 6, each written once.
    EXPECT_EQ(Mensagens().size(), 6);
    EXPECT_EQ(dialogs->texts(), QStringList("[6] mensagens enviadas."));
}

// The menu opens one window; its OK closes it with its frame and frees it, so the menu makes a new one.
TEST_F(Sobre, TheMenuOpensOneWindowAndOkFreesIt) {
    tela->show();
    // The second call with the same menu code brings up the open window instead of adding another.
    tela->ChamaMenu(999000);
    tela->ChamaMenu(999000);
    ASSERT_EQ(tela->mdiArea->subWindowList().size(), 1);
    QPointer<QMdiSubWindow> janela = tela->mdiArea->subWindowList().first();
    QPointer<TFrmSobre> sobre = dynamic_cast<TFrmSobre*>(janela->widget());
    ASSERT_TRUE(sobre);

    QTest::mouseClick(sobre->btnOK, Qt::LeftButton);
    // Deletions posted with deleteLater run only here, so the guarded pointers can be checked
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tela->mdiArea->subWindowList().isEmpty());
    EXPECT_FALSE(janela);
    // Both guarded pointers are null, so the frame and the form were both deleted.
    EXPECT_FALSE(sobre);

    tela->ChamaMenu(999000);
    ASSERT_EQ(tela->mdiArea->subWindowList().size(), 1);
    auto* nova = dynamic_cast<TFrmSobre*>(tela->mdiArea->subWindowList().first()->widget());
    ASSERT_TRUE(nova);
    EXPECT_TRUE(nova->isVisible());
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join('|').toStdString();
    // Open windows are closed while tela still exists; the fixture frees tela afterwards.
    tela->FechaJanelas();
}

} // namespace
