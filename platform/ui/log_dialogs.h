#pragma once

#include <functional>

#include "platform/ui/dialog_service.h"

namespace ui {

// For unattended runs: every dialog's text goes to a log through the line writer, and the default answer is
// taken (the default button; an input keeps the value offered; a failed update takes its default action).
class LogDialogs : public DialogService {
public:
    using LineWriter = std::function<void(const QString& line)>;
    explicit LogDialogs(LineWriter writer);

    int messageDlg(const QString& text, MsgType type, Buttons buttons, const QString& caption = {},
                   const ButtonTexts& buttonTexts = {}, Button defaultButton = Button(0)) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    void showMessage(const QString& text) override;
    ReconcileAction reconcileError(const ReconcileRequest& request) override;

private:
    void write(const QString& text);
    LineWriter writer_;
};

} // namespace ui
