/*
 * A modal dialog that asks for a server folder and accepts it only when that folder contains
 * conexao.dat. OK stays disabled while the trimmed text is empty, and edtLocalServidorChange
 * re-evaluates that on every edit. btnOkClick checks that the file exists before calling accept(),
 * while Cancel rejects. Callers read the typed path through LocalServidor once the dialog has been
 * accepted.
 */
#include "session/frm_local_servidor.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"

TfrmLocalServidor::TfrmLocalServidor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLocalServidor"));
    setWindowTitle(QStringLiteral("Local Servidor"));
    setModal(true);

    lblLocalServidor = new QLabel(QStringLiteral("Informe o caminho do servidor"), this);
    lblLocalServidor->setObjectName(QStringLiteral("lblLocalServidor"));
    edtLocalServidor = new QLineEdit(this);
    edtLocalServidor->setObjectName(QStringLiteral("edtLocalServidor"));
    edtLocalServidor->setMinimumWidth(320);
    lblLocalServidor->setBuddy(edtLocalServidor);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    // The edit starts empty and textChanged fires only on edits, so OK must start disabled.
    btnOk->setEnabled(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblLocalServidor);
    layout->addWidget(edtLocalServidor);
    layout->addLayout(botoes);

    connect(edtLocalServidor, &QLineEdit::textChanged, this, &TfrmLocalServidor::edtLocalServidorChange);
    connect(btnOk, &QPushButton::clicked, this, &TfrmLocalServidor::btnOkClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Sizing comes first so that rect() has the final size when the dialog is centred. Without a
    // primary screen the dialog keeps its default position.
    adjustSize();
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

// Returns the path as typed, untrimmed.
QString TfrmLocalServidor::LocalServidor() const { return edtLocalServidor->text(); }

void TfrmLocalServidor::edtLocalServidorChange() {
    btnOk->setEnabled(!rtl::Trim(edtLocalServidor->text()).isEmpty());
}

void TfrmLocalServidor::btnOkClick() {
    // The file must exist in the typed folder; a directory of that name does not count. On failure
    // the dialog stays open for another try.
    if (!QFileInfo(CaminhoArquivo(edtLocalServidor->text(), QStringLiteral("conexao.dat"))).isFile()) {
        ui::Dialogs().messageDlg(
            QStringLiteral("Caminho inválido. Arquivo [%1] não foi encontrado.").arg(QStringLiteral("conexao.dat")),
            ui::MsgType::Warning, ui::mbOK);
        return;
    }
    accept();
}
