#pragma once

#include <QString>
#include <array>
#include <optional>

#include "updater/database_kind.h"

namespace updater {

// What the script runner reads from one assembled command before translating and running it.
struct PreparedCommand {
    QString text;                           // after "#" substitution, upper-casing and tag removal; trimmed
    std::optional<QString> expectedVersion; // "VERSAOBANCO=": the database version the script expects
    std::optional<QString> testVersion;     // "VERSAO_ATUALIZACAO=" naming a test version (holds "T")
    std::optional<QString> expiryDate;      // "DATAVALIDADE=": the script's expiry date, as written
    std::array<bool, kKindCount> kinds{true, true, true, true}; // database kinds the command runs on
    bool showErrors = true;                                     // `MostraErro`: false for a command tagged "TRY"

    bool runsOn(int kind) const { return kind >= 0 && kind < kKindCount && kinds[kind]; }
    // Counted, translated and executed (on a kind it runs on): not empty and not a "//" comment.
    bool isExecutable() const { return !text.isEmpty() && !text.startsWith(QLatin1String("//")); }
};

// Reads the directives and tags of an assembled command and prepares its text:
// - "{PROCEDURE}" / "{EXEC_PROCEDURE}": every "#" becomes ";";
// - upper-casing, unless the command holds INSERT, DELETE, UPDATE or COMMENT or is a "{PROCEDURE}" body;
//   quoted literals keep their case;
// - "{DB2}", "{INTERBASE}", "{ORACLE}", "{SQLSERVER}": limit the kinds, first occurrence removed;
// - "TRY" standing as a word of its own outside literals: errors are not logged, the word is removed.
PreparedCommand PrepareCommand(const QString& assembled);

// Whether the database may run a script that expects `expected`: equal once every "T" is left out of
// both, or equal to the current version without its "X" marks.
bool VersionAccepted(const QString& expected, const QString& current);

// Oracle does not take the terminator: the first ";" outside literals goes.
QString RemoveOracleTerminator(const QString& command);

// How one translated command is run.
struct ExecutionStep {
    enum class Kind { Pause, Reconnect, Nothing, Procedure, StoredProcedure, Statement };
    Kind kind = Kind::Statement;
    QString sql; // the statement, the procedure body or the stored procedure's name
};
// "ESPERA;" pauses, "FECHA;" reconnects (also without the ";" that Oracle loses), version and expiry
// directives do nothing, "{PROCEDURE}" runs its body directly, "{EXEC_PROCEDURE}" calls the named procedure.
ExecutionStep ClassifyExecution(const QString& command);

// The statement that calls a stored procedure without arguments on the given kind; empty when the name is
// not a plain (optionally schema-qualified) identifier.
QString StoredProcedureCall(const QString& name, int kind);

} // namespace updater
