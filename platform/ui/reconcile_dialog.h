#pragma once

#include <QDialog>

#include "platform/ui/dialog_service.h"

class QButtonGroup;

namespace ui {

// Shows a refused update (caption "Erro na Alteração": the kind of update, the error text and the row's
// fields: modified, conflicting and original values) and lets the user pick what to do with it in the group
// " Ação de Ajuste ". Accepting returns the chosen action, cancelling returns Abort.
// Object names: "UpdateKind", "Message", "Fields", "rbSkip", "rbAbort", "rbMerge", "rbCorrect", "rbCancel",
// "rbRefresh", "OK", "CANCEL".
class ReconcileDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReconcileDialog(const ReconcileRequest& request, QWidget* parent = nullptr);
    ReconcileAction action() const;

private:
    QButtonGroup* actions_;
};

} // namespace ui
