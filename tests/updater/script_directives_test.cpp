/*
 * Tests the script pipeline one stage at a time, without a database. AssembleCommands joins raw
 * script lines into commands that end at an unquoted semicolon. PrepareCommand strips and reads
 * the tags and directives of one command. VersionAccepted compares an expected database version
 * with the current one. ClassifyExecution and StoredProcedureCall decide how a prepared command is
 * sent. Most tests are tables of cases, and each failure message carries the input that produced
 * it.
 */
#include <gtest/gtest.h>

#include "updater/compiled_script.h"
#include "updater/script_assembly.h"
#include "updater/script_directives.h"

using namespace updater;

namespace {

// Reduces an assembled script to its command texts, dropping lastLine, so a whole result can be
// compared as one list.
QStringList texts(const AssembledScript& s) {
    QStringList out;
    for (const AssembledCommand& c : s.commands)
        out << c.text;
    return out;
}

// A semicolon inside quotes does not end a command, so "c = ';', e = ';'" runs on into "where d =
// 1;". A line holding only ';' and spaces becomes "//;". A comment line ending in ';' is a command
// of its own, and its apostrophe opens no literal.
TEST(ScriptAssembly, JoinsLinesUntilAnUnquotedSemicolon) {
    const AssembledScript s =
        AssembleCommands({"update GER_REVENDA", "set UTILIZA_VEP = 'S';", "update t set c = ';', e = ';'",
                          "where d = 1;", "  ;  ", "// it's a note;", "insert into t values ('a');"});
    EXPECT_EQ(texts(s),
              QStringList({"update GER_REVENDA set UTILIZA_VEP = 'S';", "update t set c = ';', e = ';' where d = 1;",
                           "//;", "// it's a note;", "insert into t values ('a');"}));
    // lastLine is the zero-based index of the input line that ends the command. The first command
    // ends at index 1; the second spans indices 2 and 3.
    ASSERT_EQ(s.commands.size(), 5u);
    EXPECT_EQ(s.commands[0].lastLine, 1);
    EXPECT_EQ(s.commands[1].lastLine, 3);
    EXPECT_TRUE(s.unterminated.isEmpty());
}

// Text after the last unquoted ';' goes to unterminated instead of commands. Here the ';' in 'x;
// sits inside an open quote, so the joined "update t set b = 'x;" is unfinished. Trailing blank
// lines leave unterminated empty.
TEST(ScriptAssembly, ALastCommandWithoutTerminatorIsReported) {
    EXPECT_EQ(AssembleCommands({"update t set a = 1;", "update t", "set b = 'x;"}).unterminated,
              "update t set b = 'x;");
    EXPECT_TRUE(AssembleCommands({"update t set a = 1;", "", "  "}).unterminated.isEmpty());
}

// The built-in ScriptLines assembles to exactly one command, and RemoveOracleTerminator drops only
// its final ';'.
TEST(ScriptAssembly, CompiledScriptHoldsTheRevendaUpdate) {
    const AssembledScript s = AssembleCommands(ScriptLines());
    EXPECT_EQ(texts(s), QStringList({"update GER_REVENDA set UTILIZA_VEP = 'S';"}));
    EXPECT_EQ(RemoveOracleTerminator(s.commands[0].text), "update GER_REVENDA set UTILIZA_VEP = 'S'");
}

// DDL such as create and alter is upper-cased outside literals, while insert, update and comment
// on keep their case. A TRY tag at either end is removed and turns showErrors off; a trailing TRY
// leaves its space behind. A {PROCEDURE} body keeps its case and has '#' turned into ';'. An
// {EXEC_PROCEDURE} name is upper-cased.
TEST(ScriptDirectives, CaseTagsAndTry) {
    struct Case {
        const char* input;
        const char* text;
        bool showErrors;
    };
    const Case cases[] = {
        {"create table t (a varchar2(10) default 'x');", "CREATE TABLE T (A VARCHAR2(10) DEFAULT 'x');", true},
        {"insert into t values ('a');", "insert into t values ('a');", true},
        {"comment on table t is 'Tabela';", "comment on table t is 'Tabela';", true},
        {"TRY alter table t add a integer;", "ALTER TABLE T ADD A INTEGER;", false},
        {"alter table t add a integer TRY;", "ALTER TABLE T ADD A INTEGER ;", false},
        // "TRY" inside a word or a literal is no tag
        {"alter table t add COUNTRY varchar(2);", "ALTER TABLE T ADD COUNTRY VARCHAR(2);", true},
        {"update t set a = 'TRY';", "update t set a = 'TRY';", true},
        {"{PROCEDURE}create procedure p as begin x = 'a'# end;", "{PROCEDURE}create procedure p as begin x = 'a'; end;",
         true},
        {"{EXEC_PROCEDURE}p_recalcula;", "{EXEC_PROCEDURE}P_RECALCULA;", true},
    };
    for (const Case& c : cases) {
        const PreparedCommand p = PrepareCommand(c.input);
        EXPECT_EQ(p.text.toStdString(), c.text) << c.input;
        EXPECT_EQ(p.showErrors, c.showErrors) << c.input;
    }
}

// kinds holds one flag per database kind, kKindCount in all. Per these arrays, {INTERBASE} keeps
// only index 0 and {DB2} only index 2. Two different kind tags clear every flag, so that command
// runs nowhere. Tags are stripped from the text.
TEST(ScriptDirectives, KindTagsLimitWhereACommandRuns) {
    struct Case {
        const char* input;
        std::array<bool, kKindCount> kinds;
    };
    const Case cases[] = {
        {"alter table t add a integer;", {true, true, true, true}},
        {"{DB2}FECHA;", {false, false, true, false}},
        {"{INTERBASE}alter table t add a integer;", {true, false, false, false}},
        {"{ORACLE}{SQLSERVER}alter table t add a integer;", {false, false, false, false}},
    };
    for (const Case& c : cases) {
        const PreparedCommand p = PrepareCommand(c.input);
        EXPECT_EQ(p.kinds, c.kinds) << c.input;
        EXPECT_FALSE(p.text.contains('{')) << c.input;
    }
    EXPECT_EQ(PrepareCommand("{DB2}FECHA;").text, "FECHA;");
}

// A commented VERSAOBANCO sets expectedVersion and is itself not executable. VERSAO_ATUALIZACAO
// with a T version sets testVersion; the commented form with a U version sets none. The mixed-case
// DataValidade is still read, and a bare ';' is not executable.
TEST(ScriptDirectives, VersionExpiryAndComments) {
    const PreparedCommand version = PrepareCommand("//VERSAOBANCO=3.03U01;");
    EXPECT_EQ(version.expectedVersion, "3.03U01");
    EXPECT_FALSE(version.isExecutable());

    const PreparedCommand test = PrepareCommand("VERSAO_ATUALIZACAO=3.04T02;");
    EXPECT_EQ(test.testVersion, "3.04T02");
    EXPECT_TRUE(test.isExecutable());
    EXPECT_FALSE(PrepareCommand("//VERSAO_ATUALIZACAO=3.04U02;").testVersion.has_value());

    EXPECT_EQ(PrepareCommand("//DataValidade=31/12/2016;").expiryDate, "31/12/2016");
    EXPECT_FALSE(PrepareCommand(";").isExecutable());
}

// A T in the expected version may be missing or doubled in the current one (3.0401, 3.04TT01). A U
// version accepts extra letters before the U (3.04XU01), but not another build number, a T in its
// place, or an empty current version.
TEST(ScriptDirectives, ExpectedVersionMatching) {
    struct Case {
        const char* expected;
        const char* current;
        bool accepted;
    };
    const Case cases[] = {
        {"3.04T01", "3.0401", true},   {"3.04T01", "3.04T01", true},  {"3.04T01", "3.04TT01", true},
        {"3.04U01", "3.04U01", true},  {"3.04U01", "3.04XU01", true}, {"3.04U01", "3.04U02", false},
        {"3.04T01", "3.04U01", false}, {"3.04U01", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionAccepted(c.expected, c.current), c.accepted) << c.expected << " / " << c.current;
}

// ESPERA is a Pause with or without ';', and FECHA is a Reconnect. Version and expiry directives
// do nothing. {PROCEDURE} gives the tag-free text with its ';', {EXEC_PROCEDURE} gives the trimmed
// name without ';', and anything else is a Statement.
TEST(ScriptDirectives, HowACommandIsExecuted) {
    using K = ExecutionStep::Kind;
    struct Case {
        const char* command;
        K kind;
        const char* sql;
    };
    const Case cases[] = {
        {"ESPERA;", K::Pause, ""},
        {"ESPERA", K::Pause, ""}, // Oracle has lost the terminator
        {"FECHA;", K::Reconnect, ""},
        {"VERSAOBANCO=3.01;", K::Nothing, ""},
        {"DATAVALIDADE=01/01/2030;", K::Nothing, ""},
        {"{PROCEDURE}CREATE TRIGGER X ...;", K::Procedure, "CREATE TRIGGER X ...;"},
        {"{EXEC_PROCEDURE} P_X;", K::StoredProcedure, "P_X"},
        {"UPDATE T SET A = 1;", K::Statement, "UPDATE T SET A = 1;"},
    };
    for (const Case& c : cases) {
        const ExecutionStep s = ClassifyExecution(c.command);
        EXPECT_EQ(s.kind, c.kind) << c.command;
        EXPECT_EQ(s.sql.toStdString(), c.sql) << c.command;
    }
    // The call is EXECUTE PROCEDURE for kInterbase and CALL name() for kDB2. A name followed by ';
    // ' and more SQL yields an empty call.
    EXPECT_EQ(StoredProcedureCall("P_X", kInterbase), "EXECUTE PROCEDURE P_X");
    EXPECT_EQ(StoredProcedureCall("ZUBO.P_X", kDB2), "CALL ZUBO.P_X()");
    EXPECT_EQ(StoredProcedureCall("P_X; DROP TABLE T", kInterbase), "");
}

// Only the trailing ';' is removed; the quoted ';' stays.
TEST(ScriptDirectives, OracleTerminatorLeavesQuotedSemicolons) {
    EXPECT_EQ(RemoveOracleTerminator("UPDATE T SET C = ';' WHERE D = 1;"), "UPDATE T SET C = ';' WHERE D = 1");
}

} // namespace
