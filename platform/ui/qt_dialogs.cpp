/*
 * Shows each dialog-service request as a real modal Qt dialog parented to the active window,
 * blocking in exec() until the user answers. Button captions come from the caller when it gives
 * any, else from the texts handed to the constructor.
 */
#include "platform/ui/qt_dialogs.h"

#include <QApplication>
#include <QInputDialog>

#include "platform/ui/message_dialog.h"
#include "platform/ui/reconcile_dialog.h"

namespace ui {

QtDialogs::QtDialogs(ButtonTexts defaultTexts) : defaultTexts_(std::move(defaultTexts)) {}

int QtDialogs::messageDlg(const QString& text, MsgType type, Buttons buttons, const QString& caption,
                          const ButtonTexts& buttonTexts, Button defaultButton) {
    // An empty buttonTexts map falls back to the constructor's texts, so a caller that passes none
    // still gets the configured captions.
    MessageDialog dialog(text, type, buttons, caption, buttonTexts.empty() ? defaultTexts_ : buttonTexts, defaultButton,
                         QApplication::activeWindow());
    return dialog.exec();
}

bool QtDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("InputQuery"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    // Only captions present in defaultTexts_ replace Qt's own; a missing mbOK or mbCancel entry
    // keeps Qt's stock text.
    if (const auto ok = defaultTexts_.find(mbOK); ok != defaultTexts_.end()) dialog.setOkButtonText(ok->second);
    if (const auto cancel = defaultTexts_.find(mbCancel); cancel != defaultTexts_.end())
        dialog.setCancelButtonText(cancel->second);
    // On cancel `value` is left exactly as passed in; only acceptance writes the edited text back.
    if (dialog.exec() != QDialog::Accepted) return false;
    value = dialog.textValue();
    return true;
}

void QtDialogs::showMessage(const QString& text) {
    MessageDialog dialog(text, MsgType::Custom, mbOK, QCoreApplication::applicationName(), defaultTexts_, mbOK,
                         QApplication::activeWindow());
    dialog.exec();
}

ReconcileAction QtDialogs::reconcileError(const ReconcileRequest& request) {
    ReconcileDialog dialog(request, QApplication::activeWindow());
    // Closing or cancelling the dialog gives Abort, whatever radio button is checked.
    return dialog.exec() == QDialog::Accepted ? dialog.action() : ReconcileAction::Abort;
}

} // namespace ui
