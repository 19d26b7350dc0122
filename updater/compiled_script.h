#pragma once

#include <QStringList>
#include <array>

namespace updater {

// The update script compiled into the program: nine tables (`Script1` .. `Script9`) of eleven entries,
// read in table order, entries in index order. An entry may hold several lines separated by CR LF;
// an empty entry is skipped. Generated at build time from updater/script/atualizacao.sql.
using ScriptTable = std::array<const char8_t*, 11>;
using ScriptTables = std::array<ScriptTable, 9>;
const ScriptTables& CompiledScript();

// The script as lines: every non-empty entry, trimmed, split at its line breaks.
QStringList ScriptLines(const ScriptTables& tables = CompiledScript());

} // namespace updater
