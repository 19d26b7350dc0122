// The main menu, built from GER_MENU one level at a time, and the fixed commands reached from it, from the
// command line and from the scheduled-process run.
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>

#include "connection/dm_conexao.h"
#include "connection/sql_dataset_tarnek.h"
#include "data/general/dm_geral.h"
#include "platform/os/process.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "session/aplicacao.h"
#include "shell/empresa_revenda/frm_mnt_empresa_revenda.h"
#include "shell/frm_login.h"
#include "shell/frm_mnt_ambiente.h"
#include "shell/frm_mnt_senha.h"
#include "shell/frm_tela.h"
#include "utilities/zubo_utils.h"

namespace {

// One row of a menu query, copied out so the dataset can be reused while entries are being built.
struct TLinhaMenu {
    int Menu = 0;
    QString Descricao, Tipo, Programa;
};

// The codes the builder shows when it fills a level.
bool CodigoExibido(int codigo) {
    static const QList<int> avulsos{10000, 12000, 14000, 14500, 16000, 18900, 19000, 220003};
    // Codes from 220005 to 230000, codes of 979999 and above, and the listed codes are shown. For
    // example, 221000 is shown, while 220004 and 15000 are not.
    return (codigo >= 220005 && codigo <= 230000) || codigo >= 979999 || avulsos.contains(codigo);
}

// The rows of a menu query, read whole before any entry is built (building runs queries of its own).
QList<TLinhaMenu> LeMenu(const QString& sql) {
    dal::TClientDataSet* ds = dmGeral->cdsMenu;
    ds->Close();
    ds->CommandText = sql;
    ds->Open();
    QList<TLinhaMenu> linhas;
    for (ds->First(); !ds->Eof(); ds->Next())
        linhas.append({ds->FieldByName(QStringLiteral("MENU"))->AsInteger(),
                       ds->FieldByName(QStringLiteral("DES_MENU"))->AsString(),
                       ds->FieldByName(QStringLiteral("TIPO"))->AsString(),
                       ds->FieldByName(QStringLiteral("PROGRAMA"))->AsString()});
    // Closed after the copy, so the next call can put its own query on the same dataset.
    ds->Close();
    return linhas;
}

int Codigo(const QAction* entrada) {
    // A null action gives 0, which is the code MontaMenu records for the top level once the menu
    // bar is filled.
    return entrada ? entrada->data().toInt() : 0;
}

QString N(qint64 v) {
    return QString::number(v);
}

} // namespace

bool TfrmTela::Protege(const std::function<void()>& f) {
    // Runs f under ui::ShowErrors and returns its result.
    return ui::ShowErrors(f);
}

QString TfrmTela::ConsultaMenu(const QString& condicao, bool primeiroFilho) const {
    // Users in a group see the menus granted to them in GER_USUARIO_MENU plus the always-visible
    // codes. Users outside a group see every active menu. User 0 also sees inactive ones. condicao
    // is " = <parent code>" or " is null ".
    if (Aplicacao->GrupoUsu() != 0) {
        QStringList codigos;
        for (int i = 0; i < Aplicacao->LstMenuSempreVisivel.Count(); ++i)
            codigos << N(Aplicacao->LstMenuSempreVisivel.GetInts(i));
        // An empty list admits no code (an empty "in ()" would not even run).
        const QString lista = QStringLiteral(" in (") +
                              (codigos.isEmpty() ? QStringLiteral("NULL") : codigos.join(QLatin1Char(','))) +
                              QStringLiteral(")");
        // The union removes duplicate rows. For a first child, only always-visible codes are
        // admitted on the second side; otherwise separators are admitted there too. This branch
        // has no order by, unlike the other two.
        return QStringLiteral("select M.MENU, M.MENU_PAI, M.DES_MENU, M.TIPO, M.PROGRAMA"
                              " from  GER_MENU M, GER_USUARIO_MENU U"
                              " where M.MENU     = U.MENU"
                              " and   M.MENU_PAI ") +
               condicao + QStringLiteral(" and   U.EMPRESA  = ") + N(Aplicacao->Empresa()) +
               QStringLiteral(" and   U.REVENDA  = ") + N(Aplicacao->Revenda()) +
               QStringLiteral(" and   U.USUARIO  = ") + N(Aplicacao->Usuario()) +
               QStringLiteral(" and   M.ATIVO    = 'S'"
                              " union "
                              "select M.MENU, M.MENU_PAI, M.DES_MENU, M.TIPO, M.PROGRAMA"
                              " from  GER_MENU M"
                              " where M.MENU_PAI ") +
               condicao + QStringLiteral(" and   M.ATIVO      = 'S'") +
               (primeiroFilho ? QStringLiteral(" and   M.MENU") + lista
                              : QStringLiteral(" and  (M.MENU") + lista + QStringLiteral("   or  M.DES_MENU   = '-')"));
    }
    if (Aplicacao->Usuario() != 0)
        return QStringLiteral("select MENU, MENU_PAI, DES_MENU, TIPO, PROGRAMA from  GER_MENU  where MENU_PAI ") +
               condicao + QStringLiteral(" and   ATIVO = 'S' order by MENU");
    return QStringLiteral("select MENU, MENU_PAI, DES_MENU, TIPO, PROGRAMA from  GER_MENU where MENU_PAI ") + condicao +
           QStringLiteral(" order by MENU");
}

QAction* TfrmTela::EntradaMenu(int Codigo) const {
    // Looks the entry up by its object name "mni<code>" among the menu bar's descendants;
    // RecriaMenu blanks the names of old entries, so entries waiting for deletion are not found.
    return mnuPrincipal->findChild<QAction*>(QStringLiteral("mni") + N(Codigo));
}

// One entry under its parent (the menu bar or an entry's submenu) with its click action. The code goes into
// lstMenus before the entry looks for its first child, so rows that name each other as parent end there.
QAction* TfrmTela::CriaEntrada(QWidget* pai, int codigo, const QString& descricao, const QString& tipo,
                               const QString& programa) {
    lstMenus.Add(codigo);
    auto marca = [codigo](QAction* a) {
        a->setObjectName(QStringLiteral("mni") + N(codigo));
        a->setData(codigo);
        a->setStatusTip(QStringLiteral("MenuOpcao:") + N(codigo));
    };
    if (descricao == QLatin1String("-")) {
        auto* separador = new QAction(pai);
        // Only entries placed directly on the menu bar are tracked; deeper entries are their
        // children and go with them.
        if (pai == mnuPrincipal) entradasMenu_.append(separador);
        separador->setSeparator(true);
        marca(separador);
        pai->addAction(separador);
        return separador;
    }
    auto* submenu = new QMenu(descricao, pai);
    if (pai == mnuPrincipal) entradasMenu_.append(submenu);
    QAction* entrada = submenu->menuAction();
    marca(entrada);
    // An entry is first made a submenu and looks for one child. If it finds one, only that child
    // is built now, and the rest of its level is built when the submenu first opens.
    const bool temFilho = IncluiPrimeiroFilho(entrada);
    const bool fixo = tipo == QLatin1String("F");
    // Code 980000 stays a submenu even without a child when it is not fixed and names no program.
    if (temFilho || (codigo == 980000 && !fixo && programa.isEmpty())) {
        // Each time the submenu opens, its level is filled, but only while the level is not yet
        // recorded as complete.
        connect(submenu, &QMenu::aboutToShow, this,
                [this, entrada] { Protege([&] { MenuPrincipalHighlighted(entrada); }); });
        pai->addAction(entrada);
        return entrada;
    }
    // With no child, the empty submenu is replaced by a plain action that takes the same code,
    // name and status tip.
    delete submenu;
    auto* acao = new QAction(descricao, pai);
    if (pai == mnuPrincipal) entradasMenu_.append(acao);
    marca(acao);
    // Type "F" runs a fixed command, and a row with a program runs that program; any other leaf
    // does nothing when clicked.
    if (fixo)
        connect(acao, &QAction::triggered, this, [this, codigo] { Protege([&] { mniItemFixoClick(codigo); }); });
    else if (!programa.isEmpty())
        connect(acao, &QAction::triggered, this, [this, codigo] { Protege([&] { mniItemVariavelClick(codigo); }); });
    pai->addAction(acao);
    return acao;
}

void TfrmTela::MontaMenu(QAction* E) {
    const QString condicao = E ? QStringLiteral(" = ") + N(Codigo(E)) : QStringLiteral(" is null ");
    // At the top level, rows with a null parent go onto the menu bar.
    QWidget* pai = E ? static_cast<QWidget*>(E->menu()) : mnuPrincipal;
    bool ultimoSeparador = true; // nothing added yet: a separator would lead the level
    for (const TLinhaMenu& l : LeMenu(ConsultaMenu(condicao, false))) {
        if (!CodigoExibido(l.Menu)) continue;
        const bool separador = l.Descricao == QLatin1String("-");
        int posicao = 0;
        // Runs of separators collapse to one, and a separator at the start of a level is skipped.
        // For example, the rows "-", "-", "Vendas" give only "Vendas". Codes already built, such
        // as a first child added earlier, are skipped so no code appears twice.
        if ((separador && ultimoSeparador) || lstMenus.Find(l.Menu, posicao)) continue;
        CriaEntrada(pai, l.Menu, l.Descricao, l.Tipo, l.Programa);
        ultimoSeparador = separador;
    }
    // Marks the level as complete, so opening it again builds nothing.
    lstPossuiTodosFilhos.Add(Codigo(E));
}

bool TfrmTela::IncluiPrimeiroFilho(QAction* E) {
    for (const TLinhaMenu& l : LeMenu(ConsultaMenu(QStringLiteral(" = ") + N(Codigo(E)), true))) {
        int posicao = 0;
        // The first usable row is built and the search stops; building it looks for that row's own
        // first child, so the chain goes down one entry per level.
        if (l.Menu == 220004 || l.Descricao == QLatin1String("-") || lstMenus.Find(l.Menu, posicao)) continue;
        CriaEntrada(E->menu(), l.Menu, l.Descricao, l.Tipo, l.Programa);
        return true;
    }
    return false;
}

void TfrmTela::MenuPrincipalHighlighted(QAction* E) {
    int posicao = 0;
    // Fills the rest of a level the first time it is opened.
    if (!lstPossuiTodosFilhos.Find(Codigo(E), posicao)) MontaMenu(E);
}

void TfrmTela::RecriaMenu() {
    // Entries of the previous user or environment go: the rights differ. Handlers may be running from one of
    // them (log in again), so they are deleted later; their names go at once.
    for (const QPointer<QObject>& entrada : entradasMenu_) {
        if (!entrada) continue;
        for (QAction* a : entrada->findChildren<QAction*>())
            a->setObjectName(QString());
        entrada->setObjectName(QString());
        entrada->deleteLater();
    }
    entradasMenu_.clear();
    // The bar and both code lists are reset together; a code left in lstMenus would keep its entry
    // out of the new menu.
    mnuPrincipal->clear();
    lstMenus.Clear();
    lstPossuiTodosFilhos.Clear();
    Protege([this] { MontaMenu(nullptr); });
}

void TfrmTela::DisplayHint(const QString& Hint) {
    const int barra = Hint.indexOf(QLatin1Char('|'));
    // Takes the text after the first "|". For example, "MenuOpcao:12000" puts "12000" in the third
    // panel, showing at most 20 characters; any other hint clears the panel.
    const QString texto = barra < 0 ? Hint : Hint.mid(barra + 1);
    if (texto.left(10) == QLatin1String("MenuOpcao:"))
        Panels[2]->setText(texto.mid(10, 20));
    else
        Panels[2]->clear();
}

// --- entries ------------------------------------------------------------------------------------------------

void TfrmTela::mniItemVariavelClick(int Codigo) {
    // Reads the program and its parameters again from GER_MENU by code, so the values come from
    // the row as it is now.
    dal::TClientDataSet* ds = dmGeral->cdsAuxiliar;
    ds->Close();
    ds->CommandText = QStringLiteral("select * from GER_MENU where MENU = ") + N(Codigo);
    ds->Open();
    if (ds->IsEmpty()) {
        ds->Close();
        ExibeMensagem(QStringLiteral("[Erro 2013] Programa não foi encontrado."), ui::MsgType::Error, ui::mbOK);
        return;
    }
    const QString programa = ds->FieldByName(QStringLiteral("PROGRAMA"))->AsString().trimmed();
    const QString parametros = ds->FieldByName(QStringLiteral("PARAMETROS"))->AsString();
    ds->Close();
    // The program gets its arguments as a list: the login's user and password for the two programs that
    // take them, the row's parameters for the others.
    QStringList argumentos;
    if (Codigo == 40001 || Codigo == 100001) {
        // Without a login form these two programs get no arguments.
        if (frmLogin) argumentos << frmLogin->edtUsuario->text() << frmLogin->edtSenha->text();
    } else {
        // splitCommand keeps quoted parameters with spaces as single arguments.
        argumentos = QProcess::splitCommand(parametros);
    }
    os::Process processo;
    // An empty program name or a start result other than 0 shows the error.
    if (programa.isEmpty() || processo.start(programa, argumentos) != 0)
        ExibeMensagem(QStringLiteral("[Erro 2014] Não consegui executar programa [%1].").arg(programa),
                      ui::MsgType::Error, ui::mbOK);
}

void TfrmTela::ChamaMenu(int Codigo) {
    if (ComandoPermitido(Codigo)) mniItemFixoClick(Codigo);
}

bool TfrmTela::ComandoPermitido(int Codigo) {
    // Code 16000 and every code outside this list pass without a check; the other listed codes
    // need PermissaoMenu for the current company and dealer. For example, 50000 passes and 11000
    // is checked. A refusal shows a warning and returns false.
    static const QList<int> comandos{11000, 12000, 14000, 16000, 19000, 220100, 982000, 983000, 984000, 999000};
    if (Codigo == 16000 || !comandos.contains(Codigo) ||
        dmGeral->PermissaoMenu(Codigo, Aplicacao->Empresa(), Aplicacao->Revenda()))
        return true;
    ExibeMensagem(QStringLiteral("Usuário não possui permissão para a opção [%1].").arg(Codigo), ui::MsgType::Warning,
                  ui::mbOK);
    return false;
}

void TfrmTela::mniItemFixoClick(int Codigo) {
    // Records the code before anything else, even when the command turns out to be unknown.
    iPbUltimoTagMenu = Codigo;
    try {
        auto* log = static_cast<cnx::TSQLDataSetTarnek*>(dmGeral->sdsLogMenu);
        log->CommandText =
            QStringLiteral(
                " insert into ger_log_acesso_menu  (usuario, empresa, revenda, menu, datahora_acesso)  values ( ") +
            N(Aplicacao->Usuario()) + QLatin1Char(',') + N(Aplicacao->Empresa()) + QLatin1Char(',') +
            N(Aplicacao->Revenda()) + QLatin1Char(',') + N(Codigo) + QLatin1Char(',') +
            DataHoraPSql(BancoDados(), Aplicacao->DataHora(false, true)) + QLatin1Char(')');
        log->ExecSQL();
    } catch (const std::exception&) {
        // The access log never keeps a command from running.
    }
    // Codes without a case only show an invalid-option message; for 12000, the login runs only
    // when every window of the session could be closed.
    switch (Codigo) {
    case 11000:
        TrocaAmbiente();
        break;
    case 12000:
        // Nothing of the previous session stays on screen; a window that keeps unsaved rows keeps the session.
        if (FechaJanelasDaSessao()) EfetuaLogin(QString(), QString(), QString(), QString());
        break;
    case 14000: {
        TfrmMntSenha senha(this);
        senha.exec();
        break;
    }
    case 16000:
        ExibeCorreio();
        break;
    case 220100: {
        TfrmMntEmpresaRevenda empresas(this);
        empresas.exec();
        break;
    }
    case 19000:
        close();
        break;
    case 982000:
        mdiArea->cascadeSubWindows();
        break;
    case 983000:
        LadoALado();
        break;
    case 984000:
        FechaJanelas();
        break;
    case 999000:
        MostraFilho(frmSobre_, CriaSobre, Codigo);
        break;
    default:
        ui::Dialogs().showMessage(QStringLiteral("Função Inválida. Opção: ") + N(Codigo));
    }
}

// --- environment ------------------------------------------------------------------------------------------------

void TfrmTela::TrocaAmbiente() {
    // The windows are closed before the choice, even when it is cancelled or no environment form
    // is set.
    FechaJanelas();
    if (!MostraAmbiente) {
        ui::Dialogs().showMessage(QStringLiteral("Função Inválida. Opção: 11000"));
        return;
    }
    rtl::TDateTime novaData = 0;
    int novaEmpresa = 0, novaRevenda = 0;
    // The environment form sets these for the new dealer and moves the session row; a refused dealer puts
    // them and the row back.
    const int vendedor = Aplicacao->VendedorUsuario(), departamento = Aplicacao->DepartamentoUsuario(),
              caixa = Aplicacao->CaixaUsuarioRevenda();
    // A cancelled choice changes nothing else.
    if (!MostraAmbiente(novaData, novaEmpresa, novaRevenda)) return;
    // The current values are kept so that a refused dealer can be undone.
    const rtl::TDateTime data = Aplicacao->DataProcessamento();
    const int empresa = Aplicacao->Empresa(), revenda = Aplicacao->Revenda();
    Aplicacao->SetDataProcessamento(novaData);
    Aplicacao->SetEmpresa(novaEmpresa);
    Aplicacao->SetRevenda(novaRevenda);
    // On refusal, all six values are put back, the session row is moved back to the old dealer,
    // and that dealer's data is loaded again.
    if (!Aplicacao->BuscaDadosRevenda(true)) {
        Aplicacao->SetDataProcessamento(data);
        Aplicacao->SetEmpresa(empresa);
        Aplicacao->SetRevenda(revenda);
        Aplicacao->SetVendedorUsuario(vendedor);
        Aplicacao->SetDepartamentoUsuario(departamento);
        Aplicacao->SetCaixaUsuarioRevenda(caixa);
        QString erro;
        if (!MoveSessaoUsuario(empresa, revenda, erro)) ExibeMensagem(erro, ui::MsgType::Error, ui::mbOK);
        Aplicacao->BuscaDadosRevenda(true);
        return;
    }
    PreencheBarraStatus();
    dal::TClientDataSet* ds = dmGeral->cdsAuxiliar;
    ds->Close();
    ds->CommandText = QStringLiteral("select vendedor from fat_vendedor  where empresa = ") + N(Aplicacao->Empresa()) +
                      QStringLiteral("   and revenda = ") + N(Aplicacao->Revenda()) +
                      QStringLiteral("   and usuario = ") + N(Aplicacao->Usuario());
    ds->Open();
    // The salesperson is replaced only when the new company and dealer have one for this user;
    // otherwise the previous value stays.
    if (!ds->IsEmpty()) Aplicacao->SetVendedorUsuario(ds->Fields()[0]->AsInteger());
    ds->Close();
    MostraConversor();
    // The menu is rebuilt because the user's rights can differ in the new environment.
    RecriaMenu();
}
