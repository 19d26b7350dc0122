#pragma once

#include <QList>

#include "platform/data/value_range.h"

class QSqlQuery;
class QSqlRecord;

namespace dal {

// What each "?" of a statement prepared on Firebird can hold, as the engine describes its parameters (storage
// and scale: the engine does not tell a parameter's declared digits). Empty for a query that is no prepared
// Firebird statement.
QList<TValueRange> FirebirdParameterRanges(const QSqlQuery& q);

// The columns of a query run on Firebird as the engine describes them (name, type, byte length, scale as the
// precision), read from the statement itself: the driver's own record() runs a catalogue query for every scaled
// column to learn its declared digits, which nothing here uses. Empty when the query is no Firebird statement.
bool FirebirdColumns(const QSqlQuery& q, QSqlRecord& record);

} // namespace dal
