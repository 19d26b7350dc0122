#pragma once

// Text as a log file or the error output shows it. What is written there may come from outside (a set-up file's
// value, a server's answer, a file name) and carry escape sequences that a terminal would act on, or line breaks
// that would pass for lines of their own: a line break goes on in an indented line, any other control character
// shows as "?".

#include <QString>
#include <QStringList>

namespace os {

// A text read from outside (a set-up file, junk) as a message or a log line may show it: every control character
// (line breaks, escapes, NUL, direction marks, line separators, the format characters above U+FFFF) becomes "?".
QString SemControle(const QString& texto);

// The text of a log line: every line break in it (CR LF, CR, LF, and the other characters a viewer may break a
// line at) becomes `continuacao` (a line end and an indent), so that every line of the log begins with its stamp
// or is visibly the continuation of the line above, and a logged text cannot pass for a line of its own. Any
// other control character (an escape sequence of a server's answer, NUL, a direction mark) shows as "?", so that
// reading the log in a terminal shows what was written.
QString TextoDeLog(const QString& texto, const QString& continuacao);

// Writes the lines on the error output (stderr), each ended by a line break, in one write: each by the rule of
// TextoDeLog, a line break in it going on in a line indented by four blanks.
void WriteToStandardError(const QStringList& lines);

} // namespace os
