/*
 * Builds a dialog with one line per certificate it is given and reports the serial on the chosen
 * line. The certificate settings first check that the store folder exists. They then open the
 * dialog over the store's certificates and keep the serial only when the user accepts with a line
 * chosen.
 */
#include "nfe/bridge/selecao_certificado.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "nfe/bridge/configuracoes.h"
#include "platform/rtl/exceptions.h"

namespace nfe {

TfrmSelecionaCertificado::TfrmSelecionaCertificado(const std::vector<TCertificado>& certificados, QWidget* parent)
    : QDialog(parent), lvCertificados(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("frmSelecionaCertificado"));
    setWindowTitle(QStringLiteral("Certificado(s) Digital(is) disponível(is)"));
    auto* lblMensagem = new QLabel(QStringLiteral("Selecione o Certificado Digital para uso no aplicativo"), this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));

    lvCertificados->setObjectName(QStringLiteral("lvCertificados"));
    lvCertificados->setRootIsDecorated(false);
    lvCertificados->setSelectionMode(QAbstractItemView::SingleSelection);
    lvCertificados->setHeaderLabels({QStringLiteral("Emitido para"), QStringLiteral("Emitido por"),
                                     QStringLiteral("Válido até"), QStringLiteral("Número de série")});
    // Lines follow the vector's order. An empty vector gives an empty list, and OK then yields an
    // empty serial.
    for (const TCertificado& c : certificados) {
        auto* linha = new QTreeWidgetItem(lvCertificados);
        linha->setText(0, c.SubjectCommonName());
        // The column shows the common name and the tooltip shows the full distinguished name; the
        // issuer column works the same way.
        linha->setToolTip(0, c.SubjectName());
        linha->setText(1, c.IssuerCommonName());
        linha->setToolTip(1, c.IssuerName());
        // The validity end is converted to local time before it is formatted as day/month/year.
        linha->setText(2, c.ValidToDate().toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
        // SerialEscolhido reads column 3, so reordering the columns would hand back the wrong
        // text.
        linha->setText(3, c.SerialNumber());
    }
    lvCertificados->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* botoes = new QDialogButtonBox(this);
    QPushButton* btnOK = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    QPushButton* btnCancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking a line accepts the dialog just as OK does.
    connect(lvCertificados, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMensagem);
    layout->addWidget(lvCertificados);
    layout->addWidget(botoes);
    resize(760, 320);
}

QString TfrmSelecionaCertificado::SerialEscolhido() const {
    const QList<QTreeWidgetItem*> escolhidos = lvCertificados->selectedItems();
    // Single selection allows at most one chosen line; with none, the serial is empty.
    return escolhidos.isEmpty() ? QString() : escolhidos.first()->text(3);
}

void TCertificadosConf::SelecionarCertificado(QWidget* parent) {
    const QString pasta = PastaRepositorioCertificados();
    // A missing store folder raises before the dialog is shown.
    if (!QDir(pasta).exists())
        throw rtl::Exception(QStringLiteral("Repositório de certificados não encontrado: ") + pasta);
    TfrmSelecionaCertificado dialogo(CertificadosDoRepositorio(), parent);
    // Cancel or closing the window leaves NumeroSerie unchanged.
    if (dialogo.exec() != QDialog::Accepted) return;
    const QString serial = dialogo.SerialEscolhido();
    // OK with no line chosen also leaves NumeroSerie unchanged.
    if (!serial.isEmpty()) NumeroSerie = serial;
}

} // namespace nfe
