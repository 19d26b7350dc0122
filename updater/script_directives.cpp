/*
 * Turns assembled script commands into runnable text and decides how each is executed.
 * PrepareCommand reads the version and expiry directives, turns "#" into ";" in procedure
 * commands, and upper-cases outside literals unless the command looks like DML, a comment or a
 * procedure body. It also keeps only the kinds named by the tags and strips a TRY word that hides
 * errors. ClassifyExecution then sorts each command into its step, and StoredProcedureCall builds
 * the call for a checked name.
 */
#include "updater/script_directives.h"

#include "platform/rtl/sysutils.h"

#include <QRegularExpression>

#include "updater/script_assembly.h"
#include "updater/sql_text.h"

namespace updater {

namespace {

// The text after the first "=", with every ";" removed.
QString directiveValue(const QString& command) {
    // Without "=" indexOf gives -1, so the whole command becomes the value.
    QString value = command.mid(command.indexOf(QLatin1Char('=')) + 1);
    value.remove(QLatin1Char(';'));
    return rtl::Trim(value);
}

bool removeFirst(QString& text, const QString& tag) {
    const qsizetype pos = text.indexOf(tag);
    if (pos < 0) return false;
    text.remove(pos, tag.size());
    return true;
}

struct KindTag {
    const char* tag;
    int kind;
};
constexpr KindTag kKindTags[] = {
    {"{DB2}", kDB2}, {"{INTERBASE}", kInterbase}, {"{ORACLE}", kOracle}, {"{SQLSERVER}", kSQLServer}};

} // namespace

PreparedCommand PrepareCommand(const QString& assembled) {
    PreparedCommand out;
    QString command = rtl::Trim(assembled);
    if (command == QLatin1String(";")) command = QStringLiteral("//;");

    const QString upper = command.toUpper();
    if (upper.contains(QLatin1String("VERSAOBANCO="))) out.expectedVersion = directiveValue(command);
    if (upper.contains(QLatin1String("VERSAO_ATUALIZACAO="))) {
        const QString value = directiveValue(command);
        // Only a value holding a "T" is kept as a test version; any other VERSAO_ATUALIZACAO value
        // is dropped.
        if (value.contains(QLatin1Char('T'))) out.testVersion = value;
    }
    if (upper.contains(QLatin1String("DATAVALIDADE="))) out.expiryDate = directiveValue(command);

    const bool procedureBody = command.contains(QLatin1String("{PROCEDURE}"));
    // Every "#" of such a command becomes ";", inside literals too.
    if (procedureBody || command.contains(QLatin1String("{EXEC_PROCEDURE}")))
        command.replace(QLatin1Char('#'), QLatin1Char(';'));

    // A substring test on the whole text, so a name such as UPDATED_AT or a literal holding
    // "delete" also keeps the case.
    const bool keepsCase = upper.contains(QLatin1String("INSERT")) || upper.contains(QLatin1String("DELETE")) ||
                           upper.contains(QLatin1String("UPDATE")) || upper.contains(QLatin1String("COMMENT"));
    if (!keepsCase && !procedureBody) command = upperCaseOutsideLiterals(command);

    // Each tag present clears every other kind. Two tags, e.g. {DB2} and {ORACLE}, clear all
    // kinds, since each clears the other's flag.
    for (const KindTag& t : kKindTags) {
        if (!removeFirst(command, QString::fromLatin1(t.tag))) continue;
        for (int k = 0; k < kKindCount; ++k)
            if (k != t.kind) out.kinds[k] = false;
    }

    SqlText sql(command);
    // Only the first whole-word TRY, matched in upper case, is removed, and it turns showErrors
    // off.
    const qsizetype tryPos = sql.indexOf(QStringLiteral("TRY"), 0, Qt::CaseSensitive, SqlText::Match::Word);
    if (tryPos >= 0) {
        out.showErrors = false;
        sql.replaceAt(tryPos, 3, QString());
    }
    out.text = rtl::Trim(sql.text());
    return out;
}

bool VersionAccepted(const QString& expected, const QString& current) {
    // Expected "5.1" accepts current "5.1", "5.1T" (T dropped from both sides) and "5.1X" (X
    // dropped from the current version only).
    QString e = expected, c = current, cx = current;
    e.remove(QLatin1Char('T'));
    c.remove(QLatin1Char('T'));
    cx.remove(QLatin1Char('X'));
    return e == c || expected == cx;
}

QString RemoveOracleTerminator(const QString& command) {
    const qsizetype pos = firstTerminator(command);
    if (pos < 0) return command;
    QString out = command;
    out.remove(pos, 1);
    return rtl::Trim(out);
}

ExecutionStep ClassifyExecution(const QString& command) {
    using K = ExecutionStep::Kind;
    const QString t = rtl::Trim(command);
    // Pause and reconnect words match only the whole trimmed command, in upper case, with or
    // without ";".
    if (t == QLatin1String("ESPERA;") || t == QLatin1String("ESPERA")) return {K::Pause, {}};
    if (t == QLatin1String("FECHA;") || t == QLatin1String("FECHA")) return {K::Reconnect, {}};
    if (t.contains(QLatin1String("VERSAOBANCO=")) || t.toUpper().contains(QLatin1String("DATAVALIDADE=")))
        return {K::Nothing, {}};
    QString body = t;
    if (removeFirst(body, QStringLiteral("{PROCEDURE}"))) return {K::Procedure, rtl::Trim(body)};
    if (removeFirst(body, QStringLiteral("{EXEC_PROCEDURE}"))) {
        removeFirst(body, QStringLiteral(";"));
        return {K::StoredProcedure, rtl::Trim(body)};
    }
    return {K::Statement, t};
}

QString StoredProcedureCall(const QString& name, int kind) {
    static const QRegularExpression identifier(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    // A name that is not one identifier, optionally qualified once with ".", gives an empty call.
    if (!identifier.match(name).hasMatch()) return {};
    switch (kind) {
    case kInterbase:
        return QStringLiteral("EXECUTE PROCEDURE ") + name;
    case kOracle:
        return QStringLiteral("BEGIN ") + name + QStringLiteral("; END;");
    case kDB2:
        return QStringLiteral("CALL ") + name + QStringLiteral("()");
    default:
        return QStringLiteral("EXEC ") + name;
    }
}

} // namespace updater
