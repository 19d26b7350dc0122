#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace updater {

// One command of the script and the index of the line that completed it (the progress counts lines).
struct AssembledCommand {
    QString text;
    int lastLine = 0;
};

struct AssembledScript {
    std::vector<AssembledCommand> commands;
    QString unterminated; // the text of a last command without ";"; the script is then not to be run
};

// Joins script lines into commands. Each line is appended after one blank and the whole is trimmed; the
// command is complete once it holds a ";" outside a quoted literal, so "update t set c = ';' where ..." stays
// one command. A command that begins with "//" is a comment and its quotes do not count.
// A command that is only ";" becomes the comment "//;". Blank lines at the end are ignored.
AssembledScript AssembleCommands(const QStringList& lines);

// The first ";" outside quoted literals, or -1.
qsizetype firstTerminator(const QString& command);

} // namespace updater
