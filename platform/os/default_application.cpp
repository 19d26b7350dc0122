#include "platform/os/default_application.h"

#include <QFileInfo>

#include "platform/os/process.h"

namespace os {

namespace {

ReplaceableFunction<OpenerFunction>& currentOpener() {
    static ReplaceableFunction<OpenerFunction> opener;
    return opener;
}

bool openWithXdgOpen(const QString& file) {
    // An absolute name never starts with "-", so xdg-open cannot read it as an option.
    Process opener; // left running when it outlives this call; reaped when it ends
    return opener.start("xdg-open", {QFileInfo(file).absoluteFilePath()}) == 0;
}

} // namespace

bool OpenWithDefaultApplication(const QString& file) {
    const OpenerFunction opener = currentOpener().get();
    return opener ? opener(file) : openWithXdgOpen(file);
}

OpenerFunction SetOpener(OpenerFunction opener) {
    return currentOpener().set(std::move(opener));
}

} // namespace os
