#pragma once

#include <deque>
#include <optional>

#include "platform/ui/dialog_service.h"

namespace ui {

// For tests: answers come from queues, and every dialog shown is recorded. With an empty queue the default
// answer is taken, as in an unattended run.
class ScriptedDialogs : public DialogService {
public:
    enum class Kind { Message, Input, Notice, Reconcile };

    struct Shown {
        Kind kind = Kind::Message;
        MsgType type = MsgType::Custom;
        QString caption; // as passed (empty when left to the default); a refused update's kind
        QString text;    // the message, the input prompt, or the refused update's error text
        Buttons buttons = 0;
        ButtonTexts buttonTexts;
        QString offered;                  // the value an input offered
        int answer = mrNone;              // the modal result given; for a refused update, the ReconcileAction as int
        Button defaultButton = Button(0); // a message's default button as the caller chose it (0: none chosen)
    };

    void queueAnswer(int modalResult);
    void queueInput(const QString& value); // the next input is accepted with this value
    void queueInputCancel();               // the next input is cancelled
    void queueReconcile(ReconcileAction action);

    const std::vector<Shown>& shown() const { return shown_; }
    // Texts of everything shown, in order (handy in assertions).
    QStringList texts() const;
    bool allAnswersUsed() const { return answers_.empty() && inputs_.empty() && reconciles_.empty(); }
    void clear();

    int messageDlg(const QString& text, MsgType type, Buttons buttons, const QString& caption = {},
                   const ButtonTexts& buttonTexts = {}, Button defaultButton = Button(0)) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    void showMessage(const QString& text) override;
    ReconcileAction reconcileError(const ReconcileRequest& request) override;

private:
    std::vector<Shown> shown_;
    std::deque<int> answers_;
    std::deque<std::optional<QString>> inputs_;
    std::deque<ReconcileAction> reconciles_;
};

// Installs scripted dialogs for the scope of a test:
//   ScriptedDialogsGuard dialogs; dialogs->queueAnswer(mrYes); ... EXPECT_EQ(dialogs->shown().size(), 1u);
class ScriptedDialogsGuard {
public:
    ScriptedDialogsGuard();
    ScriptedDialogs* operator->() const { return dialogs_; }
    ScriptedDialogs& operator*() const { return *dialogs_; }

private:
    ScriptedDialogs* dialogs_;
    ScopedDialogs scope_;
};

} // namespace ui
