/*
 * Logs a user in, either through this modal dialog or without showing it. LogaUsuario resets the
 * per-login state and then either presses OK itself or runs exec(). Each OK runs Tenta, which
 * checks the user row, any stock count in progress and the password, and then Completa, which
 * checks dealer links, password change and single session, fills the session object and writes the
 * session row. Every outcome ends in Conclui or EncerraLogin. These set resultado_ and close the
 * dialog only when it is on screen (mostrado_), so the shown and unshown paths share the same
 * code. The user row in dmGeral->cdsUsuario stays open from Tenta through Completa.
 */
#include "shell/frm_login.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "components/date_picker.h"
#include "connection/dm_conexao.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/dm_geral.h"
#include "data/general/geral_senhas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "shell/frm_mnt_senha.h"
#include "shell/linha_comando.h"
#include "utilities/zubo_utils.h"

// Set by the first form constructed and cleared by that form's destructor; later instances leave
// it pointing at the first.
TfrmLogin* frmLogin = nullptr;

namespace {

// Turns an integer into the text that is concatenated into the SQL statements, e.g. 42 gives "42".
QString N(qint64 v) {
    return QString::number(v);
}

// One text serves both an unknown login and a wrong password, so the two refusals cannot be told
// apart.
const QString kSenhaInvalida = QStringLiteral("Usuário ou senha inválida.");

} // namespace

// Row 0 holds the logos, and pnlVW also spans it; that panel stays hidden until FormShow swaps it
// in for the logos. Rows 1 to 3 hold date, user and password, and row 4 holds the version label
// and the buttons.
TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Identificação "));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* grade = new QGridLayout(this);
    Image1 = new QLabel(QStringLiteral("BRISAR"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    QFont logo = font();
    logo.setPointSize(logo.pointSize() + 8);
    logo.setBold(true);
    Image1->setFont(logo);
    imgTarnek = new QLabel(QStringLiteral("Tarnek"), this);
    imgTarnek->setObjectName(QStringLiteral("imgTarnek"));
    pnlVW = new QFrame(this);
    pnlVW->setObjectName(QStringLiteral("pnlVW"));
    imgVW = new QLabel(QStringLiteral("VW"), pnlVW);
    imgVW->setObjectName(QStringLiteral("imgVW"));
    pnlVW->hide();
    imgVW->hide();
    grade->addWidget(Image1, 0, 0, 1, 2);
    grade->addWidget(imgTarnek, 0, 2);
    grade->addWidget(pnlVW, 0, 0, 1, 3);

    lblData = new QLabel(QStringLiteral("Data (247)"), this);
    dtpData = new TDatePicker(this);
    dtpData->setObjectName(QStringLiteral("dtpData"));
    dtpData->TodayCaption = QStringLiteral("\"Hoje: \"d \" de \" mmmm, yyy");
    lblUsuario = new QLabel(QStringLiteral("Usuário"), this);
    edtUsuario = new QLineEdit(this);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    edtUsuario->setMaxLength(15);
    lblSenha = new QLabel(QStringLiteral("Senha"), this);
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    lblData->setBuddy(dtpData);
    lblUsuario->setBuddy(edtUsuario);
    lblSenha->setBuddy(edtSenha);
    grade->addWidget(lblData, 1, 0);
    grade->addWidget(dtpData, 1, 1, 1, 2);
    grade->addWidget(lblUsuario, 2, 0);
    grade->addWidget(edtUsuario, 2, 1, 1, 2);
    grade->addWidget(lblSenha, 3, 0);
    grade->addWidget(edtSenha, 3, 1, 1, 2);

    lblVersoes = new QLabel(this);
    lblVersoes->setObjectName(QStringLiteral("lblVersoes"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Neither button is auto-default; Return is instead handled by eventFilter on the edits and by
    // dtpDataKeyDown, which both click OK.
    btnOk->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lblVersoes, 1);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    grade->addLayout(botoes, 4, 0, 1, 3);

    // The user edit takes capitals only, whatever is typed or set.
    connect(edtUsuario, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // setText fires textChanged again; the equality test below ends that second call, because
        // the text is already upper case. The cursor is put back because setText moves it to the
        // end.
        const QString maiusculas = texto.toUpper();
        if (maiusculas == texto) return;
        const int cursor = edtUsuario->cursorPosition();
        edtUsuario->setText(maiusculas);
        edtUsuario->setCursorPosition(cursor);
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    // btnCancelarClick does nothing, so Cancel only rejects; exec() then returns Rejected into
    // resultado_.
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        btnCancelarClick();
        reject();
    });
    dtpData->OnKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) { dtpDataKeyDown(s, k, m); };
    edtUsuario->installEventFilter(this);
    edtSenha->installEventFilter(this);

    // The arguments without the program path; ParametrosSoltos reads two bare ones as user and
    // password.
    Parametros = QCoreApplication::arguments().mid(1);
    if (!frmLogin) frmLogin = this;
}

TfrmLogin::~TfrmLogin() {
    // Drops the callback that captures this before the child picker is destroyed, so it cannot
    // call into a half-destroyed form.
    dtpData->OnKeyDown = nullptr;
    if (frmLogin == this) frmLogin = nullptr;
}

// For user 7 and address A this gives the update that nulls IP where usuario = 7 and IP equals A
// passed through rtl::QuotedStr. Only a row still holding that address is cleared.
QString TfrmLogin::ComandoLimpaEstacao(int usuario, const QString& ip) {
    return QStringLiteral(" update ger_usuario  set IP = null  where usuario = ") + N(usuario) +
           QStringLiteral(" and   IP = ") + rtl::QuotedStr(ip);
}

// --- the login --------------------------------------------------------------------------------------------------

bool TfrmLogin::ExecucaoAgendada() const {
    // Counts as scheduled only when both the automatic process and the automatic menu are set.
    return !Aplicacao->ProcessoLoginAutomatico().isEmpty() && !Aplicacao->MenuLoginAutomatico().isEmpty();
}

bool TfrmLogin::LogaUsuario(const QString& UsuarioLoginAutomatico, const QString& SenhaLoginAutomatico,
                            const QString& EmpresaLoginAutomatico, const QString& RevendaLoginAutomatico) {
    // Each call starts clean: no tries, result Rejected and the dialog not shown. A try that ends
    // neither way therefore counts as a failed login.
    dta_compilacao = QStringLiteral("15/08/2017 - 11:12");
    lblVersoes->setText(Aplicacao->MostrarParametrosVW() ? QStringLiteral("V 3.03U01 b   -   4.09 p")
                                                         : QStringLiteral("V 3.03U01 b   -   3.03U01 p"));
    dtpData->SetDate(Aplicacao->DataProcessamento());
    edtUsuario->clear();
    edtSenha->clear();
    // The caller's credentials take priority; otherwise the session's default login and password
    // fill the fields.
    edtUsuario->setText(UsuarioLoginAutomatico.isEmpty() ? Aplicacao->LoginPadrao() : UsuarioLoginAutomatico);
    edtSenha->setText(SenhaLoginAutomatico.isEmpty() ? Aplicacao->SenhaPadrao() : SenhaLoginAutomatico);
    EmpresaAutomatico = EmpresaLoginAutomatico;
    RevendaAutomatico = RevendaLoginAutomatico;
    Tentativas = 0;
    resultado_ = QDialog::Rejected;
    mostrado_ = false;

    QString usuario, senha;
    // Order of choice: caller credentials, then two bare command-line parameters (only while no
    // user is logged in yet), then a scheduled run, else the dialog. The first three press OK once
    // with mostrado_ false, so any refusal ends the login at once.
    if (!UsuarioLoginAutomatico.isEmpty() && !SenhaLoginAutomatico.isEmpty()) {
        btnOkClick();
    } else if (Aplicacao->LoginUsuario().isEmpty() && ParametrosSoltos(Parametros, usuario, senha)) {
        edtSenha->setText(senha);
        edtUsuario->setText(usuario);
        btnOkClick();
    } else if (ExecucaoAgendada()) {
        // Nobody is there to type: the default user of the set-up files tries once.
        btnOkClick();
    } else {
        mostrado_ = true;
        // Blocks until Conclui, EncerraLogin or Cancel closes the dialog. An unconcluded OK, such
        // as a wrong password within three tries, leaves it open.
        resultado_ = exec();
        mostrado_ = false;
    }
    return resultado_ == QDialog::Accepted;
}

void TfrmLogin::Conclui() {
    // When the dialog is not shown, LogaUsuario reads only resultado_, so no accept() is needed.
    resultado_ = QDialog::Accepted;
    if (mostrado_) accept();
}

void TfrmLogin::EncerraLogin() {
    resultado_ = QDialog::Rejected;
    if (mostrado_) reject();
}

// With registra set in an automatic login the text goes to logbrisar.txt, and a dialog appears
// only if writing throws rtl::Exception. Every other case shows the dialog.
void TfrmLogin::Reporta(const QString& texto, bool registra, ui::MsgType tipo) {
    if (registra && Aplicacao->ELoginAutomatico()) {
        try {
            GravaLog(QStringLiteral("logbrisar.txt"), texto);
        } catch (const rtl::Exception&) {
            ExibeMensagem(texto, tipo, ui::mbOK);
        }
        return;
    }
    ExibeMensagem(texto, tipo, ui::mbOK);
}

void TfrmLogin::FalhaTentativa() {
    Reporta(kSenhaInvalida, true, ui::MsgType::Warning);
    // Without the form on screen nobody can try again.
    if (Aplicacao->ELoginAutomatico() || !mostrado_) {
        EncerraLogin();
        return;
    }
    // Interactive tries count up: the first and second failures leave the dialog open, and the
    // third (Tentativas reaching 3) ends the login.
    if (++Tentativas >= 3) EncerraLogin();
}

// Reuses the single dmGeral->cdsAuxiliar: it is closed, given the new SQL and reopened. The
// returned pointer therefore holds only the latest query, so callers read its fields before the
// next Consulta.
dal::TClientDataSet* TfrmLogin::Consulta(const QString& sql) {
    dal::TClientDataSet* ds = dmGeral->cdsAuxiliar;
    ds->Close();
    ds->CommandText = sql;
    ds->Open();
    return ds;
}

void TfrmLogin::btnOkClick() {
    // Any rtl or std exception during a try is shown and ends the login, so a database error never
    // leaves the dialog waiting.
    try {
        Tenta();
    } catch (const rtl::Exception& e) {
        ExibeMensagem(e.Message, ui::MsgType::Error, ui::mbOK);
        EncerraLogin();
    } catch (const std::exception& e) {
        ExibeMensagem(QString::fromUtf8(e.what()), ui::MsgType::Error, ui::mbOK);
        EncerraLogin();
    }
}

void TfrmLogin::Tenta() {
    cnx::TdmConexao* conexao = dmGeral->Conexao();
    // Read before the lookup, because SenhaConfere takes this value along with the stored and
    // typed passwords.
    iPvForcaSenha = conexao->ExecutaSQLInteger(QString::fromLatin1(kSqlCriterioSenha));

    dal::TClientDataSet* usuarios = dmGeral->cdsUsuario;
    usuarios->Close();
    usuarios->Params().ParamByName(QStringLiteral("Login"))->SetAsString(edtUsuario->text());
    usuarios->Open();
    // An unknown login counts as a failed try, exactly like a wrong password.
    if (usuarios->IsEmpty()) {
        FalhaTentativa();
        return;
    }
    // Reads fields of the current user row; cdsUsuario stays open, and Completa later reads its IP
    // from it.
    auto campo = [usuarios](const char* nome) { return usuarios->FieldByName(QLatin1String(nome)); };
    const int usuario = campo("USUARIO")->AsInteger();

    // A stock count running in the user's default dealer (company 1, dealer 1 when he has none).
    dal::TClientDataSet* ds =
        Consulta(QStringLiteral("select EMPRESA, REVENDA%1from GER_USUARIO_REVENDA%2where USUARIO = ")
                     .arg(QString(49, QLatin1Char(' ')), QString(45, QLatin1Char(' '))) +
                 N(usuario) + QStringLiteral("   and PADRAO  =  'S'"));
    // Without a default link the check falls back to company 1, dealer 1.
    const int empresa = ds->IsEmpty() ? 1 : ds->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
    const int revenda = ds->IsEmpty() ? 1 : ds->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
    ds = Consulta(QStringLiteral("select GSU.USUARIO,%1(select NOME from GER_USUARIO%2where USUARIO = GSU.USUARIO) "
                                 "NOME     from GER_SESSAO_USUARIO GSU%2where EMPRESA  = ")
                      .arg(QString(33, QLatin1Char(' ')), QString(18, QLatin1Char(' '))) +
                  N(empresa) + QStringLiteral("    and REVENDA  = ") + N(revenda) +
                  QStringLiteral("    and GSU.ACERTA_ESTOQUE = 'S' order by GSU.USUARIO"));
    // Any session at that dealer with ACERTA_ESTOQUE = 'S' triggers the warning, naming the first
    // by user number. A user other than 0 is refused outright; only user 0 may choose to log in
    // anyway.
    if (!ds->IsEmpty()) {
        const QString aviso = QStringLiteral("O usuário ") + ds->FieldByName(QStringLiteral("NOME"))->AsString() +
                              QStringLiteral(" está executando o processo de Apuração de quantidades e saldos do "
                                             "estoque, para todo o estoque.");
        ds->Close();
        if (usuario != 0) {
            ExibeMensagem(aviso + QStringLiteral(" Login cancelado."), ui::MsgType::Information, ui::mbOK);
            EncerraLogin();
            return;
        }
        if (ExibeMensagem(aviso + QStringLiteral(" Fazer login?"), ui::MsgType::Warning, ui::mbYesNo) != ui::mrYes) {
            EncerraLogin();
            return;
        }
    }
    ds->Close();

    // When a user is already logged into this session, his workstation address is cleared first.
    // This happens even if the new login is refused afterwards.
    if (!Aplicacao->LoginUsuario().isEmpty())
        conexao->ExecutaDML(ComandoLimpaEstacao(Aplicacao->Usuario(), Aplicacao->IP()));

    // Only "N" blocks; any other value of ATIVO lets the login go on.
    if (campo("ATIVO")->AsString() == QLatin1String("N")) {
        Reporta(QStringLiteral("Usuário inativo não permite Login."), true, ui::MsgType::Warning);
        EncerraLogin();
        return;
    }
    sPvSenhaDoBanco = campo("SENHA")->AsString();
    if (!SenhaConfere(sPvSenhaDoBanco, edtSenha->text(), iPvForcaSenha)) {
        FalhaTentativa();
        return;
    }

    // The session is filled before Completa, which relies on Usuario and GrupoUsu, and on the
    // company and dealer chosen by the Aplicacao lookups.
    Aplicacao->SetLoginUsuario(edtUsuario->text());
    Aplicacao->SetUsuario(usuario);
    Aplicacao->SetNomeUsuario(campo("NOME")->AsString());
    Aplicacao->SetGerente(campo("GERENTE")->AsInteger());
    Aplicacao->SetStatusUsuario(campo("STATUS")->AsString());
    Aplicacao->SetGrupoUsu(campo("GRUPO")->AsInteger());
    Aplicacao->SetPct_Usuario(campo("PCTDESC_PERMITIDO")->AsFloat());
    Aplicacao->SetPct_Usuario_MO(campo("PCTDESC_PERMITIDO_MO")->AsFloat());
    Aplicacao->SetLimite_Credito_Usu(campo("LIMITE_CREDITO")->AsFloat());
    Aplicacao->SetDtaUltTrocaSenha(campo("DTA_ULT_TROCA_SENHA")->AsDateTime());
    // The field may be absent from the row set; FindField's null then gives a time limit of 0.
    const dal::TField* tempo = usuarios->FindField(QStringLiteral("TEMPO_MAXIMO"));
    Aplicacao->SetTempoMaximo(tempo ? tempo->AsInteger() : 0);
    Aplicacao->SetDataProcessamento(dtpData->Date());
    Aplicacao->SetVendedorUsuario(0);
    Aplicacao->SetMecanicoUsuario(0);
    Aplicacao->SetRamalUsuario(QString());
    Completa();
}

// From the dealer link to the session row.
void TfrmLogin::Completa() {
    cnx::TdmConexao* conexao = dmGeral->Conexao();
    const int usuario = Aplicacao->Usuario();
    dal::TClientDataSet* usuarios = dmGeral->cdsUsuario;
    // An empty string means the user has no default dealer link, and the login stops with error
    // 2009.
    if (conexao
            ->ExecutaSQLString(QStringLiteral("Select USUARIO from  GER_USUARIO_REVENDA where USUARIO = ") +
                               N(usuario) + QStringLiteral(" and padrao = 'S'"))
            .isEmpty()) {
        ExibeMensagem(QStringLiteral("[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador "
                                     "do sistema."),
                      ui::MsgType::Error, ui::mbOK);
        EncerraLogin();
        return;
    }

    // A company and dealer from the command line need a link of the user to them, unless his group sees them
    // all (group 0).
    if (!EmpresaAutomatico.isEmpty() && !RevendaAutomatico.isEmpty()) {
        // Both values must parse as integers; text such as "1a" fails the check. Example: company
        // "1", dealer "2", group 3 and a count of 0 is refused, while group 0 skips the count.
        int empresa = 0, revenda = 0;
        const bool numeros = rtl::TryStrToInt(EmpresaAutomatico.trimmed(), empresa) &&
                             rtl::TryStrToInt(RevendaAutomatico.trimmed(), revenda);
        const bool vinculado =
            numeros &&
            (Aplicacao->GrupoUsu() == 0 ||
             conexao->ExecutaSQLInteger(QStringLiteral("select count(*) from GER_USUARIO_REVENDA where USUARIO = ") +
                                        N(usuario) + QStringLiteral(" and EMPRESA = ") + N(empresa) +
                                        QStringLiteral(" and REVENDA = ") + N(revenda)) > 0);
        if (!vinculado) {
            ExibeMensagem(QStringLiteral("Usuário [%1] não está vinculado à Empresa/Revenda [%2.%3].")
                              .arg(edtUsuario->text(), EmpresaAutomatico, RevendaAutomatico),
                          ui::MsgType::Warning, ui::mbOK);
            EncerraLogin();
            return;
        }
    }
    // Either lookup returning false ends the login without a message from this form.
    if (!Aplicacao->BuscaRevendaPadraoUsuario(EmpresaAutomatico, RevendaAutomatico, true) ||
        !Aplicacao->BuscaDadosRevenda(true)) {
        EncerraLogin();
        return;
    }

    // Only a scheduled run is spared the password change, the single-session rule and the workstation notice.
    const bool agendada = ExecucaoAgendada();
    // When a password change is due, the change form runs and the try returns without Conclui. A
    // shown dialog stays open for another OK; an unshown login ends. An expired password does the
    // same without the change form.
    if (!agendada && Aplicacao->VerificaTrocaSenha()) {
        if (Aplicacao->UsuarioTrocaSenha()) {
            TfrmMntSenha troca(this);
            troca.exec();
            if (!mostrado_) EncerraLogin();
            return;
        }
        if (Aplicacao->UsuarioSenhaExpirada()) {
            if (!mostrado_) EncerraLogin();
            return;
        }
    }
    // Taken from the user row opened in Tenta, before the session checks below, so the messages
    // show the address stored for the user.
    const QString ipUsuario = usuarios->FieldByName(QStringLiteral("IP"))->AsString();
    if (!agendada && VerificaSessaoUnica()) {
        ExibeMensagem(QStringLiteral("Usuário [%1] já está logado no sistema. Estação [%2]. Não é permitido abrir nova "
                                     "sessão.")
                          .arg(edtUsuario->text(), ipUsuario),
                      ui::MsgType::Warning, ui::mbOK);
        EncerraLogin();
        return;
    }
    // Only a notice: the login goes on when the stored address differs from this session's. It is
    // skipped when there is no stored address or the session address equals the fixed string
    // tested here.
    if (!ipUsuario.isEmpty() && Aplicacao->IP() != QLatin1String("999.999.999.999") && ipUsuario != Aplicacao->IP())
        Reporta(
            QStringLiteral("Usuário [%1] já está logado no sistema. Estação [%2].").arg(edtUsuario->text(), ipUsuario),
            true, ui::MsgType::Warning);

    QString ramal, modalidade, tipoMarca;
    int vendedor = 0, departamento = 0, mecanico = 0;
    // AtualizaVarLogin fills these out-parameters, and they are then copied into the session.
    dmGeral->AtualizaVarLogin(usuario, Aplicacao->Empresa(), Aplicacao->Revenda(), Aplicacao->IP(), ramal, modalidade,
                              tipoMarca, vendedor, departamento, mecanico);
    Aplicacao->SetMecanicoUsuario(mecanico);
    Aplicacao->SetDepartamentoUsuario(departamento);
    Aplicacao->SetVendedorUsuario(vendedor);
    Aplicacao->SetTipoMarca(tipoMarca);
    Aplicacao->SetModalidade(modalidade);
    Aplicacao->SetRamalUsuario(ramal);

    // Only the whole-day parts are compared, so a different time on the same day raises no notice.
    const rtl::TDateTime dataBanco = rtl::Int(dmGeral->DataBD());
    if (dataBanco != rtl::Int(Aplicacao->DataProcessamento()))
        Reporta(QStringLiteral("Aviso\r\nData de Processamento [%1]\r\nData do Banco de Dados [%2].")
                    .arg(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), Aplicacao->DataProcessamento()),
                         rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), dataBanco)),
                true, ui::MsgType::Information);

    // The session is marked as logged in and the session row written before the version check;
    // Conclui comes last, so a refusal on any earlier path never reports success.
    dmGeral->cdsMenu->Close();
    dmFuncoesGerais->PovoaUsa4CasasDecimais();
    Aplicacao->JaLogou = true;
    Aplicacao->AtualizaAplicacaoServer();
    conexao->IncluiSessaoUsuario(usuario);
    dmFuncoesGerais->VerificaVersao(dta_compilacao);
    Conclui();
}

bool TfrmLogin::VerificaSessaoUnica() {
    cnx::TdmConexao* conexao = dmGeral->Conexao();
    const int usuario = Aplicacao->Usuario();
    // Users whose flag is not "S" are never limited to one session.
    if (conexao->ExecutaSQLString(QStringLiteral("Select UTILIZAR_SESSAO_UNICA from GER_USUARIO where USUARIO = ") +
                                  N(usuario)) != QLatin1String("S"))
        return false;
    // The newest validity among this executable's session rows for the user, matched by the
    // program's file name.
    dal::TClientDataSet* ds = Consulta(QStringLiteral("Select DTA_VALIDADE from GER_SESSAO_USUARIO where USUARIO = ") +
                                       N(usuario) + QStringLiteral(" and   NOME_APLICATIVO = ") +
                                       rtl::QuotedStr(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) +
                                       QStringLiteral(" order by DTA_VALIDADE desc"));
    // No row gives 0, and a validity of 0 or less never blocks the login.
    const rtl::TDateTime validade = ds->IsEmpty() ? 0 : ds->Fields()[0]->AsDateTime();
    ds->Close();
    if (validade <= 0) return false;
    // A session row counts as alive until 24 minutes before it expires.
    return Aplicacao->DataHora(false, true) <= validade - 1440.0 / 86400.0;
}

// --- events -----------------------------------------------------------------------------------------------------

void TfrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the dialog on the available area of its screen each time it is shown.
    if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    FormShow();
}

void TfrmLogin::FormShow() {
    if (Aplicacao && Aplicacao->MostrarParametrosVW()) {
        Image1->hide();
        imgTarnek->hide();
        // In the VW layout the version label moves to a fixed position once the logos are hidden.
        lblVersoes->move(155, 150);
        imgVW->show();
        pnlVW->show();
    }
    edtUsuario->setFocus();
}

void TfrmLogin::dtpDataKeyDown(QObject*, int& Key, Qt::KeyboardModifiers Shift) {
    // Return or Enter without Shift in the date picker presses OK, as in the edits.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !(Shift & Qt::ShiftModifier)) btnOk->click();
}

// Installed on the user and password edits: Return or Enter without Shift clicks OK and is
// consumed. Every other event goes on to QDialog.
bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && !(ke->modifiers() & Qt::ShiftModifier)) {
            btnOk->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
