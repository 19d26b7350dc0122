#pragma once

#include <functional>

#include "platform/ui/dialog_service.h"

namespace ui {

// For unattended runs: every dialog's text goes to a log through the line writer, and the default answer is
// taken (the default button; an input keeps the value offered; a failed update takes its default action).
// For a program that is being made to end, the answer a close gives instead (Cancel, else No, else OK; an
// input is cancelled; a failed update is cancelled): nothing is saved on its way out.
class LogDialogs : public DialogService {
public:
    using LineWriter = std::function<void(const QString& line)>;
    enum class Answer { Default, Close };
    explicit LogDialogs(LineWriter writer, Answer answer = Answer::Default);

    int messageDlg(const QString& text, MsgType type, Buttons buttons, const QString& caption = {},
                   const ButtonTexts& buttonTexts = {}, Button defaultButton = Button(0)) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    void showMessage(const QString& text) override;
    ReconcileAction reconcileError(const ReconcileRequest& request) override;

private:
    void write(const QString& text);
    LineWriter writer_;
    Answer answer_;
};

} // namespace ui
