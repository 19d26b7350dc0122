#pragma once

#include <QString>

#include "updater/sql_text.h"

namespace updater {

// NUMERIC(p[,s]) of the Oracle scripts mapped to the integer and floating types of DB2 and Firebird.
// A precision or scale that is not a whole number raises rtl::EConvertError.

// CREATE TABLE: every NUMERIC column of the text. The closing ";" is left out.
QString ConverteNumericDB2(const QString& text);
QString ConverteNumericFirebird(const QString& text);

// Single-column change (ALTER TABLE ... ADD / MODIFY): the first NUMERIC of the command, with the group that
// follows it, becomes the kind's type; a NUMERIC without a group is left as it is.
void ConvertSingleNumeric(SqlText& command, int kind);

// DB2 object names hold at most 18 characters: a longer name loses its "_", then its first characters.
QString ShortenDB2Name(const QString& name);

} // namespace updater
