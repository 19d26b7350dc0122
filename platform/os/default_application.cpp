#include "platform/os/default_application.h"

#include <QFileInfo>
#include <mutex>
#include <utility>

#include "platform/os/process.h"

namespace os {

namespace {

std::mutex& openerMutex() {
    static std::mutex m;
    return m;
}

OpenerFunction& currentOpener() {
    static OpenerFunction opener;
    return opener;
}

bool openWithXdgOpen(const QString& file) {
    // An absolute name never starts with "-", so xdg-open cannot read it as an option.
    Process opener; // left running when it outlives this call; reaped when it ends
    return opener.start("xdg-open", {QFileInfo(file).absoluteFilePath()}) == 0;
}

} // namespace

bool OpenWithDefaultApplication(const QString& file) {
    OpenerFunction opener;
    {
        std::lock_guard lock(openerMutex());
        opener = currentOpener();
    }
    return opener ? opener(file) : openWithXdgOpen(file);
}

OpenerFunction SetOpener(OpenerFunction opener) {
    std::lock_guard lock(openerMutex());
    return std::exchange(currentOpener(), std::move(opener));
}

} // namespace os
