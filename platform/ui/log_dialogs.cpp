/*
 * Answers the dialog service without any window: each call writes its text as one line and returns
 * an answer chosen only from the Answer mode and the arguments.
 */
#include "platform/ui/log_dialogs.h"

namespace ui {

LogDialogs::LogDialogs(LineWriter writer, Answer answer) : writer_(std::move(writer)), answer_(answer) {}

void LogDialogs::write(const QString& text) {
    // Without a writer, texts are dropped but answers are still given.
    if (!writer_) return;
    // One dialog, one log line.
    QString line = text;
    // "\r\n" is replaced first, so a Windows line end becomes one space, not two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    writer_(line);
}

int LogDialogs::messageDlg(const QString& text, MsgType, Buttons buttons, const QString&, const ButtonTexts&,
                           Button defaultButton) {
    write(text);
    // In Close mode with none of Cancel, No or OK present, as with mbAbortRetryIgnore, this falls
    // through to the default answer, Retry.
    if (answer_ == Answer::Close)
        if (const Button cancel = CancelButton(buttons)) return ModalResultOf(cancel);
    return DefaultResult(buttons, defaultButton);
}

bool LogDialogs::inputQuery(const QString&, const QString& prompt, QString&) {
    write(prompt);
    // value is never changed, so inputBox returns its default value in either mode.
    return answer_ == Answer::Default;
}

void LogDialogs::showMessage(const QString& text) {
    write(text);
}

ReconcileAction LogDialogs::reconcileError(const ReconcileRequest& request) {
    write(request.updateKind.isEmpty() ? request.message : request.updateKind + QStringLiteral(": ") + request.message);
    return answer_ == Answer::Close ? ReconcileAction::Cancel : request.defaultAction;
}

} // namespace ui
