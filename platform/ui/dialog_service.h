#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ui {

enum class MsgType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message dialog; combine them with "|".
enum Button : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
using Buttons = unsigned;
constexpr Buttons mbYesNo = mbYes | mbNo;
constexpr Buttons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr Buttons mbOKCancel = mbOK | mbCancel;
constexpr Buttons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// Every button in the order a dialog shows them.
const std::vector<Button>& AllButtons();

// What a modal dialog returns.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

int ModalResultOf(Button button); // mbHelp gives mrNone: it does not close a dialog
// The button a dialog answers with on Enter: `preferred` when the dialog has it and it closes the dialog (Help
// does not), else OK, else Yes, else Retry, else the first one present.
Button DefaultButton(Buttons buttons, Button preferred = Button(0));
Button CancelButton(Buttons buttons); // Cancel, else No, else OK; 0 when none is present
// The answer taken when nobody is there to click: the result of DefaultButton(buttons, preferred).
int DefaultResult(Buttons buttons, Button preferred = Button(0));
QString ButtonName(Button button);        // the button's object name: "YES", "NO", "OK", "CANCEL", ...
QString DefaultButtonText(Button button); // "&Yes", "&No", "OK", "Cancel", ...
QString DefaultCaption(MsgType type);     // "Aviso", "Erro", "Informação", "Confirmação"; the program's name

// Button captions by button; buttons left out keep their default text.
using ButtonTexts = std::map<Button, QString>;

// One field of a row whose update failed.
struct ReconcileField {
    QString name;
    QVariant newValue;     // as edited
    QVariant oldValue;     // as loaded
    QVariant currentValue; // as now in the database, when known
};

enum class ReconcileAction { Skip, Abort, Merge, Correct, Cancel, Refresh };

// An update of a row that the database refused, and what to do about it.
struct ReconcileRequest {
    QString message;    // the database's error text
    QString updateKind; // "Insert", "Modify" or "Delete"
    std::vector<ReconcileField> fields;
    ReconcileAction defaultAction = ReconcileAction::Skip;
};

// Every message box, confirmation, input box and reconcile dialog of the system goes through here.
class DialogService {
public:
    virtual ~DialogService() = default;

    // Shows text with the given buttons and returns the modal result of the one chosen. An empty caption
    // gives DefaultCaption(type). `defaultButton` is the button Enter and unattended runs choose (for a
    // question whose safe answer is No, say); 0 or a button the dialog lacks gives DefaultButton(buttons).
    virtual int messageDlg(const QString& text, MsgType type, Buttons buttons, const QString& caption = {},
                           const ButtonTexts& buttonTexts = {}, Button defaultButton = Button(0)) = 0;
    // Asks for one line of text, offering `value`; true and the new value when accepted.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // A plain notice with an OK button, under the program's name.
    virtual void showMessage(const QString& text) = 0;
    virtual ReconcileAction reconcileError(const ReconcileRequest& request) = 0;

    // The entered text, or `defaultValue` when the input is cancelled.
    QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue);
};

// The service in use. Until one is set: Qt dialogs when a widget application runs, else a log to stderr.
DialogService& Dialogs();
// Installs a service (null restores the default choice) and returns the one it replaces.
std::unique_ptr<DialogService> SetDialogs(std::unique_ptr<DialogService> service);

// Installs a service for the lifetime of the guard, then puts the previous one back.
class ScopedDialogs {
public:
    explicit ScopedDialogs(std::unique_ptr<DialogService> service);
    ~ScopedDialogs();
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    std::unique_ptr<DialogService> previous_;
};

} // namespace ui
