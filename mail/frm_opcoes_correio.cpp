/*
 * Edits how often, in minutes, new messages are checked for the session user. On show it finds
 * that user's row in cdsUsuarioCon and loads INTERVALO_MSG into the spin box with OK disabled. OK
 * stays disabled until the value is changed. OK finds the row again, stores the value and, once
 * stored, asks for a restart and closes. Show and OK both run inside ui::ShowErrors.
 */
#include "mail/frm_opcoes_correio.h"

#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "data/general/dm_geral.h"
#include "platform/data/client_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"

TfrmOpcoesCorreio::TfrmOpcoesCorreio(QWidget* parent, TdmGeral* geral)
    : QDialog(parent), geral_(geral ? geral : dmGeral) {
    setObjectName(QStringLiteral("frmOpcoesCorreio"));
    setWindowTitle(QStringLiteral("Opções de Correio Eletrônico"));
    lblVerificar = new QLabel(QStringLiteral("Verificar novas mensagens a cada"), this);
    lblVerificar->setObjectName(QStringLiteral("lblVerificar"));
    speIntervalo = new QSpinBox(this);
    speIntervalo->setObjectName(QStringLiteral("speIntervalo"));
    // A stored value outside 1–99 is clamped by the spin box when loaded, so OK would then store
    // the clamped value.
    speIntervalo->setRange(1, 99);
    lblVerificar->setBuddy(speIntervalo);
    lblMinutos = new QLabel(QStringLiteral("minutos."), this);
    lblMinutos->setObjectName(QStringLiteral("lblMinutos"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* linha = new QHBoxLayout;
    linha->addWidget(lblVerificar);
    linha->addWidget(speIntervalo);
    linha->addWidget(lblMinutos);
    linha->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(linha);
    principal->addLayout(botoes);

    // Any change enables OK; FormShow blocks the box's signals while loading, so loading does not
    // enable it.
    connect(speIntervalo, &QSpinBox::valueChanged, this, [this] { btnOK->setEnabled(true); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::ShowErrors([this] { btnOKClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmOpcoesCorreio::~TfrmOpcoesCorreio() = default;

void TfrmOpcoesCorreio::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) ui::ShowErrors([this] { FormShow(); });
}

void TfrmOpcoesCorreio::LocalizaUsuario() {
    dal::TClientDataSet* usuarios = geral_->cdsUsuarioCon;
    if (!usuarios->Active()) usuarios->Open();
    // When the session user has no row, this throws a message with the user's id; from FormShow
    // that leaves the dialog open with OK disabled and the value not loaded.
    if (!usuarios->Locate(QStringLiteral("USUARIO"), Aplicacao->Usuario()))
        throw rtl::Exception(QStringLiteral("Usuário não encontrado. [%1].").arg(Aplicacao->Usuario()));
}

void TfrmOpcoesCorreio::FormShow() {
    btnOK->setEnabled(false);
    LocalizaUsuario();
    const QSignalBlocker semAviso(speIntervalo);
    speIntervalo->setValue(geral_->cdsUsuarioCon->FieldByName(QStringLiteral("INTERVALO_MSG"))->AsInteger());
}

void TfrmOpcoesCorreio::btnOKClick() {
    dal::TClientDataSet* usuarios = geral_->cdsUsuarioCon;
    // The row is located again before Edit, so the edit lands on the session user's row whichever
    // row is current now.
    LocalizaUsuario();
    usuarios->Edit();
    usuarios->FieldByName(QStringLiteral("INTERVALO_MSG"))->SetAsInteger(speIntervalo->value());
    usuarios->Post(); // applied at once; a refused row is shown by the module's update-error dialog
    // On a refused row, the edit and the pending change are undone, so the data set holds the
    // stored value again; the dialog stays open and no restart message is shown.
    if (usuarios->ChangeCount() > 0 || usuarios->State() != dal::dsBrowse) {
        if (usuarios->State() != dal::dsBrowse) usuarios->Cancel();
        usuarios->CancelUpdates();
        return;
    }
    ui::Dialogs().messageDlg(
        QStringLiteral("A aplicação precisa ser reinicializada para que as novas configurações sejam aplicadas."),
        ui::MsgType::Information, ui::mbOK);
    accept();
}
