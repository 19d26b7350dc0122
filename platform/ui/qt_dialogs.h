#pragma once

#include "platform/ui/dialog_service.h"

namespace ui {

// Interactive dialogs, modal over the active window.
class QtDialogs : public DialogService {
public:
    // `defaultTexts` caption the buttons of calls that pass none (inputs, notices).
    explicit QtDialogs(ButtonTexts defaultTexts = {});

    int messageDlg(const QString& text, MsgType type, Buttons buttons, const QString& caption = {},
                   const ButtonTexts& buttonTexts = {}, Button defaultButton = Button(0)) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    void showMessage(const QString& text) override;
    ReconcileAction reconcileError(const ReconcileRequest& request) override;

private:
    ButtonTexts defaultTexts_;
};

} // namespace ui
