/*
 * Changes the session user's password against a strength policy read from the database. `FormShow`
 * points the general module's user set `cdsUsuarioConAlt` at a three-column query, reads the
 * policy level into `iPvForcaSenha` and fits the boxes' validators to it. `edtNovaSenhaChange`
 * colours the strength panels as the user types. `btnOKClick` checks the input in a fixed order
 * and hands the new password to `GravaSenha`. `DevolveUsuarios` restores the set's usual query and
 * is reached from `done` and the destructor. The `usuariosEmUso_` flag makes it act once per
 * borrowing.
 */
#include "shell/frm_mnt_senha.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include "components/maiusculas.h"
#include "connection/dm_conexao.h"
#include "data/general/dm_geral.h"
#include "data/general/geral_senhas.h"
#include "platform/data/client_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

namespace {

// Both queries keep users with USUARIO >= 0. This one drops NOME, and the usual one, below, is put
// back when the set is given back.
const char* const kSqlUsuariosAlteracao =
    "select USUARIO, SENHA, DTA_ULT_TROCA_SENHA from GER_USUARIO where USUARIO >= 0 order by NOME";
const char* const kSqlUsuarios =
    "select NOME, USUARIO, SENHA, DTA_ULT_TROCA_SENHA   from GER_USUARIO where USUARIO >= 0 order by NOME";

// The colour shows because the constructor turns on background filling for every panel.
void MostraPainel(QLabel* painel, bool visivel, const QString& texto, const QColor& cor) {
    painel->setVisible(visivel);
    painel->setText(texto);
    QPalette p = painel->palette();
    p.setColor(QPalette::Window, cor);
    painel->setPalette(p);
}

} // namespace

TfrmMntSenha::TfrmMntSenha(QWidget* parent, TdmGeral* geral) : QDialog(parent), geral_(geral ? geral : dmGeral) {
    setObjectName(QStringLiteral("frmMntSenha"));
    setWindowTitle(QStringLiteral("Altera Senha"));
    auto novaCaixa = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
        return e;
    };
    auto novoRotulo = [this](const char* nome, const QString& texto) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    edtSenhaAtual = novaCaixa("edtSenhaAtual");
    edtNovaSenha = novaCaixa("edtNovaSenha");
    edtConfirmaSenha = novaCaixa("edtConfirmaSenha");
    lblSenhaAtual = novoRotulo("lblSenhaAtual", QStringLiteral("Senha Atual"));
    lblNovaSenha = novoRotulo("lblNovaSenha", QStringLiteral("Nova Senha"));
    lblConfirmaSenha = novoRotulo("lblConfirmaSenha", QStringLiteral("Confirma Senha"));
    lblSenhaAtual->setBuddy(edtSenhaAtual);
    lblNovaSenha->setBuddy(edtNovaSenha);
    lblConfirmaSenha->setBuddy(edtConfirmaSenha);
    // The three strength panels start hidden and are shown only by edtNovaSenhaChange.
    pnlFraca = novoRotulo("pnlFraca", QString());
    pnlMedia = novoRotulo("pnlMedia", QString());
    pnlForte = novoRotulo("pnlForte", QString());
    for (QLabel* p : {pnlFraca, pnlMedia, pnlForte}) {
        p->setAutoFillBackground(true);
        p->setAlignment(Qt::AlignCenter);
        p->setMinimumWidth(60);
        p->hide();
    }
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* campos = new QFormLayout;
    campos->addRow(lblSenhaAtual, edtSenhaAtual);
    campos->addRow(lblNovaSenha, edtNovaSenha);
    campos->addRow(lblConfirmaSenha, edtConfirmaSenha);
    auto* forca = new QHBoxLayout;
    forca->addWidget(pnlFraca);
    forca->addWidget(pnlMedia);
    forca->addWidget(pnlForte);
    forca->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    tudo->addLayout(forca);
    tudo->addLayout(botoes);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtNovaSenha, &QLineEdit::textChanged, this, [this] { edtNovaSenhaChange(); });
}

// Covers a dialog destroyed without passing through done. The flag turns the call into a no-op
// when the set was already given back.
TfrmMntSenha::~TfrmMntSenha() {
    try {
        DevolveUsuarios();
    } catch (...) {
        // Nobody is left to tell at this point.
    }
    delete cdsAux;
}

void TfrmMntSenha::FormShow() {
    usuarios_ = geral_->FindComponentAs<dal::TClientDataSet>(QStringLiteral("cdsUsuarioConAlt"));
    // Set before the set is reopened, so that a failure later in FormShow, or any close, still
    // restores the usual query.
    usuariosEmUso_ = true;
    usuarios_->Close();
    usuarios_->CommandText = QLatin1String(kSqlUsuariosAlteracao);
    usuarios_->Open();

    sPvComando = QLatin1String(kSqlCriterioSenha);
    // The previous policy set is freed before RetornaDataset returns a new one, so repeated
    // FormShow calls keep only one.
    delete cdsAux;
    cdsAux = nullptr;
    cnx::TdmConexao* conexao = geral_->Conexao();
    if (!conexao->RetornaDataset(cdsAux, sPvComando, QString(), QString())) {
        const QString erro = conexao->GetMensagemErro();
        DevolveUsuarios();
        throw rtl::Exception(erro);
    }
    // An empty policy result means level 0; otherwise the first field of the first row is the
    // level.
    iPvForcaSenha = cdsAux->IsEmpty() ? 0 : cdsAux->Fields()[0]->AsInteger();

    for (QLineEdit* e : {edtSenhaAtual, edtNovaSenha, edtConfirmaSenha}) {
        // The old validator is freed before it is replaced. Level 0 forces capitals in all three
        // boxes, and any other level leaves the case as typed.
        delete e->validator();
        e->setValidator(iPvForcaSenha < 1 ? new TValidadorMaiusculas(e) : nullptr);
    }
}

int TfrmMntSenha::exec() {
    FormShow();
    return QDialog::exec();
}

// accept, reject and the window's close button all end here.
void TfrmMntSenha::done(int r) {
    DevolveUsuarios();
    QDialog::done(r);
}

// The early return makes repeated calls harmless.
void TfrmMntSenha::DevolveUsuarios() {
    if (!usuariosEmUso_) return;
    usuariosEmUso_ = false;
    usuarios_->Close();
    usuarios_->CommandText = QLatin1String(kSqlUsuarios);
    usuarios_->Open();
}

// An empty box hides all panels. Strength 0 shows a red "Fraca" alone, 1 shows two blue panels
// with "Media", and any higher value shows all three green with "Forte".
void TfrmMntSenha::edtNovaSenhaChange() {
    const QString senha = edtNovaSenha->text();
    if (senha.isEmpty()) {
        for (QLabel* p : {pnlFraca, pnlMedia, pnlForte})
            MostraPainel(p, false, QString(), QColor());
        return;
    }
    switch (VerificaForcaSenha(senha)) {
    case 0:
        MostraPainel(pnlFraca, true, QStringLiteral("Fraca"), Qt::red);
        MostraPainel(pnlMedia, false, QString(), QColor());
        MostraPainel(pnlForte, false, QString(), QColor());
        break;
    case 1:
        MostraPainel(pnlFraca, true, QString(), Qt::blue);
        MostraPainel(pnlMedia, true, QStringLiteral("Media"), Qt::blue);
        MostraPainel(pnlForte, false, QString(), QColor());
        break;
    default:
        MostraPainel(pnlFraca, true, QString(), Qt::green);
        MostraPainel(pnlMedia, true, QString(), Qt::green);
        MostraPainel(pnlForte, true, QStringLiteral("Forte"), Qt::green);
        break;
    }
}

void TfrmMntSenha::Recusa(const QString& texto, QLineEdit* foco) {
    ExibeMensagem(texto, ui::MsgType::Warning, ui::mbOK);
    foco->setFocus();
}

void TfrmMntSenha::btnOKClick() {
    // If btnOKClick runs without exec, or after the set was given back, FormShow borrows the set
    // and reads the policy first.
    if (!usuariosEmUso_) FormShow();
    // A save refused earlier is dropped before the next try.
    if (usuarios_->State() == dal::dsEdit || usuarios_->State() == dal::dsInsert) usuarios_->Cancel();
    // The row is looked up by the session user's number; when it is not found, the stored password
    // is empty and the current one is refused.
    const bool achou = usuarios_->Locate(QStringLiteral("USUARIO"), Aplicacao->Usuario());
    sPvSenhaDoBanco = achou ? usuarios_->FieldByName(QStringLiteral("SENHA"))->AsString() : QString();
    const QString atual = edtSenhaAtual->text(), nova = edtNovaSenha->text();
    // Checks run in this order: current password, blank new one, confirmation, same as current,
    // strength. The first failure shows its message and focuses its box.
    if (!achou || !SenhaConfere(sPvSenhaDoBanco, atual, iPvForcaSenha))
        return Recusa(QStringLiteral("Senha atual não é válida."), edtSenhaAtual);
    // A new password of only spaces counts as blank.
    if (rtl::Trim(nova).isEmpty()) return Recusa(QStringLiteral("Senha não pode estar em branco."), edtNovaSenha);
    if (nova != edtConfirmaSenha->text())
        return Recusa(QStringLiteral("\"Senha\" e \"Confirma senha\" devem ser iguais."), edtNovaSenha);
    // The comparison ignores leading and trailing spaces, so "abc " equals "abc".
    if (rtl::Trim(nova) == rtl::Trim(atual))
        return Recusa(QStringLiteral("Nova Senha não pode ser igual Senha Atual."), edtNovaSenha);
    const int forca = VerificaForcaSenha(nova);
    // Level 1 needs strength of at least 1 and level 2 needs at least 2. Level 0 and any other
    // value skip this check. Example: level 2 with strength 1 is refused, naming "Forte".
    if ((iPvForcaSenha == 1 && forca < 1) || (iPvForcaSenha == 2 && forca < 2))
        return Recusa(QStringLiteral("Nível mínimo de segurança da senha exigido deve ser igual ou superior a [%1]")
                          .arg(iPvForcaSenha == 1 ? QStringLiteral("Média") : QStringLiteral("Forte")),
                      edtNovaSenha);
    // When the save fails, GravaSenha has already told the user and the dialog stays open for
    // another try.
    if (!GravaSenha(nova)) return;
    ExibeMensagem(QStringLiteral("Senha alterada com sucesso."), ui::MsgType::Information, ui::mbOK);
    accept();
}

// The set's reconcile handler is swapped out only for this save, so the error is collected without
// prompting and the row is skipped.
bool TfrmMntSenha::GravaSenha(const QString& novaSenha) {
    // The apply's error is kept for the message below instead of the update-error dialog.
    QString erro;
    const dal::TReconcileErrorEvent anterior = usuarios_->OnReconcileError;
    usuarios_->OnReconcileError = [&erro](dal::TClientDataSet*, const dal::EReconcileError& E, dal::TUpdateKind,
                                          dal::TReconcileAction& Action) {
        erro = E.Message;
        Action = dal::raSkip;
    };
    try {
        usuarios_->Edit();
        // The password is stored through Cript, with the database's date as the change date.
        usuarios_->FieldByName(QStringLiteral("SENHA"))->SetAsString(Cript(novaSenha));
        usuarios_->FieldByName(QStringLiteral("DTA_ULT_TROCA_SENHA"))->SetAsDateTime(geral_->DataBD());
        usuarios_->Post(); // applied at once by the set's after-post step
        // A set without the after-post step is applied here.
        if (usuarios_->State() == dal::dsBrowse && usuarios_->ChangeCount() > 0) usuarios_->ApplyUpdates(-1);
    } catch (const std::exception& e) {
        // Any exception thrown while editing, posting or applying ends up in the same message as a
        // reconcile error.
        erro = QString::fromUtf8(e.what());
    }
    // Restored before the message, so the set's usual handler is back even after a failure.
    usuarios_->OnReconcileError = anterior;
    // Success needs both no pending change and no error. A skipped row stays pending, which gives
    // false.
    if (usuarios_->ChangeCount() == 0 && erro.isEmpty()) return true;
    ExibeMensagem(QStringLiteral("A nova senha não foi gravada.\r\n") + erro, ui::MsgType::Error, ui::mbOK);
    return false;
}
