/*
 * Puts a relay in front of the dialog service in use for the life of an ErrorWatch. The relay
 * forwards every call unchanged and reports error messages and refused updates to the watch. The
 * watch owns the replaced service while the relay only refers to it, so watches nest only when
 * they end in reverse order.
 */
#include "platform/ui/error_watch.h"

namespace ui {

class ErrorWatch::Relay : public DialogService {
public:
    Relay(ErrorWatch& watch, DialogService& next) : watch_(watch), next_(next) {}

    int messageDlg(const QString& text, MsgType type, Buttons buttons, const QString& caption,
                   const ButtonTexts& buttonTexts, Button defaultButton) override {
        // Only Error messages count; warnings and confirmations pass without being noted.
        if (type == MsgType::Error) watch_.Note(text);
        return next_.messageDlg(text, type, buttons, caption, buttonTexts, defaultButton);
    }
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override {
        return next_.inputQuery(caption, prompt, value);
    }
    void showMessage(const QString& text) override { next_.showMessage(text); }
    ReconcileAction reconcileError(const ReconcileRequest& request) override {
        watch_.Note(request.message);
        return next_.reconcileError(request);
    }

private:
    ErrorWatch& watch_;
    DialogService& next_;
};

ErrorWatch::ErrorWatch() {
    DialogService& emUso = Dialogs(); // the default one is made now when none was chosen
    auto relay = std::make_unique<Relay>(*this, emUso);
    watched_ = SetDialogs(std::move(relay));
}

ErrorWatch::~ErrorWatch() {
    SetDialogs(std::move(watched_));
}

void ErrorWatch::Note(const QString& text) {
    // Later errors are ignored, so FirstError keeps the earliest one.
    if (failed_) return;
    failed_ = true;
    firstError_ = text;
}

} // namespace ui
