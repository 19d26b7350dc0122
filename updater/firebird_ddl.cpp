/*
 * Wraps a statement whose first word is a DDL verb in an EXECUTE BLOCK that runs it in an
 * autonomous transaction; any other statement comes back exactly as given, untrimmed.
 */
#include "updater/firebird_ddl.h"

#include "platform/rtl/sysutils.h"
#include "updater/sql_text.h"

namespace updater {

QString AutonomousDdl(const QString& sql) {
    static const char* const ddlWords[] = {"CREATE",  "ALTER", "DROP",   "RECREATE",
                                           "COMMENT", "GRANT", "REVOKE", "DECLARE"};
    QString text = rtl::Trim(sql);
    qsizetype end = 0;
    // The leading run of word characters is the first word, so "alter table x" gives "ALTER" and
    // "ALTERX" matches no verb.
    while (end < text.size() && isSqlWordChar(text[end]))
        ++end;
    const QString first = text.left(end).toUpper();
    bool ddl = false;
    for (const char* w : ddlWords)
        ddl |= first == QLatin1String(w);
    if (!ddl) return sql;
    // The statement's own terminator goes; the text becomes a quoted literal.
    while (maskLiterals(text).endsWith(QLatin1Char(';')))
        text = rtl::Trim(text.chopped(1));
    return QStringLiteral("EXECUTE BLOCK AS BEGIN IN AUTONOMOUS TRANSACTION DO EXECUTE STATEMENT ") +
           rtl::QuotedStr(text) + QStringLiteral("; END");
}

} // namespace updater
