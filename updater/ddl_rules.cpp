/*
 * Holds the translation rules that need more than word substitution: they parse names out of the
 * command text or ask the database catalogue through ctx.catalogue. The pseudo-commands DROP
 * CHECK_CONSTRAINT and DROP CHECK_DEFAULT become a catalogue query whose first row names the real
 * constraint, and they yield a skip when the query finds none. nullableCheck, db2Names and
 * modifyColumn rewrite the SqlText in place and may fill the table, column, reorganisation and
 * null-request fields of the caller's DdlTranslation. Every rule that queries throws
 * rtl::EDatabaseError when the context has no catalogue.
 */
#include "updater/ddl_rules.h"

#include "platform/rtl/sysutils.h"

#include "platform/rtl/exceptions.h"
#include "updater/numeric_types.h"

namespace updater {

namespace {

using Match = SqlText::Match;

// Only the rules that look the catalogue up call this, so a context without a catalogue fails only
// on commands that need one.
CatalogueLookup& catalogue(DdlContext& ctx) {
    if (!ctx.catalogue) throw rtl::EDatabaseError(QStringLiteral("Catálogo do banco de dados indisponível"));
    return *ctx.catalogue;
}

// Text up to the first blank after trimming, or the whole trimmed text when it has no blank: "T
// ADD X" gives "T".
QString firstWord(const QString& text) {
    const QString t = rtl::Trim(text);
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    return blank < 0 ? t : t.left(blank);
}

// Position and text of the name that follows `keyword`, up to `until` (or to the end, without ";").
struct NamePart {
    qsizetype pos = -1;
    QString name;
};
// The keyword is matched as a whole word, and `until` is searched from the end of the keyword. For
// "ALTER TABLE T ADD CONSTRAINT CK_A CHECK (X > 0)" with " CHECK", raw is " CK_A", the name is
// "CK_A" and pos is at its "C". Without `until` the name runs to the end of the command, minus
// ";". pos stays -1 when the keyword or `until` is missing.
NamePart nameAfter(const SqlText& cmd, const QString& keyword, const QString& until) {
    NamePart out;
    const qsizetype k = cmd.indexOf(keyword, 0, Qt::CaseSensitive, Match::Word);
    if (k < 0) return out;
    qsizetype start = k + keyword.size();
    qsizetype end = until.isEmpty() ? cmd.size() : cmd.indexOf(until, start);
    if (end < 0) return out;
    QString raw = cmd.mid(start, end - start);
    if (until.isEmpty()) raw.remove(QLatin1Char(';'));
    // pos skips the blanks after the keyword so that it lands on the name's first character, which
    // renameAt compares against.
    while (start < cmd.size() && cmd.text()[start] <= QLatin1Char(' '))
        ++start;
    out.pos = start;
    out.name = rtl::Trim(raw);
    return out;
}

// Replaces only when the text at pos is still exactly the name. A missing or empty part, or text
// that no longer matches there, leaves the command as it is.
void renameAt(SqlText& cmd, const NamePart& part, const QString& newName) {
    if (part.pos < 0 || part.name.isEmpty() || cmd.mid(part.pos, part.name.size()) != part.name) return;
    cmd.replaceAt(part.pos, part.name.size(), newName);
}

// Column and table of "DROP CHECK_xxx column table".
struct PseudoTarget {
    QString column;
    QString table;
};
// "DROP CHECK_CONSTRAINT PRECO ITEM;" gives column PRECO and table ITEM. With a single word after
// the prefix, that word is the column and the table is empty.
PseudoTarget parsePseudo(const SqlText& cmd, const QString& prefix) {
    QString rest = cmd.after(prefix);
    rest.remove(QLatin1Char(';'));
    rest = rtl::Trim(rest);
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    if (blank < 0) return {rest, {}};
    return {rest.left(blank), rtl::Trim(rest.mid(blank + 1))};
}

// Constraint lookups of the pseudo-command, by kind.
struct ConstraintQuery {
    const char* sql;
    const char* patternBefore; // LIKE pattern around the column (nullptr: no pattern)
    const char* patternAfter;
};
// Indexed by BancoDados. Each LIKE pattern is patternBefore + column + patternAfter, so the
// Firebird column PRECO gives "%(PRECO %". Oracle has no pattern: it matches the column name in
// USER_CONS_COLUMNS instead and leaves out names starting with SYS_.
constexpr ConstraintQuery kCheckQueries[kKindCount] = {
    {"SELECT CC.RDB$CONSTRAINT_NAME CONSTRAINT_NAME"
     " FROM RDB$TRIGGERS TN, RDB$CHECK_CONSTRAINTS CC, RDB$RELATION_CONSTRAINTS RC"
     " WHERE RC.RDB$RELATION_NAME = :TABELA AND RC.RDB$CONSTRAINT_TYPE = 'CHECK'"
     " AND RC.RDB$CONSTRAINT_NAME = CC.RDB$CONSTRAINT_NAME AND CC.RDB$TRIGGER_NAME = TN.RDB$TRIGGER_NAME"
     " AND TN.RDB$TRIGGER_TYPE = 1"
     " AND (TN.RDB$TRIGGER_SOURCE LIKE :PADRAO OR TN.RDB$TRIGGER_SOURCE LIKE :PADRAO2)",
     "%(", " %"},
    {"SELECT CC.CONSTRAINT_NAME CONSTRAINT_NAME FROM USER_CONS_COLUMNS CC, USER_CONSTRAINTS C"
     " WHERE CC.CONSTRAINT_NAME = C.CONSTRAINT_NAME AND CC.TABLE_NAME = :TABELA AND CC.COLUMN_NAME = :COLUNA"
     " AND C.CONSTRAINT_TYPE = 'C' AND C.CONSTRAINT_NAME NOT LIKE 'SYS_%'",
     nullptr, nullptr},
    {"SELECT NAME CONSTRAINT_NAME FROM SYSIBM.SYSCHECKS"
     " WHERE TBNAME = :TABELA AND TEXT LIKE :PADRAO AND TYPE = 'C'",
     "", "%"},
    {"SELECT O.NAME CONSTRAINT_NAME FROM SYSOBJECTS O INNER JOIN SYSCOMMENTS C ON O.ID = C.ID"
     " INNER JOIN SYS.OBJECTS T ON T.OBJECT_ID = O.PARENT_OBJ"
     " WHERE T.NAME = :TABELA AND C.TEXT LIKE :PADRAO AND O.XTYPE = 'C'",
     "%", "]%"},
};

// SQL Server only. The default constraint is found through the column's DEFAULT_OBJECT_ID, so
// table and column are matched exactly rather than by pattern.
const char* const kDefaultQuery =
    "SELECT O.NAME CONSTRAINT_NAME FROM SYSOBJECTS O INNER JOIN SYSCOMMENTS C ON (O.ID = C.ID)"
    " INNER JOIN SYS.OBJECTS T ON (T.OBJECT_ID = O.PARENT_OBJ)"
    " INNER JOIN SYS.COLUMNS L ON (L.OBJECT_ID = O.PARENT_OBJ AND L.DEFAULT_OBJECT_ID = C.ID)"
    " WHERE T.NAME = :TABELA AND L.NAME = :COLUNA AND O.XTYPE = 'D'";

// The first row names the constraint, trimmed because catalogue names may come padded. No row sets
// skip, so a constraint that is already gone drops nothing. Table ITEM with name CK_1 gives "ALTER
// TABLE ITEM DROP CONSTRAINT CK_1".
DdlTranslation dropNamed(DdlContext& ctx, const PseudoTarget& target, const QString& sql, const QVariantMap& params,
                         const QString& dropWord) {
    DdlTranslation out;
    out.column = target.column;
    out.table = target.table;
    const QList<CatalogueRow> rows = catalogue(ctx).rows(sql, params);
    if (rows.isEmpty()) {
        out.skip = true;
        return out;
    }
    const QString name = rtl::Trim(rows.first().value(QStringLiteral("CONSTRAINT_NAME")).toString());
    out.text = QStringLiteral("ALTER TABLE %1 %2 %3").arg(target.table, dropWord, name);
    return out;
}

} // namespace

DdlTranslation dropCheckConstraint(const SqlText& cmd, DdlContext& ctx) {
    const PseudoTarget target = parsePseudo(cmd, QStringLiteral("DROP CHECK_CONSTRAINT "));
    const ConstraintQuery& q = kCheckQueries[ctx.BancoDados];
    QVariantMap params{{QStringLiteral("TABELA"), target.table}};
    if (q.patternBefore) {
        params[QStringLiteral("PADRAO")] =
            QLatin1String(q.patternBefore) + target.column + QLatin1String(q.patternAfter);
        // Firebird's trigger source is also tried with a second pattern, the column between
        // blanks, besides the one after "(".
        if (ctx.BancoDados == kInterbase)
            params[QStringLiteral("PADRAO2")] = QStringLiteral("% ") + target.column + QStringLiteral(" %");
    } else {
        params[QStringLiteral("COLUNA")] = target.column;
    }
    // DB2 drops a check with DROP CHECK, and every other kind uses DROP CONSTRAINT.
    return dropNamed(ctx, target, QString::fromLatin1(q.sql), params,
                     ctx.BancoDados == kDB2 ? QStringLiteral("DROP CHECK") : QStringLiteral("DROP CONSTRAINT"));
}

DdlTranslation dropDefault(const SqlText& cmd, DdlContext& ctx) {
    const PseudoTarget target = parsePseudo(cmd, QStringLiteral("DROP CHECK_DEFAULT "));
    return dropNamed(ctx, target, QString::fromLatin1(kDefaultQuery),
                     {{QStringLiteral("TABELA"), target.table}, {QStringLiteral("COLUNA"), target.column}},
                     QStringLiteral("DROP CONSTRAINT"));
}

void nullableCheck(SqlText& cmd, DdlContext& ctx) {
    // ALTER TABLE t ADD CONSTRAINT n CHECK (c <condition>)) -> CHECK (c  IS NULL OR c  <condition>))
    const qsizetype open = cmd.indexOf(QStringLiteral("("));
    // close is the first "))" after the command's first "(", which is taken as the one opening the
    // condition.
    const qsizetype close = cmd.indexOf(QStringLiteral("))"), open);
    if (open < 0 || close < 0) return;
    const QString table = firstWord(cmd.after(QStringLiteral("ALTER TABLE ")));
    // For "ALTER TABLE T ADD CONSTRAINT CK CHECK (C > 0));", inside is "C > 0))", column is "C "
    // and tail is " > 0))". The result reads "CHECK (C  IS NULL OR C  > 0));".
    const QString inside = cmd.mid(open + 1, close + 2 - open - 1); // "c <condition>))"
    const qsizetype blank = inside.indexOf(QLatin1Char(' '));
    // A blank at position 0, or no blank at all, leaves no column word to repeat, so the command
    // stays as it is.
    if (blank <= 0) return;
    const QString column = inside.left(blank + 1); // with its blank, as the rewritten text shows it
    const QString tail = inside.mid(blank);
    const QList<CatalogueRow> rows =
        catalogue(ctx).rows(QStringLiteral("SELECT RDB$NULL_FLAG NULL_FLAG FROM RDB$RELATION_FIELDS"
                                           " WHERE RDB$RELATION_NAME = :TABELA AND RDB$FIELD_NAME = :COLUNA"),
                            {{QStringLiteral("TABELA"), table}, {QStringLiteral("COLUNA"), rtl::Trim(column)}});
    // NULL_FLAG 1 marks a column that takes no nulls, and such a column keeps its check unchanged.
    // A column missing from the catalogue is also left alone.
    if (rows.isEmpty() || rows.first().value(QStringLiteral("NULL_FLAG")).toInt() == 1) return;
    cmd.setText(cmd.mid(0, open + 1) + column + QStringLiteral(" IS NULL OR ") + column + tail + cmd.mid(close + 2));
}

void db2Names(SqlText& cmd, DdlContext& ctx, DdlTranslation& out) {
    const auto has = [&](const char* w) { return cmd.contains(QString::fromLatin1(w)); };
    const auto shorten = [&](const NamePart& part) { renameAt(cmd, part, ShortenDB2Name(part.name)); };

    // The rules below run one after another on the same command. Each rule that matches adds one
    // to ContaIndicesDB2, even when renameAt changes nothing.
    if (has(" CHECK") && has("ALTER") && has("CONSTRAINT") && has("ADD")) {
        const NamePart part = nameAfter(cmd, QStringLiteral("CONSTRAINT"), QStringLiteral(" CHECK"));
        if (!part.name.isEmpty()) {
            const QString table = firstWord(cmd.after(QStringLiteral("ALTER TABLE ")));
            QString name = ShortenDB2Name(part.name);
            // A name starting with a digit gets "A" as its first character.
            if (name.front().isDigit()) name[0] = QLatin1Char('A');
            const QString base = name.left(15);
            // Tries the name first, then base + 1, base + 2 and so on, while the catalogue still
            // reports the name on the table. base is the first 15 characters, so a taken name with
            // base "CK_ITEM_PRECO_P" next tries "CK_ITEM_PRECO_P1". The loop makes at most 999
            // lookups.
            for (int attempt = 1; attempt <= 999; ++attempt) {
                const QList<CatalogueRow> rows =
                    catalogue(ctx).rows(QStringLiteral("SELECT NAME CONSTRAINT_NAME FROM SYSIBM.SYSCHECKS"
                                                       " WHERE TBNAME = :TABELA AND TYPE = 'C' AND NAME = :NOME"),
                                        {{QStringLiteral("TABELA"), table}, {QStringLiteral("NOME"), name}});
                if (rows.isEmpty()) break;
                name = base + QString::number(attempt);
            }
            renameAt(cmd, part, name);
            ++ctx.ContaIndicesDB2;
        }
    }
    if (((has("FOREIGN") && has("KEY") && has("ADD")) || has("DROP")) && has("ALTER") && has("CONSTRAINT")) {
        // With FOREIGN the name ends before " FOREIGN". In a DROP CONSTRAINT the name runs to the
        // end of the command.
        shorten(nameAfter(cmd, QStringLiteral("CONSTRAINT"), has("FOREIGN") ? QStringLiteral(" FOREIGN") : QString()));
        ++ctx.ContaIndicesDB2;
    }
    if (has("PRIMARY") && has("KEY") && (has("ADD") || has("DROP")) && has("CONSTRAINT")) {
        shorten(nameAfter(cmd, QStringLiteral("CONSTRAINT"), QStringLiteral(" PRIMARY")));
        ++ctx.ContaIndicesDB2;
    }
    if (has("UNIQUE") && has("TABLE") && (has("ADD") || has("DROP")) && has("CONSTRAINT")) {
        shorten(nameAfter(cmd, QStringLiteral("CONSTRAINT"), QStringLiteral(" UNIQUE")));
        ++ctx.ContaIndicesDB2;
    }
    if (has("CREATE") && has(" INDEX ") && has(" ON ")) {
        shorten(nameAfter(cmd, QStringLiteral("INDEX"), QStringLiteral(" ON ")));
        ++ctx.ContaIndicesDB2;
    }
    // A column change with no CONSTRAINT word marks the table for reorganisation after the
    // command.
    if (has("ALTER") && has("TABLE") && (has("ADD") || has("MODIFY") || has("DROP")) && !has("CONSTRAINT"))
        out.reorgTable = firstWord(cmd.after(QStringLiteral("ALTER TABLE ")));
}

namespace {

void modifyFirebird(SqlText& cmd, DdlTranslation& out) {
    // MODIFY becomes ALTER, and each listed type word gains "TYPE ". Only these type words set
    // typeChanged; the BLOB rewrite below does not.
    cmd.replaceFirst(QStringLiteral("MODIFY"), QStringLiteral("ALTER"), Qt::CaseInsensitive, Match::Word);
    bool typeChanged = false;
    for (const char* type : {"VARCHAR", "NUMERIC", "DATE", "INTEGER", "SMALLINT"})
        typeChanged |= cmd.replaceAll(QString::fromLatin1(type), QStringLiteral("TYPE ") + QLatin1String(type)) > 0;
    cmd.replaceAll(QStringLiteral("BLOB SUB_TYPE TEXT"), QStringLiteral("TYPE BLOB SUB_TYPE TEXT"));

    const QString afterTable = cmd.after(QStringLiteral("ALTER TABLE "));
    out.table = firstWord(afterTable);
    // rest is the text after the table name. The first "ALTER " in it is the former MODIFY, and
    // the word after its 6 characters is the column, with parentheses removed.
    const QString rest = rtl::Trim(afterTable).mid(out.table.size());
    const qsizetype alter = rest.indexOf(QLatin1String("ALTER "));
    QString column = alter < 0 ? QString() : firstWord(rest.mid(alter + 6));
    column.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    out.column = column;

    // NOT NULL is tried before NULL, so the NULL inside NOT NULL is never read as allowing nulls,
    // and whichever phrase matches is removed. "ALTER TABLE T MODIFY C NOT NULL" leaves table T,
    // column C and a null request with nullable false. Skip is set because no type changed.
    if (cmd.replaceFirst(QStringLiteral("NOT NULL"), QString(), Qt::CaseSensitive, Match::Word)) {
        out.nullRequest = true;
        out.nullable = false;
    } else if (cmd.replaceFirst(QStringLiteral("NULL"), QString(), Qt::CaseSensitive, Match::Word)) {
        out.nullRequest = true;
        out.nullable = true;
    }
    // A pure nullability change is carried out by the follow-up statement alone.
    if (out.nullRequest) out.skip = !typeChanged;
}

void modifyDB2(SqlText& cmd) {
    // Same order as Firebird: NOT NULL becomes SET NOT NULL, and only when there is none does NULL
    // become DROP NOT NULL.
    cmd.replaceFirst(QStringLiteral("MODIFY"), QStringLiteral("ALTER COLUMN"), Qt::CaseInsensitive, Match::Word);
    for (const char* type : {"VARCHAR", "NUMERIC", "DATE", "TIMESTAMP", "INTEGER", "SMALLINT", "DOUBLE"})
        cmd.replaceAll(QString::fromLatin1(type), QStringLiteral("SET DATA TYPE ") + QLatin1String(type));
    if (!cmd.replaceFirst(QStringLiteral("NOT NULL"), QStringLiteral("SET NOT NULL"), Qt::CaseSensitive, Match::Word))
        cmd.replaceFirst(QStringLiteral("NULL"), QStringLiteral("DROP NOT NULL"), Qt::CaseSensitive, Match::Word);
}

// SQL Server type text of a column as the catalogue describes it.
QString sqlServerType(const CatalogueRow& row) {
    const QString name = row.value(QStringLiteral("TYPENAME")).toString();
    const QString upper = name.toUpper();
    // A LENGTH of -1 gives MAX. NVARCHAR with LENGTH 100 gives "NVARCHAR(50)", and DECIMAL with
    // PREC 10 and SCALE 2 gives "DECIMAL(10,2)". Other types keep the catalogue name as written.
    const int length = row.value(QStringLiteral("LENGTH")).toInt();
    const auto sized = [&](int divisor) {
        return QStringLiteral("%1(%2)").arg(upper,
                                            length < 0 ? QStringLiteral("MAX") : QString::number(length / divisor));
    };
    if (upper == QLatin1String("VARCHAR") || upper == QLatin1String("CHAR") || upper == QLatin1String("VARBINARY") ||
        upper == QLatin1String("BINARY"))
        return sized(1);
    if (upper == QLatin1String("NVARCHAR") || upper == QLatin1String("NCHAR")) return sized(2); // bytes per character
    if (upper == QLatin1String("NUMERIC") || upper == QLatin1String("DECIMAL"))
        return QStringLiteral("%1(%2,%3)")
            .arg(upper, row.value(QStringLiteral("PREC")).toString(), row.value(QStringLiteral("SCALE")).toString());
    return name;
}

void modifySQLServer(SqlText& cmd, DdlContext& ctx, DdlTranslation& out) {
    cmd.replaceFirst(QStringLiteral("MODIFY"), QStringLiteral("ALTER COLUMN"), Qt::CaseInsensitive, Match::Word);
    // Positions are found in an upper-case copy so that ALTER TABLE and ALTER COLUMN match in any
    // case, while the names are read from the original text. The offsets 12 and 13 are the lengths
    // of "ALTER TABLE " and "ALTER COLUMN ".
    const SqlText upper(cmd.text().toUpper());
    out.table = firstWord(upper.indexOf(QStringLiteral("ALTER TABLE ")) < 0
                              ? QString()
                              : cmd.mid(upper.indexOf(QStringLiteral("ALTER TABLE ")) + 12));
    const qsizetype col = upper.indexOf(QStringLiteral("ALTER COLUMN "));
    out.column = col < 0 ? QString() : firstWord(cmd.mid(col + 13));
    const QVariantMap params{{QStringLiteral("TABELA"), out.table}, {QStringLiteral("COLUNA"), out.column}};

    // When the command has no NULL word, a column the catalogue reports as not nullable gets " not
    // null" before the first ";", so the change keeps it. A command without ";" stays unchanged.
    if (!cmd.contains(QStringLiteral("NULL"), Match::Word)) {
        const QList<CatalogueRow> rows = catalogue(ctx).rows(
            QStringLiteral("SELECT C.IS_NULLABLE FROM SYS.COLUMNS C INNER JOIN SYS.OBJECTS TB"
                           " ON TB.OBJECT_ID = C.OBJECT_ID WHERE TB.NAME = :TABELA AND C.NAME = :COLUNA"),
            params);
        const QVariant nullable = rows.isEmpty() ? QVariant() : rows.first().value(QStringLiteral("IS_NULLABLE"));
        if (!nullable.isNull() && !nullable.toBool())
            cmd.replaceFirst(QStringLiteral(";"), QStringLiteral(" not null;"), Qt::CaseInsensitive);
        return;
    }
    const QList<CatalogueRow> rows = catalogue(ctx).rows(
        QStringLiteral("SELECT T.NAME AS TYPENAME, C.MAX_LENGTH AS LENGTH, C.PRECISION AS PREC, C.SCALE"
                       " FROM SYS.COLUMNS C INNER JOIN SYS.TYPES T ON C.USER_TYPE_ID = T.USER_TYPE_ID"
                       " INNER JOIN SYS.OBJECTS TB ON TB.OBJECT_ID = C.OBJECT_ID"
                       " WHERE TB.NAME = :TABELA AND C.NAME = :COLUNA"),
        params);
    if (rows.isEmpty()) return;
    // SQL Server wants the type with every column change: the current one goes in when none is given.
    const QString spaced = QLatin1Char(' ') + out.column + QLatin1Char(' ');
    // The column is looked for between blanks from the ALTER COLUMN position, and the current type
    // goes in only when the next word is NULL or NOT. "ALTER TABLE T ALTER COLUMN C NOT NULL;"
    // with C as DECIMAL(10,2) becomes "ALTER TABLE T ALTER COLUMN C DECIMAL(10,2) NOT NULL;".
    const qsizetype at = cmd.indexOf(spaced, col, Qt::CaseInsensitive);
    if (at < 0) return;
    QString next = firstWord(cmd.mid(at + spaced.size())).toUpper();
    next.remove(QLatin1Char(';'));
    if (next != QLatin1String("NULL") && next != QLatin1String("NOT")) return;
    cmd.replaceAt(at, spaced.size(), spaced + sqlServerType(rows.first()) + QLatin1Char(' '));
}

} // namespace

// Oracle and any other number fall to the default branch and change nothing.
void modifyColumn(SqlText& cmd, DdlContext& ctx, DdlTranslation& out) {
    switch (ctx.BancoDados) {
    case kInterbase:
        modifyFirebird(cmd, out);
        break;
    case kDB2:
        modifyDB2(cmd);
        break;
    case kSQLServer:
        modifySQLServer(cmd, ctx, out);
        break;
    default:
        break;
    }
}

} // namespace updater
