/*
 * Maps dialog buttons to their modal results, object names and default captions through one table,
 * picks the Enter and Escape buttons of a button set, and holds the process-wide dialog service.
 * Dialogs() creates the default service the first time it finds none, so a service chosen with
 * SetDialogs or ScopedDialogs must be set before that to be the first in use. ScopedDialogs guards
 * must end in reverse order, since each restores the service it replaced.
 */
#include "platform/ui/dialog_service.h"

#include <QApplication>
#include <QCoreApplication>
#include <utility>

#include "platform/os/log_text.h"
#include "platform/ui/log_dialogs.h"
#include "platform/ui/qt_dialogs.h"

namespace ui {

namespace {

struct ButtonInfo {
    Button button;
    int result;
    const char* name;
    const char* text;
};

// Order, results, object names and default captions of the buttons.
constexpr ButtonInfo kButtons[] = {
    {mbYes, mrYes, "YES", "&Yes"},
    {mbNo, mrNo, "NO", "&No"},
    {mbOK, mrOk, "OK", "OK"},
    {mbCancel, mrCancel, "CANCEL", "Cancel"},
    {mbAbort, mrAbort, "ABORT", "&Abort"},
    {mbRetry, mrRetry, "RETRY", "&Retry"},
    {mbIgnore, mrIgnore, "IGNORE", "&Ignore"},
    {mbAll, mrAll, "ALL", "&All"},
    {mbNoToAll, mrNoToAll, "NOTOALL", "N&o to All"},
    {mbYesToAll, mrYesToAll, "YESTOALL", "Yes to &All"},
    {mbHelp, mrNone, "HELP", "&Help"},
};

// A linear search of the table; 0, an unknown bit or a combination of bits such as mbYesNo gives
// null.
const ButtonInfo* infoOf(Button button) {
    for (const ButtonInfo& info : kButtons)
        if (info.button == button) return &info;
    return nullptr;
}

std::unique_ptr<DialogService>& installed() {
    // Empty until Dialogs() fills it or SetDialogs installs a service; a null put here makes the
    // next Dialogs() choose a default again.
    static std::unique_ptr<DialogService> service;
    return service;
}

std::unique_ptr<DialogService> makeDefault() {
    // A widget application gets Qt dialogs; a core-only application, or none at all, gets the
    // stderr log, which answers with defaults.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return std::make_unique<QtDialogs>();
    return std::make_unique<LogDialogs>([](const QString& line) { os::WriteToStandardError({line}); });
}

} // namespace

const std::vector<Button>& AllButtons() {
    static const std::vector<Button> all = [] {
        std::vector<Button> v;
        for (const ButtonInfo& info : kButtons)
            v.push_back(info.button);
        return v;
    }();
    return all;
}

int ModalResultOf(Button button) {
    const ButtonInfo* info = infoOf(button);
    return info ? info->result : mrNone;
}

Button DefaultButton(Buttons buttons, Button preferred) {
    // For example, mbYesNo with preferred mbNo gives No; preferred mbOK is absent, so Yes is used;
    // preferred mbYesNo fails infoOf and falls through.
    if ((buttons & preferred) && preferred != mbHelp && infoOf(preferred)) return preferred;
    for (Button usual : {mbOK, mbYes, mbRetry})
        if (buttons & usual) return usual;
    // For example, mbAbort|mbIgnore gives Abort, the first in table order; a set holding only Help
    // gives Help, whose result is mrNone.
    for (const ButtonInfo& info : kButtons)
        if (buttons & info.button) return info.button;
    // Reached for 0 or unknown bits only.
    return mbOK;
}

Button CancelButton(Buttons buttons) {
    for (Button preferred : {mbCancel, mbNo, mbOK})
        if (buttons & preferred) return preferred;
    // Button(0) means no such button, and callers test it as false.
    return Button(0);
}

int DefaultResult(Buttons buttons, Button preferred) {
    return ModalResultOf(DefaultButton(buttons, preferred));
}

QString ButtonName(Button button) {
    const ButtonInfo* info = infoOf(button);
    return info ? QString::fromLatin1(info->name) : QString();
}

QString DefaultButtonText(Button button) {
    const ButtonInfo* info = infoOf(button);
    return info ? QString::fromLatin1(info->text) : QString();
}

QString DefaultCaption(MsgType type) {
    switch (type) {
    case MsgType::Warning:
        return QStringLiteral("Aviso");
    case MsgType::Error:
        return QStringLiteral("Erro");
    case MsgType::Information:
        return QStringLiteral("Informação");
    case MsgType::Confirmation:
        return QStringLiteral("Confirmação");
    case MsgType::Custom:
        break;
    }
    return QCoreApplication::applicationName();
}

QString DialogService::inputBox(const QString& caption, const QString& prompt, const QString& defaultValue) {
    QString value = defaultValue;
    // Works on a copy, so a refused query returns defaultValue even when the service edited value
    // first.
    return inputQuery(caption, prompt, value) ? value : defaultValue;
}

DialogService& Dialogs() {
    auto& service = installed();
    if (!service) service = makeDefault();
    return *service;
}

std::unique_ptr<DialogService> SetDialogs(std::unique_ptr<DialogService> service) {
    // The previous service may be null when Dialogs() was never called.
    return std::exchange(installed(), std::move(service));
}

// Restoring a null previous_ brings back the default choice on the next Dialogs().
ScopedDialogs::ScopedDialogs(std::unique_ptr<DialogService> service) : previous_(SetDialogs(std::move(service))) {}

ScopedDialogs::~ScopedDialogs() {
    SetDialogs(std::move(previous_));
}

} // namespace ui
