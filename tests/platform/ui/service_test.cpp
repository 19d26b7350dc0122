/*
 * Tests the dialog service without showing any window. It covers the helpers that pick a default
 * answer, a cancel button and a modal result from a button set, and the global Dialogs() hook with
 * its scoped replacement. It also covers the scripted service, which answers from queues and
 * records each dialog, and the logging service, which writes one line per dialog and answers with
 * the default. Last, it checks that the busy cursor nests and that ProcessMessages runs queued
 * events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTimer>

#include "platform/ui/application.h"
#include "platform/ui/log_dialogs.h"
#include "platform/ui/qt_dialogs.h"
#include "platform/ui/scripted_dialogs.h"

using namespace ui;

// OK beats Yes when both are present. Abort/Retry/Ignore answers Retry, No is used when there is
// neither Yes nor OK, Abort comes before Ignore, and an empty set answers mrOk.
TEST(DialogService, DefaultAnswerFollowsTheDefaultButton) {
    const std::pair<Buttons, int> cases[] = {
        {mbOK, mrOk},
        {mbOKCancel, mrOk},
        {mbYesNo, mrYes},
        {mbYesNoCancel, mrYes},
        {mbYes | mbOK, mrOk},
        {mbAbortRetryIgnore, mrRetry},
        {mbNo | mbCancel, mrNo},
        {mbAbort | mbIgnore, mrAbort},
        {0, mrOk},
    };
    for (const auto& [buttons, result] : cases)
        EXPECT_EQ(DefaultResult(buttons), result) << buttons;
    // A chosen default button counts only when the dialog has it and it closes the dialog.
    const std::tuple<Buttons, Button, int> chosen[] = {
        {mbYesNo, mbNo, mrNo},
        {mbYesNoCancel, mbCancel, mrCancel},
        {mbOKCancel, mbNo, mrOk},
        {mbYesNo | mbHelp, mbHelp, mrYes},
        {mbYesNo, Button(mbYes | mbNo), mrYes},
        {0, mbNo, mrOk},
    };
    // A chosen button absent from the set is ignored (mbNo on OK/Cancel gives mrOk), as is Help,
    // which does not close. A value combining two buttons is ignored too, so those cases fall back
    // to the normal default.
    for (const auto& [buttons, preferred, result] : chosen)
        EXPECT_EQ(DefaultResult(buttons, preferred), result) << buttons << " " << preferred;
    // Cancel is preferred, then No. Abort/Retry/Ignore has no cancel button, so the result is 0.
    EXPECT_EQ(CancelButton(mbYesNoCancel), mbCancel);
    EXPECT_EQ(CancelButton(mbYesNo), mbNo);
    EXPECT_EQ(CancelButton(mbAbortRetryIgnore), Button(0));
    // mbYesToAll maps to modal result 10, and Help has no modal result at all.
    EXPECT_EQ(ModalResultOf(mbYesToAll), 10);
    EXPECT_EQ(ModalResultOf(mbHelp), mrNone);
}

TEST(DialogService, TheInstalledServiceIsUsedAndRestored) {
    DialogService* before = &Dialogs();
    EXPECT_NE(dynamic_cast<QtDialogs*>(before), nullptr); // a widget application gets interactive dialogs
    {
        // The guard installs a scripted service for its scope and restores the previous one when
        // destroyed; dereferencing it gives the installed service.
        ScriptedDialogsGuard scripted;
        EXPECT_EQ(&Dialogs(), &*scripted);
        Dialogs().showMessage("x");
        EXPECT_EQ(scripted->texts(), QStringList({"x"}));
    }
    EXPECT_EQ(&Dialogs(), before);
}

TEST(ScriptedDialogs, AnswersFromTheQueuesAndRecordsWhatWasShown) {
    ScriptedDialogsGuard dialogs;
    // Each kind of dialog has its own queue, and answers are consumed in call order.
    dialogs->queueAnswer(mrNo);
    dialogs->queueInput("digitado");
    dialogs->queueInputCancel();
    dialogs->queueReconcile(ReconcileAction::Merge);

    EXPECT_EQ(Dialogs().messageDlg("Excluir?", MsgType::Confirmation, mbYesNo, "Confirmação", {{mbYes, "&Sim"}}), mrNo);
    // With the answer queue empty, the service answers with the default for mbOK.
    EXPECT_EQ(Dialogs().messageDlg("Falhou", MsgType::Error, mbOK), mrOk); // queue empty: the default
    QString value = "oferecido";
    EXPECT_TRUE(Dialogs().inputQuery("Valor", "Informe:", value));
    EXPECT_EQ(value, "digitado");
    // A queued input cancel makes inputQuery return false and leaves value unchanged.
    EXPECT_FALSE(Dialogs().inputQuery("Valor", "De novo:", value));
    EXPECT_EQ(value, "digitado");
    EXPECT_EQ(Dialogs().reconcileError({"erro", "Modify", {}}), ReconcileAction::Merge);
    // True here because every queued answer was consumed.
    EXPECT_TRUE(dialogs->allAnswersUsed());

    const auto& shown = dialogs->shown();
    // All five calls are recorded, including those answered by default or cancelled; the cancelled
    // input is recorded as mrCancel.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(shown[0].type, MsgType::Confirmation);
    EXPECT_EQ(shown[0].caption, "Confirmação");
    EXPECT_EQ(shown[0].buttons, mbYesNo);
    EXPECT_EQ(shown[0].buttonTexts.at(mbYes), "&Sim");
    EXPECT_EQ(shown[0].answer, mrNo);
    EXPECT_EQ(shown[1].type, MsgType::Error);
    EXPECT_EQ(shown[2].kind, ScriptedDialogs::Kind::Input);
    EXPECT_EQ(shown[2].offered, "oferecido");
    EXPECT_EQ(shown[3].answer, mrCancel);
    EXPECT_EQ(shown[4].kind, ScriptedDialogs::Kind::Reconcile);
    EXPECT_EQ(dialogs->texts(), QStringList({"Excluir?", "Falhou", "Informe:", "De novo:", "erro"}));
}

TEST(DialogService, UnattendedServicesAnswerWithTheChosenDefaultButton) {
    {
        ScriptedDialogsGuard dialogs;
        // With no queued answer, the chosen default No answers. A queued answer overrides it, and
        // each record keeps the chosen default button, or 0 when none was chosen.
        EXPECT_EQ(Dialogs().messageDlg("Prosseguir?", MsgType::Confirmation, mbYesNo, {}, {}, mbNo), mrNo);
        dialogs->queueAnswer(mrYes); // a queued answer still wins
        EXPECT_EQ(Dialogs().messageDlg("Prosseguir?", MsgType::Confirmation, mbYesNo, {}, {}, mbNo), mrYes);
        Dialogs().messageDlg("Continuar?", MsgType::Confirmation, mbYesNo);
        ASSERT_EQ(dialogs->shown().size(), 3u);
        EXPECT_EQ(dialogs->shown()[0].defaultButton, mbNo);
        EXPECT_EQ(dialogs->shown()[1].defaultButton, mbNo);
        EXPECT_EQ(dialogs->shown()[2].defaultButton, Button(0));
    }
    QStringList lines;
    LogDialogs log([&](const QString& line) { lines << line; });
    // The logging service also honours the chosen default and writes the message text.
    EXPECT_EQ(log.messageDlg("Apagar?", MsgType::Confirmation, mbYesNoCancel, {}, {}, mbNo), mrNo);
    EXPECT_EQ(lines, QStringList({"Apagar?"}));
}

TEST(LogDialogs, WritesOneLinePerDialogAndTakesTheDefaultAnswer) {
    QStringList lines;
    LogDialogs dialogs([&](const QString& line) { lines << line; });
    // The CRLF becomes a single space in the logged line.
    EXPECT_EQ(dialogs.messageDlg("[Erro 2004] Não consegui\r\nconectar.", MsgType::Error, mbOK), mrOk);
    EXPECT_EQ(dialogs.messageDlg("Continuar?", MsgType::Confirmation, mbYes | mbCancel), mrYes);
    QString value = "padrão";
    EXPECT_TRUE(dialogs.inputQuery("c", "Informe:", value));
    EXPECT_EQ(value, "padrão");
    dialogs.showMessage("Fim");
    // The reconcile line is "updateKind: message", and the answer is the request's defaultAction.
    ReconcileRequest request{"chave duplicada", "Insert", {}, ReconcileAction::Cancel};
    EXPECT_EQ(dialogs.reconcileError(request), ReconcileAction::Cancel);
    EXPECT_EQ(lines, QStringList({"[Erro 2004] Não consegui conectar.", "Continuar?", "Informe:", "Fim",
                                  "Insert: chave duplicada"}));
    // With no line sink, answers are still given, here Yes for Yes/No.
    LogDialogs silent(nullptr);
    EXPECT_EQ(silent.messageDlg("x", MsgType::Warning, mbYesNo), mrYes);
}

TEST(Application, BusyCursorNestsAndProcessMessagesRunsPendingEvents) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        BusyCursor outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { BusyCursor inner; }
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    bool ran = false;
    // The queued lambda runs only when events are processed, so ProcessMessages must run it before
    // returning.
    QMetaObject::invokeMethod(
        qApp, [&] { ran = true; }, Qt::QueuedConnection);
    ProcessMessages();
    EXPECT_TRUE(ran);
}
