#include "platform/data/autonomous_ddl.h"

#include "platform/rtl/sysutils.h"

namespace dal {

namespace {

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// A ";" that ends the text outside a quoted literal (an even count of quotes before it).
bool EndsWithTerminator(const QString& text) {
    return text.endsWith(QLatin1Char(';')) && text.count(QLatin1Char('\'')) % 2 == 0;
}

} // namespace

QString AutonomousDdl(const QString& sql) {
    static const char* const ddlWords[] = {"CREATE",  "ALTER", "DROP",   "RECREATE",
                                           "COMMENT", "GRANT", "REVOKE", "DECLARE"};
    QString text = rtl::Trim(sql);
    qsizetype end = 0;
    while (end < text.size() && IsWordChar(text[end]))
        ++end;
    const QString first = text.left(end).toUpper();
    bool ddl = false;
    for (const char* w : ddlWords)
        ddl |= first == QLatin1String(w);
    if (!ddl) return sql;
    // The statement's own terminator goes; the text becomes a quoted literal.
    while (EndsWithTerminator(text))
        text = rtl::Trim(text.chopped(1));
    return QStringLiteral("EXECUTE BLOCK AS BEGIN IN AUTONOMOUS TRANSACTION DO EXECUTE STATEMENT ") +
           rtl::QuotedStr(text) + QStringLiteral("; END");
}

} // namespace dal
