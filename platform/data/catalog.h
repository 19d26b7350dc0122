#pragma once

#include <QString>

namespace dal {

class TSQLConnection;

// A plain SQL identifier: a letter, then letters, digits, "_" or "$", at most 63 characters. Such a name can
// stand unquoted in a statement without changing what the statement does.
bool IsPlainIdentifier(const QString& name);

// Whether the database's catalogue knows a table or view of that name (a plain identifier, any letter case;
// false for any other name). The catalogue query fits the connection's database kind; a failure raises the
// database's error.
bool CatalogHasTable(TSQLConnection* connection, const QString& name);
// Whether the catalogue knows a column of that name in that table (plain identifiers, any letter case; false
// for any other name). The names are bound, never written into the statement; a failure raises the
// database's error.
bool CatalogHasColumn(TSQLConnection* connection, const QString& table, const QString& column);

} // namespace dal
