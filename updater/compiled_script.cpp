/*
 * Turns the compiled script tables into lines. Entries are read table by table, each one trimmed,
 * the empty ones skipped, and the rest split at CR LF, LF or CR.
 */
#include "updater/compiled_script.h"

#include <QRegularExpression>

#include "platform/rtl/sysutils.h"

namespace updater {

QStringList ScriptLines(const ScriptTables& tables) {
    QStringList lines;
    // \r\n comes first in the alternation, so a CR LF pair counts as one break and leaves no empty
    // line between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const ScriptTable& table : tables) {
        for (const char8_t* entry : table) {
            const QString text = rtl::Trim(QString::fromUtf8(reinterpret_cast<const char*>(entry)));
            if (!text.isEmpty()) lines += text.split(lineBreak);
        }
    }
    return lines;
}

} // namespace updater
