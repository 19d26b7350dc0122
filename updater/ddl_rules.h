#pragma once

#include "updater/ddl_translator.h"
#include "updater/sql_text.h"

namespace updater {

// The translation rules that parse names out of the command or look the catalogue up.

// "DROP CHECK_CONSTRAINT column table": drops the CHECK constraint of the table that mentions the column.
DdlTranslation dropCheckConstraint(const SqlText& cmd, DdlContext& ctx);
// SQL Server "DROP CHECK_DEFAULT column table": drops the column's default constraint.
DdlTranslation dropDefault(const SqlText& cmd, DdlContext& ctx);
// Firebird: a CHECK added on a column that accepts nulls lets nulls through, as Oracle does.
void nullableCheck(SqlText& cmd, DdlContext& ctx);
// DB2: constraint and index names shortened to 18 characters, CHECK names kept unique, reorganisation table.
void db2Names(SqlText& cmd, DdlContext& ctx, DdlTranslation& out);
// Oracle's "ALTER TABLE t MODIFY c ..." in the kind's own syntax.
void modifyColumn(SqlText& cmd, DdlContext& ctx, DdlTranslation& out);

} // namespace updater
