#pragma once

#include <QtGlobal>

namespace os {

// The resident memory of this process in whole kilobytes (VmRSS); 0 when it cannot be read.
qint64 WorkingSetKB();
// Gives freed heap memory back to the system.
void TrimWorkingSet();

} // namespace os
