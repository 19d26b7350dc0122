#pragma once

#include <QString>
#include <memory>

#include "platform/ui/dialog_service.h"

namespace ui {

// Watches what is shown while it lives: every dialog still goes to the service in use, and the first error
// message (or refused update) is kept, so that a caller can tell whether work that reports through dialogs
// (a button's handler, say) ended in a failure. The service in use is back when it ends.
class ErrorWatch {
public:
    ErrorWatch();
    ~ErrorWatch();
    ErrorWatch(const ErrorWatch&) = delete;
    ErrorWatch& operator=(const ErrorWatch&) = delete;

    bool Failed() const { return failed_; }
    // The text of the first error shown; empty when there was none.
    const QString& FirstError() const { return firstError_; }

private:
    class Relay;
    void Note(const QString& text);

    std::unique_ptr<DialogService> watched_;
    bool failed_ = false;
    QString firstError_;
};

} // namespace ui
