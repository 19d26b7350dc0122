#pragma once

#include <QString>
#include <functional>

#include "platform/os/replaceable_function.h"

namespace os {

// Opening a file with the desktop's default application for its type. The real opener starts xdg-open with
// the file's absolute name as its one argument (an argument list, never a shell) and does not wait for it.
// Tests replace the opener, as they replace the sleeper, so nothing is started on their machine.
using OpenerFunction = std::function<bool(const QString& file)>;

// True when the opener was started.
bool OpenWithDefaultApplication(const QString& file);
// Replaces the opener (an empty function restores the real one) and returns the one it replaces.
OpenerFunction SetOpener(OpenerFunction opener);

// Restores the previous opener when it goes out of scope.
using ScopedOpener = ScopedReplacement<OpenerFunction, &SetOpener>;

} // namespace os
