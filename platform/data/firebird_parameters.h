#pragma once

#include <QList>

#include "platform/data/value_range.h"

class QSqlQuery;

namespace dal {

// What each "?" of a statement prepared on Firebird can hold, as the engine describes its parameters (storage
// and scale: the engine does not tell a parameter's declared digits). Empty for a query that is no prepared
// Firebird statement.
QList<TValueRange> FirebirdParameterRanges(const QSqlQuery& q);

} // namespace dal
