#pragma once

// The dialog that lists the store's certificates for the user to pick one: a line per certificate with its
// subject, issuer, valid-until date and serial number; single choice; OK and Cancel.

#include <QDialog>

#include <vector>

#include "nfe/bridge/certificados.h"

class QTreeWidget;

namespace nfe {

class TfrmSelecionaCertificado : public QDialog {
    Q_OBJECT
public:
    TfrmSelecionaCertificado(const std::vector<TCertificado>& certificados, QWidget* parent = nullptr);

    // The serial of the line chosen; empty when none is.
    QString SerialEscolhido() const;

private:
    QTreeWidget* lvCertificados;
};

} // namespace nfe
