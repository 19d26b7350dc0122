#pragma once

// The SQL Server passes of the translator, in the order TraduzSQL runs them. Internal to the translator;
// each takes the whole statement and returns the rewritten one.

#include <QString>

namespace sqlserverpasses {

QString aggregateSpacing(const QString& sql);    // "sum (x)" -> "SUM(x)"
QString joinConditions(const QString& sql);      // "ON a = b WHERE" -> "ON (a = b) WHERE"
QString aggregateSubselects(const QString& sql); // "SUM((select ...))" -> joined derived tables
QString lineFeeds(const QString& sql);           // LF -> blank
QString concatenation(const QString& sql);       // "||" operands cast to varchar(1000)
QString renames(const QString& sql);             // types, functions and "||" -> "+"

// The six in that order, and the result trimmed.
QString all(QString sql);

} // namespace sqlserverpasses
