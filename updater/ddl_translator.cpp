/*
 * Translates an Oracle-dialect DDL command into Firebird, DB2 or SQL Server syntax by a fixed
 * order of steps on one SqlText. The pseudo-commands come first, then word substitutions,
 * kind-specific rewrites, numeric conversions, DB2 naming, and last the column-modify rules from
 * ddl_rules. Besides the text, the resulting DdlTranslation can ask the caller to skip the
 * command, or to run NullabilityStatement or ReorgStatement afterwards.
 */
#include "updater/ddl_translator.h"

#include "updater/ddl_rules.h"
#include "updater/numeric_types.h"
#include "updater/sql_text.h"

namespace updater {

namespace {

using Match = SqlText::Match;

constexpr unsigned bit(int kind) {
    return 1u << kind;
}
// One bit per kind, so each Substitution lists the kinds it applies to as a mask.
constexpr unsigned kFB = bit(kInterbase), kORA = bit(kOracle), kDB = bit(kDB2), kMSS = bit(kSQLServer);

// Plain word substitutions (every occurrence, any case, whole words outside literals), by kind, in order.
struct Substitution {
    unsigned kinds;
    const char* from;
    const char* to;
};

constexpr Substitution kOracleTypes[] = {
    {kORA, "TIMESTAMP", "DATE"},
    {kORA, " RAW", " NUMBER"},
};

// Applied in table order. The SQL Server DATE rows carry the character after the word, so only
// DATE followed by a blank, ")", ";" or "," changes.
constexpr Substitution kCommonTypes[] = {
    {kFB | kDB | kMSS, "VARCHAR2", "VARCHAR"},
    {kFB | kDB | kMSS, " NUMBER", " NUMERIC"},
    {kFB, "DROP COLUMN", "DROP"},
    {kFB, " CLOB", " BLOB SUB_TYPE TEXT"},
    {kDB, " DATE", " TIMESTAMP"},
    {kMSS, " DATE ", " DATETIME "},
    {kMSS, " DATE)", " DATETIME)"},
    {kMSS, " DATE;", " DATETIME;"},
    {kMSS, " DATE,", " DATETIME,"},
    {kMSS, " TIMESTAMP", " DATETIME"},
    {kMSS, " BLOB", " IMAGE"},
    {kMSS, " CLOB", " VARCHAR(MAX)"},
};

void substitute(SqlText& cmd, int kind, const Substitution* begin, const Substitution* end) {
    for (const Substitution* s = begin; s != end; ++s)
        if (s->kinds & bit(kind)) cmd.replaceAll(QString::fromLatin1(s->from), QString::fromLatin1(s->to));
}

// SQL Server: an Oracle auto-number column "RAW(n)" becomes an identity column.
void rawToIdentity(SqlText& cmd) {
    const qsizetype start = cmd.indexOf(QStringLiteral(" RAW"), 0, Qt::CaseSensitive, Match::Word);
    if (start < 0) return;
    const qsizetype close = cmd.indexOf(QStringLiteral(")"), start);
    if (close < 0) return;
    const QString segment = cmd.mid(start, close - start + 1);
    // " RAW(10)" becomes " RAW(10) IDENTITY(1,1) ", and the later RAW-to-NUMERIC step turns it
    // into " NUMERIC(10) IDENTITY(1,1) ". Only the first RAW's segment is taken, but every copy of
    // that segment gets the suffix.
    cmd.replaceAll(segment, segment + QStringLiteral(" IDENTITY(1,1) "), Qt::CaseInsensitive, Match::Substring);
}

// SQL Server: TO_DATE('01-JAN-2015','DD-MON-YYYY') becomes its date text with the month as a number.
void toDateToLiteral(SqlText& cmd) {
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    for (qsizetype start = cmd.indexOf(QStringLiteral("TO_DATE")); start >= 0;
         start = cmd.indexOf(QStringLiteral("TO_DATE"), start)) {
        const qsizetype close = cmd.indexOf(QStringLiteral(")"), start);
        if (close < 0) return;
        const qsizetype open = cmd.indexOf(QStringLiteral("("), start);
        qsizetype comma = cmd.indexOf(QStringLiteral(","), start);
        if (comma < 0 || comma > close) comma = close;
        // value is the first argument. "'01-JAN-2015'" becomes "'01-01-2015'" and replaces the
        // whole call up to its first ")", and the search goes on after the inserted text.
        QString value = cmd.mid(open + 1, comma - open - 1);
        for (int m = 0; m < 12; ++m)
            value.replace(QStringLiteral("-%1-").arg(QLatin1String(months[m])),
                          QStringLiteral("-%1-").arg(m + 1, 2, 10, QLatin1Char('0')), Qt::CaseInsensitive);
        cmd.replaceAt(start, close - start + 1, value.trimmed());
        start += value.trimmed().size();
    }
}

} // namespace

DdlTranslation TraduzComandoDDL(const QString& command, DdlContext& ctx) {
    DdlTranslation out;
    SqlText cmd(command);
    const int kind = ctx.BancoDados;

    // The check-constraint pseudo-command is handled for every kind, Oracle included, before any
    // rewriting.
    if (cmd.contains(QStringLiteral("DROP CHECK_CONSTRAINT"))) return dropCheckConstraint(cmd, ctx);
    if (kind == kSQLServer && cmd.contains(QStringLiteral("DROP CHECK_DEFAULT"))) return dropDefault(cmd, ctx);

    // Oracle is the source dialect, so it only gets the index tablespace and its two type words.
    if (kind == kOracle) {
        if (cmd.contains(QStringLiteral("CREATE INDEX")) && ctx.bPvBrisarIndices)
            cmd.append(QStringLiteral(" TABLESPACE BRISARINDICES"));
        substitute(cmd, kind, std::begin(kOracleTypes), std::end(kOracleTypes));
        out.text = cmd.text();
        return out;
    }

    if (cmd.contains(QStringLiteral("SEQUENCE"))) {
        cmd.replaceAll(QStringLiteral("NOCYCLE"), QStringLiteral(" "));
        cmd.replaceAll(QStringLiteral("NOORDER"), QStringLiteral(" "));
        if (kind == kSQLServer) ctx.MostraErro = false;
    }
    substitute(cmd, kind, std::begin(kCommonTypes), std::end(kCommonTypes));
    if (kind == kSQLServer) {
        // The identity rewrite has to come before RAW turns into NUMERIC, because it looks for "
        // RAW".
        if (cmd.contains(QStringLiteral(" RAW"))) rawToIdentity(cmd);
        cmd.replaceAll(QStringLiteral(" RAW"), QStringLiteral(" NUMERIC"));
        toDateToLiteral(cmd);
    }
    if (kind == kInterbase) {
        if (cmd.containsAll({"DROP", "COLUMN"})) cmd.replaceAll(QStringLiteral("COLUMN"), QString());
        if (cmd.containsAll({"ALTER", "TABLE", "ADD", "CHECK", "CONSTRAINT"})) nullableCheck(cmd, ctx);
    }
    if ((kind == kDB2 || kind == kInterbase) && cmd.containsAll({"NUMERIC", "TABLE"})) {
        if (cmd.contains(QStringLiteral("CREATE")))
            cmd.setText(kind == kDB2 ? ConverteNumericDB2(cmd.text()) : ConverteNumericFirebird(cmd.text()));
        else
            ConvertSingleNumeric(cmd, kind);
    }
    if (kind == kDB2) db2Names(cmd, ctx, out);
    if (kind == kSQLServer && cmd.contains(QStringLiteral("CREATE INDEX")))
        cmd.replaceFirst(QStringLiteral(";"), QStringLiteral(" ON BrisarIndices;"));
    // Runs last, so the modify rules see the converted type words, such as VARCHAR after VARCHAR2
    // was replaced.
    if (cmd.contains(QStringLiteral("MODIFY"), Match::Word)) modifyColumn(cmd, ctx, out);

    out.text = cmd.text();
    return out;
}

// Table T, column C and nullable false give "ALTER TABLE T ALTER C SET NOT NULL".
QString NullabilityStatement(const DdlTranslation& t) {
    return QStringLiteral("ALTER TABLE %1 ALTER %2 %3")
        .arg(t.table, t.column, t.nullable ? QStringLiteral("DROP NOT NULL") : QStringLiteral("SET NOT NULL"));
}

QString ReorgStatement(const QString& schema, const QString& table) {
    QString inner = QStringLiteral("REORG TABLE %1.%2 ALLOW READ ACCESS").arg(schema, table);
    // Quotes are doubled because the statement goes inside the string literal of ADMIN_CMD. Schema
    // Zubo and table ITEM give "CALL ADMIN_CMD('REORG TABLE Zubo.ITEM ALLOW READ ACCESS')".
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("CALL ADMIN_CMD('%1')").arg(inner);
}

} // namespace updater
