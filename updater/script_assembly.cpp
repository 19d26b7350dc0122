/*
 * Joins script lines into commands, each ending at the first line that brings in a ";" outside
 * literals.
 */
#include "updater/script_assembly.h"

#include "platform/rtl/sysutils.h"

#include "updater/sql_text.h"

namespace updater {

namespace {
bool isComplete(const QString& command) {
    if (command.startsWith(QLatin1String("//"))) return command.contains(QLatin1Char(';'));
    return firstTerminator(command) >= 0;
}
} // namespace

qsizetype firstTerminator(const QString& command) {
    return maskLiterals(command).indexOf(QLatin1Char(';'));
}

AssembledScript AssembleCommands(const QStringList& lines) {
    AssembledScript out;
    QString command;
    for (int i = 0; i < lines.size(); ++i) {
        command = rtl::Trim(command + QLatin1Char(' ') + lines[i]);
        if (!isComplete(command)) continue;
        if (command == QLatin1String(";")) command = QStringLiteral("//;");
        out.commands.push_back({command, i});
        command.clear();
    }
    // What is left after the last line has no terminator. It is empty when the last command ended
    // with ";" or only blank lines followed, since trimming " " leaves "".
    out.unterminated = command;
    return out;
}

} // namespace updater
