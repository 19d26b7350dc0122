/*
 * Test double of the dialog service: each call takes the front of its own queue, if any, and
 * appends a record to shown_. Separate queues keep message, input and reconcile answers from
 * interfering; an empty queue gives the default answer.
 */
#include "platform/ui/scripted_dialogs.h"

#include <QStringList>

namespace ui {

void ScriptedDialogs::queueAnswer(int modalResult) {
    answers_.push_back(modalResult);
}
void ScriptedDialogs::queueInput(const QString& value) {
    inputs_.emplace_back(value);
}
void ScriptedDialogs::queueInputCancel() {
    inputs_.emplace_back(std::nullopt);
}
void ScriptedDialogs::queueReconcile(ReconcileAction action) {
    reconciles_.push_back(action);
}

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const Shown& s : shown_)
        out << s.text;
    return out;
}

void ScriptedDialogs::clear() {
    shown_.clear();
    answers_.clear();
    inputs_.clear();
    reconciles_.clear();
}

int ScriptedDialogs::messageDlg(const QString& text, MsgType type, Buttons buttons, const QString& caption,
                                const ButtonTexts& buttonTexts, Button defaultButton) {
    // Without a queued answer, DefaultResult derives one from the buttons and the default button.
    int answer = DefaultResult(buttons, defaultButton);
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    // Recorded after the answer is chosen, so the record holds what the caller got.
    shown_.push_back({Kind::Message, type, caption, text, buttons, buttonTexts, {}, answer, defaultButton});
    return answer;
}

bool ScriptedDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value) {
    // Records the prompt as text and the value as offered, before any queued input replaces it.
    Shown s{Kind::Input, MsgType::Custom, caption, prompt, mbOKCancel, {}, value, mrOk};
    if (!inputs_.empty()) {
        const std::optional<QString> next = inputs_.front();
        inputs_.pop_front();
        // A queued nullopt means cancel: value untouched, answer mrCancel, false returned.
        if (!next) {
            s.answer = mrCancel;
            shown_.push_back(s);
            return false;
        }
        value = *next;
    }
    // With an empty queue the input is accepted unchanged, answer mrOk.
    shown_.push_back(s);
    return true;
}

void ScriptedDialogs::showMessage(const QString& text) {
    shown_.push_back({Kind::Notice, MsgType::Custom, {}, text, mbOK, {}, {}, mrOk});
}

ReconcileAction ScriptedDialogs::reconcileError(const ReconcileRequest& request) {
    ReconcileAction action = request.defaultAction;
    if (!reconciles_.empty()) {
        action = reconciles_.front();
        reconciles_.pop_front();
    }
    shown_.push_back(
        {Kind::Reconcile, MsgType::Error, request.updateKind, request.message, 0, {}, {}, static_cast<int>(action)});
    return action;
}

// The raw pointer is kept for access while ownership passes through the unique_ptr to scope_;
// dialogs_ is declared first, so it is set before scope_ is built.
ScriptedDialogsGuard::ScriptedDialogsGuard()
    : dialogs_(new ScriptedDialogs), scope_(std::unique_ptr<DialogService>(dialogs_)) {}

} // namespace ui
