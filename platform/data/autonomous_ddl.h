#pragma once

#include <QString>

namespace dal {

// Firebird checks a metadata change (a NOT NULL over stored nulls, a key over duplicates, ...) only when its
// transaction commits, and the Qt driver reports such a failed commit as success while leaving the
// transaction open, which then blocks every later change of the table. Run in an autonomous transaction of
// its own, the change is committed inside the statement: a refusal fails the statement itself and nothing
// stays open. DML and any other statement come back unchanged.
QString AutonomousDdl(const QString& sql);

} // namespace dal
