/*
 * Decides which names are plain SQL identifiers and asks the database's own catalogue about tables
 * and columns, choosing the catalogue query by the connection's database kind and binding the
 * upper-cased names through FirstValue. TSQLConnection::ColumnRanges also reads the Firebird
 * catalogue, turning each numeric column's stored type, scale, precision and null flag into a
 * TValueRange. It keeps the result per upper-cased table name in columnRanges_, so a table's
 * catalogue is read once per connection.
 */
#include "platform/data/catalog.h"

#include <QRegularExpression>

#include "platform/data/sql_connection.h"

namespace dal {

bool IsPlainIdentifier(const QString& name) {
    // The character classes are ASCII only and the first one allows letters alone, so "_X", "1A",
    // "MY TABLE" and names with accented letters all fail, while "A$1" passes.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return plain.match(name).hasMatch();
}

namespace {

// The catalogue's count of tables and views named :NOME (upper case), by database kind.
struct TCatalogQuery {
    TDatabaseKind Kind;
    const char* Text;
};
// One row per database kind; the lookups take the first row whose kind matches the connection's.
constexpr TCatalogQuery kTableQueries[] = {
    {dkFirebird, "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :NOME"},
    {dkOracle, "select count(*) from ALL_OBJECTS where OBJECT_TYPE in ('TABLE', 'VIEW') and OBJECT_NAME = :NOME"},
    {dkSQLServer, "select count(*) from INFORMATION_SCHEMA.TABLES where TABLE_NAME = :NOME"},
    {dkDB2, "select count(*) from SYSCAT.TABLES where TABNAME = :NOME"},
};

// The catalogue's count of columns :COLUNA of the table :NOME (both upper case), by database kind.
constexpr TCatalogQuery kColumnQueries[] = {
    {dkFirebird,
     "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :NOME and RDB$FIELD_NAME = :COLUNA"},
    {dkOracle, "select count(*) from ALL_TAB_COLUMNS where TABLE_NAME = :NOME and COLUMN_NAME = :COLUNA"},
    {dkSQLServer, "select count(*) from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = :NOME and COLUMN_NAME = :COLUNA"},
    {dkDB2, "select count(*) from SYSCAT.COLUMNS where TABNAME = :NOME and COLNAME = :COLUNA"},
};

} // namespace

bool CatalogHasTable(TSQLConnection* connection, const QString& name) {
    // A null connection or a name that is not plain gives false before any statement runs.
    if (!connection || !IsPlainIdentifier(name)) return false;
    for (const TCatalogQuery& q : kTableQueries)
        if (q.Kind == connection->DatabaseKind())
            return FirstValue(connection, QLatin1String(q.Text), {{"NOME", name.toUpper()}}).toInt() > 0;
    // A database kind with no row in the table gives false rather than an error.
    return false;
}

bool CatalogHasColumn(TSQLConnection* connection, const QString& table, const QString& column) {
    if (!connection || !IsPlainIdentifier(table) || !IsPlainIdentifier(column)) return false;
    for (const TCatalogQuery& q : kColumnQueries)
        if (q.Kind == connection->DatabaseKind())
            return FirstValue(connection, QLatin1String(q.Text),
                              {{"NOME", table.toUpper()}, {"COLUNA", column.toUpper()}})
                       .toInt() > 0;
    return false;
}

} // namespace dal

namespace dal {

namespace {

// The range of a column from its catalogue type (RDB$FIELD_TYPE), scale (negative), declared digits and whether
// it takes a null.
TValueRange CatalogRange(int type, int scale, int precision, bool nullable) {
    // The catalogue keeps decimals as a negative scale: a scale of -2 gives 2 decimals, and a
    // scale of zero or above gives none.
    const int decimals = scale < 0 ? -scale : 0;
    switch (type) {
    case 7:
        return TValueRange::Exact(2, decimals, precision, nullable);
    case 8:
        return TValueRange::Exact(4, decimals, precision, nullable);
    case 16:
        return TValueRange::Exact(8, decimals, precision, nullable);
    case 10:
        return TValueRange::Float(4, nullable);
    case 11:
    case 27:
        return TValueRange::Float(8, nullable);
    default:
        // Every other type gets the default range, and ColumnRanges then leaves that column out of
        // the hash.
        return {};
    }
}

} // namespace

const QHash<QString, TValueRange>& TSQLConnection::ColumnRanges(const QString& table) {
    static const QHash<QString, TValueRange> none;
    // These cases return a shared empty hash that is never cached, so no catalogue query runs for
    // them.
    if (recording_ || DatabaseKind() != dkFirebird || !IsPlainIdentifier(table)) return none;
    const QString key = table.toUpper();
    const auto known = columnRanges_.constFind(key);
    // The key is upper case, so "pedido" and "PEDIDO" share one cached entry.
    if (known != columnRanges_.constEnd()) return *known;
    QHash<QString, TValueRange> ranges;
    const TQueryResult r =
        Query(QStringLiteral("select RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, "
                             "coalesce(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
                             "from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                             "where RF.RDB$RELATION_NAME = :NOME"),
              NamedParams({{"NOME", key}}));
    // The fifth column is the coalesced null flag, so a column takes nulls only when that flag is
    // 0.
    for (const TStoredRow& row : r.Rows.Rows) {
        const TValueRange range = CatalogRange(row.Values.value(1).toInt(), row.Values.value(2).toInt(),
                                               row.Values.value(3).toInt(), row.Values.value(4).toInt() == 0);
        // Only columns whose range kind is not vrAny are kept, under names trimmed of the
        // catalogue's padding.
        if (range.Kind != TValueRange::vrAny) ranges.insert(row.Values.value(0).toString().trimmed(), range);
    }
    return *columnRanges_.insert(key, ranges);
}

} // namespace dal
