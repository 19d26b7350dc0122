#include "platform/data/catalog.h"

#include <QRegularExpression>

#include "platform/data/sql_connection.h"

namespace dal {

bool IsPlainIdentifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return plain.match(name).hasMatch();
}

namespace {

// The catalogue's count of tables and views named :NOME (upper case), by database kind.
struct TCatalogQuery {
    TDatabaseKind Kind;
    const char* Text;
};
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
    if (!connection || !IsPlainIdentifier(name)) return false;
    for (const TCatalogQuery& q : kTableQueries)
        if (q.Kind == connection->DatabaseKind())
            return FirstValue(connection, QLatin1String(q.Text), {{"NOME", name.toUpper()}}).toInt() > 0;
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
