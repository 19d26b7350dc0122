#pragma once

// Qt texts in assertions and failure messages, and streamed by the tests' own messages.
#include "tests/support/qt_print.h"

inline std::ostream& operator<<(std::ostream& os, const QString& s) {
    return os << '"' << s.toStdString() << '"';
}
