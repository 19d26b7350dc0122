/*
 * Tests TraduzComandoDDL, which rewrites one Oracle-style DDL command for the database kind held
 * in a DdlContext. Plain text rules run as a parameterised table. Rules that look names up go
 * through CannedCatalogue, which records every query and answers by SQL fragment and parameters.
 * The context carries state across calls (the error flag, the DB2 rename count). The returned
 * DdlTranslation carries follow-up work such as a nullability statement or a table to reorganise.
 */
#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "tests/updater/canned_catalogue.h"
#include "updater/ddl_translator.h"
#include "updater/numeric_types.h"

using namespace updater;

namespace {

struct Case {
    int kind;
    const char* input;
    const char* output;
};

// gtest prints each parameter through this, so a failing case shows its kind and input.
void PrintTo(const Case& c, std::ostream* os) {
    *os << "kind " << c.kind << ": " << c.input;
}

// Builds a fresh context on each call, so counters and flags never carry over between
// translations; a null catalogue means no lookups are available.
DdlTranslation translate(int kind, const QString& input, CatalogueLookup* catalogue = nullptr,
                         bool brisarIndices = false) {
    DdlContext ctx;
    ctx.BancoDados = kind;
    ctx.bPvBrisarIndices = brisarIndices;
    ctx.catalogue = catalogue;
    return TraduzComandoDDL(input, ctx);
}

class TextRules : public testing::TestWithParam<Case> {};

TEST_P(TextRules, TranslatesForTheKind) {
    const Case& c = GetParam();
    // An empty canned catalogue answers every query with no rows, so these cases get no catalogue
    // data.
    CannedCatalogue empty;
    const DdlTranslation t = translate(c.kind, QString::fromUtf8(c.input), &empty);
    EXPECT_EQ(t.text.toStdString(), c.output);
    EXPECT_FALSE(t.skip);
}

// In the DB2 renames a name over 18 characters loses its underscores and keeps its last 18:
// FATMOVVEI_PENDENCIA_ICA_FK becomes FATMOVVEIPENDENCIAICAFK (23) and then VVEIPENDENCIAICAFK,
// while IDX_T_A_B_C_D_E_F_G_H_I shrinks to 13 and needs no cut. The Firebird and DB2 CREATE TABLE
// outputs lose their ";", and NOCYCLE/NOORDER leave their blanks behind.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextRules,
    testing::Values(
        // SQL Server dates, blobs, auto-numbers, index storage
        Case{kSQLServer, "ALTER TABLE T ADD D DATE;", "ALTER TABLE T ADD D DATETIME;"},
        Case{kSQLServer, "ALTER TABLE T ADD D DATE NOT NULL;", "ALTER TABLE T ADD D DATETIME NOT NULL;"},
        Case{kSQLServer, "CREATE TABLE T (D DATE, E TIMESTAMP, F BLOB, G CLOB, H DATE);",
             "CREATE TABLE T (D DATETIME, E DATETIME, F IMAGE, G VARCHAR(MAX), H DATETIME);"},
        Case{kSQLServer, "CREATE TABLE T (ID RAW(10), A VARCHAR2(10));",
             "CREATE TABLE T (ID NUMERIC(10) IDENTITY(1,1) , A VARCHAR(10));"},
        Case{kSQLServer, "CREATE INDEX I1 ON T (A);", "CREATE INDEX I1 ON T (A) ON BrisarIndices;"},
        Case{kSQLServer, "ALTER TABLE T ADD N NUMBER(5);", "ALTER TABLE T ADD N NUMERIC(5);"},
        Case{kSQLServer, "UPDATE T SET D = TO_DATE('01-JAN-2015','DD-MON-YYYY');", "UPDATE T SET D = '01-01-2015';"},
        // every TO_DATE of the command is converted, not only the first
        Case{kSQLServer,
             "UPDATE T SET D = TO_DATE('01-JAN-2015','DD-MON-YYYY'), E = TO_DATE('31-dec-2016','DD-MON-YYYY');",
             "UPDATE T SET D = '01-01-2015', E = '31-12-2016';"},
        // quoted values are data: neither type words nor ";" inside them are touched
        Case{kSQLServer, "INSERT INTO T VALUES ('A DATE ', 'RAW(1)', 'x;y');",
             "INSERT INTO T VALUES ('A DATE ', 'RAW(1)', 'x;y');"},
        // Oracle keeps its dialect, apart from TIMESTAMP and RAW
        Case{kOracle, "CREATE INDEX I1 ON T (A)", "CREATE INDEX I1 ON T (A)"},
        Case{kOracle, "ALTER TABLE T ADD (ID RAW(10), D TIMESTAMP)", "ALTER TABLE T ADD (ID NUMBER(10), D DATE)"},
        // Firebird types, column drops, NUMERIC narrowing
        Case{kInterbase, "ALTER TABLE T ADD A VARCHAR2(10);", "ALTER TABLE T ADD A VARCHAR(10);"},
        Case{kInterbase, "ALTER TABLE T ADD A NUMBER(3);", "ALTER TABLE T ADD A SMALLINT;"},
        Case{kInterbase, "ALTER TABLE T ADD A NUMERIC(3) NOT NULL;", "ALTER TABLE T ADD A SMALLINT NOT NULL;"},
        Case{kInterbase, "ALTER TABLE T ADD A NUMERIC(3) DEFAULT 0;", "ALTER TABLE T ADD A SMALLINT DEFAULT 0;"},
        Case{kInterbase, "ALTER TABLE T ADD A NUMERIC(10,2);", "ALTER TABLE T ADD A NUMERIC(10,2);"},
        Case{kInterbase, "ALTER TABLE T ADD A NUMERIC;", "ALTER TABLE T ADD A NUMERIC;"},
        Case{kInterbase, "ALTER TABLE T ADD OBS CLOB;", "ALTER TABLE T ADD OBS BLOB SUB_TYPE TEXT;"},
        Case{kInterbase, "ALTER TABLE T DROP COLUMN A;", "ALTER TABLE T DROP A;"},
        Case{kInterbase, "CREATE TABLE T (A NUMERIC(5), B NUMERIC(12,2), C NUMERIC(3));",
             "CREATE TABLE T (A NUMERIC(5), B NUMERIC(12,2), C SMALLINT)"},
        Case{kInterbase, "CREATE SEQUENCE S NOCYCLE NOORDER;", "CREATE SEQUENCE S    ;"},
        // type words inside names stay
        Case{kInterbase, "ALTER TABLE T MODIFY VALIDATE_X DATE;", "ALTER TABLE T ALTER VALIDATE_X TYPE DATE;"},
        Case{kInterbase, "ALTER TABLE T ADD NUMBER_X VARCHAR2(1);", "ALTER TABLE T ADD NUMBER_X VARCHAR(1);"},
        // DB2 types, names of 18 characters at most
        Case{kDB2, "CREATE TABLE T (A NUMERIC(5), B NUMERIC(12,2), C NUMERIC(15));",
             "CREATE TABLE T (A INTEGER, B DOUBLE, C NUMERIC(15))"},
        Case{kDB2, "CREATE TABLE T (A NUMERIC (4));", "CREATE TABLE T (A SMALLINT)"},
        Case{kDB2, "ALTER TABLE T ADD A NUMERIC(12,2) NOT NULL;", "ALTER TABLE T ADD A DOUBLE NOT NULL;"},
        Case{kDB2, "ALTER TABLE T ADD A NUMERIC(4,0);", "ALTER TABLE T ADD A SMALLINT;"},
        Case{kDB2, "ALTER TABLE T ADD A NUMERIC(7);", "ALTER TABLE T ADD A INTEGER;"},
        Case{kDB2, "ALTER TABLE T ADD A NUMERIC(10);", "ALTER TABLE T ADD A DOUBLE;"},
        Case{kDB2, "ALTER TABLE T ADD D DATE;", "ALTER TABLE T ADD D TIMESTAMP;"},
        Case{kDB2,
             "ALTER TABLE FAT_MOVIMENTO_VEICULO ADD CONSTRAINT FATMOVVEI_PENDENCIA_ICA_FK FOREIGN KEY (A) REFERENCES U "
             "(A);",
             "ALTER TABLE FAT_MOVIMENTO_VEICULO ADD CONSTRAINT VVEIPENDENCIAICAFK FOREIGN KEY (A) REFERENCES U (A);"},
        Case{kDB2, "ALTER TABLE T DROP CONSTRAINT FATMOVVEI_PENDENCIA_ICA_CK;",
             "ALTER TABLE T DROP CONSTRAINT VVEIPENDENCIAICACK;"},
        Case{kDB2, "ALTER TABLE T ADD CONSTRAINT PK_FAT_MOVIMENTO_VEICULO PRIMARY KEY (A);",
             "ALTER TABLE T ADD CONSTRAINT ATMOVIMENTOVEICULO PRIMARY KEY (A);"},
        Case{kDB2, "ALTER TABLE T ADD CONSTRAINT UK_FAT_MOVIMENTO_VEICULO UNIQUE (A);",
             "ALTER TABLE T ADD CONSTRAINT ATMOVIMENTOVEICULO UNIQUE (A);"},
        Case{kDB2, "CREATE INDEX IDX_T_A_B_C_D_E_F_G_H_I ON T (A);", "CREATE INDEX IDXTABCDEFGHI ON T (A);"},
        // the name is replaced where it stands, even when the table name holds it
        Case{kDB2, "ALTER TABLE X_FAT_MOVIMENTO_VEICULO_1 ADD CONSTRAINT FAT_MOVIMENTO_VEICULO PRIMARY KEY (A);",
             "ALTER TABLE X_FAT_MOVIMENTO_VEICULO_1 ADD CONSTRAINT ATMOVIMENTOVEICULO PRIMARY KEY (A);"},
        Case{kDB2, "ALTER TABLE T MODIFY A VARCHAR(20);", "ALTER TABLE T ALTER COLUMN A SET DATA TYPE VARCHAR(20);"},
        Case{kDB2, "ALTER TABLE T MODIFY A NOT NULL;", "ALTER TABLE T ALTER COLUMN A SET NOT NULL;"},
        Case{kDB2, "ALTER TABLE T MODIFY A NULL;", "ALTER TABLE T ALTER COLUMN A DROP NOT NULL;"}));

TEST(DdlTranslation, OracleIndexGoesToTheIndexTablespaceOnlyWhenItExists) {
    // With bPvBrisarIndices set the index gains a TABLESPACE clause; unset, the command passes
    // unchanged.
    EXPECT_EQ(translate(kOracle, "CREATE INDEX I1 ON T (A)", nullptr, true).text,
              "CREATE INDEX I1 ON T (A) TABLESPACE BRISARINDICES");
    EXPECT_EQ(translate(kOracle, "CREATE INDEX I1 ON T (A)", nullptr, false).text, "CREATE INDEX I1 ON T (A)");
}

TEST(DdlTranslation, SqlServerSequenceErrorsAreNotLogged) {
    // After a sequence command MostraErro ends true for every kind but SQL Server.
    for (int kind : {kInterbase, kDB2, kSQLServer}) {
        DdlContext ctx;
        ctx.BancoDados = kind;
        TraduzComandoDDL("CREATE SEQUENCE S NOCYCLE;", ctx);
        EXPECT_EQ(ctx.MostraErro, kind != kSQLServer) << kind;
    }
}

TEST(DdlTranslation, FirebirdColumnChangesAskForTheNullabilityStatement) {
    // A change of nullability alone has no text to run, so it is skipped and carried as
    // nullRequest/nullable for NullabilityStatement.
    const DdlTranslation pure = translate(kInterbase, "ALTER TABLE T MODIFY X NULL;");
    EXPECT_TRUE(pure.skip);
    EXPECT_TRUE(pure.nullRequest);
    EXPECT_TRUE(pure.nullable);
    EXPECT_EQ(NullabilityStatement(pure), "ALTER TABLE T ALTER X DROP NOT NULL");

    // With a type, the type change runs as text, with NOT NULL removed and a blank left before
    // ";", and the nullability follows as a second statement.
    const DdlTranslation typed = translate(kInterbase, "ALTER TABLE T MODIFY X VARCHAR(20) NOT NULL;");
    EXPECT_EQ(typed.text, "ALTER TABLE T ALTER X TYPE VARCHAR(20) ;");
    EXPECT_FALSE(typed.skip);
    EXPECT_TRUE(typed.nullRequest);
    EXPECT_FALSE(typed.nullable);
    EXPECT_EQ(NullabilityStatement(typed), "ALTER TABLE T ALTER X SET NOT NULL");

    // The bracketed form still yields the column and table names.
    const DdlTranslation bracketed = translate(kInterbase, "ALTER TABLE T MODIFY (X NOT NULL);");
    EXPECT_EQ(bracketed.column, "X");
    EXPECT_EQ(bracketed.table, "T");

    // Without NULL or NOT NULL, no second statement is requested.
    EXPECT_FALSE(translate(kInterbase, "ALTER TABLE T MODIFY X VARCHAR(20);").nullRequest);
}

TEST(DdlTranslation, Db2ColumnChangesNameTheTableToReorganise) {
    // Column additions and changes name the table for a REORG; constraint commands do not.
    EXPECT_EQ(translate(kDB2, "ALTER TABLE T ADD X VARCHAR(10);").reorgTable, "T");
    EXPECT_EQ(translate(kDB2, "ALTER TABLE T MODIFY X VARCHAR(10);").reorgTable, "T");
    EXPECT_EQ(translate(kDB2, "ALTER TABLE T ADD CONSTRAINT C1 FOREIGN KEY (A) REFERENCES U (A);").reorgTable, "");
    // The schema qualifies the table inside the ADMIN_CMD call.
    EXPECT_EQ(ReorgStatement("Zubo", "T"), "CALL ADMIN_CMD('REORG TABLE Zubo.T ALLOW READ ACCESS')");
}

TEST(DdlTranslation, Db2RenamesCountTowardsReconnection) {
    DdlContext ctx;
    ctx.BancoDados = kDB2;
    // The index and the primary key count, the plain column addition does not, so the shared
    // context ends at 2.
    TraduzComandoDDL("CREATE INDEX I1 ON T (A);", ctx);
    TraduzComandoDDL("ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (A);", ctx);
    TraduzComandoDDL("ALTER TABLE T ADD X INTEGER;", ctx);
    EXPECT_EQ(ctx.ContaIndicesDB2, 2);
}

// Second case: CK_12345_6789012345678 (22 characters) loses its underscores, keeps its last 18,
// 123456789012345678, and its leading digit is replaced by A.
TEST(DdlTranslation, Db2CheckNamesAreShortenedAndMadeUnique) {
    CannedCatalogue cat;
    // Each taken name becomes an answer to a SYSIBM.SYSCHECKS query on table T with that name, so
    // the lookup finds it.
    const auto taken = [&](const char* name) {
        cat.answers.push_back({"SYSIBM.SYSCHECKS", {{"TABELA", "T"}, {"NOME", name}}, {{{"CONSTRAINT_NAME", name}}}});
    };
    taken("VVEIPENDENCIAICACK");
    taken("VVEIPENDENCIAIC1");
    DdlContext ctx;
    ctx.BancoDados = kDB2;
    ctx.catalogue = &cat;
    // The shortened name and the first numbered candidate are taken, so the third query finds
    // VVEIPENDENCIAIC2 free.
    EXPECT_EQ(
        TraduzComandoDDL("ALTER TABLE T ADD CONSTRAINT FATMOVVEI_PENDENCIA_ICA_CK CHECK (A IN ('S','N'));", ctx).text,
        "ALTER TABLE T ADD CONSTRAINT VVEIPENDENCIAIC2 CHECK (A IN ('S','N'));");
    EXPECT_EQ(cat.queries.size(), 3);
    // One query per candidate gives three queries; the whole rename counts once.
    EXPECT_EQ(ctx.ContaIndicesDB2, 1);

    // a shortened name that starts with a digit starts with "A"
    EXPECT_EQ(TraduzComandoDDL("ALTER TABLE T ADD CONSTRAINT CK_12345_6789012345678 CHECK (A > 0);", ctx).text,
              "ALTER TABLE T ADD CONSTRAINT A23456789012345678 CHECK (A > 0);");
}

TEST(DdlTranslation, DropCheckConstraintLooksTheNameUp) {
    struct Expect {
        int kind;
        const char* sqlPart;
        const char* output;
    };
    // Each kind looks the check name up in its own catalogue table; DB2 drops it with DROP CHECK,
    // the others with DROP CONSTRAINT.
    for (const Expect& e : {Expect{kOracle, "USER_CONS_COLUMNS", "ALTER TABLE FAT_X DROP CONSTRAINT CK_SIT"},
                            Expect{kDB2, "SYSIBM.SYSCHECKS", "ALTER TABLE FAT_X DROP CHECK CK_SIT"},
                            Expect{kSQLServer, "SYSCOMMENTS", "ALTER TABLE FAT_X DROP CONSTRAINT CK_SIT"}}) {
        CannedCatalogue cat;
        cat.answers.push_back({e.sqlPart, {{"TABELA", "FAT_X"}}, {{{"CONSTRAINT_NAME", "CK_SIT"}}}});
        const DdlTranslation t = translate(e.kind, "DROP CHECK_CONSTRAINT SITUACAO FAT_X;", &cat);
        EXPECT_EQ(t.text, e.output) << e.kind;
        EXPECT_FALSE(t.skip);
        ASSERT_EQ(cat.queryParams.size(), 1);
        const QVariantMap p = cat.queryParams.first();
        // Depending on the kind, the column reaches the query either as COLUNA or inside a PADRAO
        // pattern.
        EXPECT_TRUE(p.value("COLUNA") == "SITUACAO" || p.value("PADRAO").toString().contains("SITUACAO")) << e.kind;

        CannedCatalogue none;
        // With no matching row, the command is skipped and produces no text.
        const DdlTranslation missing = translate(e.kind, "DROP CHECK_CONSTRAINT SITUACAO FAT_X;", &none);
        EXPECT_TRUE(missing.skip);
        EXPECT_TRUE(missing.text.isEmpty());
    }
}

TEST(DdlTranslation, SqlServerDropDefaultAndColumnChangesUseTheCatalogue) {
    CannedCatalogue cat;
    // The canned answers give a default constraint DF_T_A for T.A, the nullability of A and B, and
    // type rows for C to G.
    cat.answers.push_back({"XTYPE = 'D'", {{"TABELA", "T"}, {"COLUNA", "A"}}, {{{"CONSTRAINT_NAME", "DF_T_A"}}}});
    cat.answers.push_back({"IS_NULLABLE", {{"COLUNA", "A"}}, {{{"IS_NULLABLE", false}}}});
    cat.answers.push_back({"IS_NULLABLE", {{"COLUNA", "B"}}, {{{"IS_NULLABLE", true}}}});
    const auto type = [&](const char* column, const char* name, int length, int prec = 0, int scale = 0) {
        cat.answers.push_back({"TYPENAME",
                               {{"COLUNA", column}},
                               {{{"TYPENAME", name}, {"LENGTH", length}, {"PREC", prec}, {"SCALE", scale}}}});
    };
    type("C", "varchar", 10);
    type("D", "numeric", 9, 12, 2);
    type("E", "varchar", -1);
    type("F", "int", 4);
    type("G", "nvarchar", 40);

    EXPECT_EQ(translate(kSQLServer, "DROP CHECK_DEFAULT A T;", &cat).text, "ALTER TABLE T DROP CONSTRAINT DF_T_A");
    // A column with no default row is skipped.
    EXPECT_TRUE(translate(kSQLServer, "DROP CHECK_DEFAULT Z T;", &cat).skip);

    // When the script names a type, nullability comes from the catalogue: A, not nullable, gets a
    // lower-case "not null", and B, nullable, gets nothing. When it names only NULL or NOT NULL,
    // the type comes from the catalogue: LENGTH -1 gives MAX, int takes no length, and nvarchar
    // with length 40 becomes NVARCHAR(20), half the stored length.
    const Case cases[] = {
        {kSQLServer, "ALTER TABLE T MODIFY A VARCHAR(20);", "ALTER TABLE T ALTER COLUMN A VARCHAR(20) not null;"},
        {kSQLServer, "ALTER TABLE T MODIFY B VARCHAR(20);", "ALTER TABLE T ALTER COLUMN B VARCHAR(20);"},
        {kSQLServer, "ALTER TABLE T MODIFY C NULL;", "ALTER TABLE T ALTER COLUMN C VARCHAR(10) NULL;"},
        {kSQLServer, "ALTER TABLE T MODIFY D NOT NULL;", "ALTER TABLE T ALTER COLUMN D NUMERIC(12,2) NOT NULL;"},
        {kSQLServer, "ALTER TABLE T MODIFY E NULL;", "ALTER TABLE T ALTER COLUMN E VARCHAR(MAX) NULL;"},
        {kSQLServer, "ALTER TABLE T MODIFY F NULL;", "ALTER TABLE T ALTER COLUMN F int NULL;"},
        {kSQLServer, "ALTER TABLE T MODIFY G NULL;", "ALTER TABLE T ALTER COLUMN G NVARCHAR(20) NULL;"},
        // a type given by the script is kept as it is
        {kSQLServer, "ALTER TABLE T MODIFY C VARCHAR(30) NOT NULL;",
         "ALTER TABLE T ALTER COLUMN C VARCHAR(30) NOT NULL;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translate(c.kind, c.input, &cat).text.toStdString(), c.output) << c.input;
}

TEST(DdlTranslation, PrecisionThatIsNotANumberIsAnError) {
    // An empty or non-numeric precision raises rtl::EConvertError instead of being passed through.
    EXPECT_THROW(translate(kDB2, "ALTER TABLE T ADD A NUMERIC(,2);"), rtl::EConvertError);
    EXPECT_THROW(translate(kInterbase, "CREATE TABLE T (A NUMERIC(X));"), rtl::EConvertError);
    // "," without a scale leaves the type alone
    EXPECT_EQ(translate(kDB2, "ALTER TABLE T ADD A NUMERIC(5,);").text, "ALTER TABLE T ADD A NUMERIC(5,);");
}

TEST(DdlTranslation, CatalogueErrorsPropagate) {
    struct Failing : updater::CatalogueLookup {
        QList<updater::CatalogueRow> rows(const QString&, const QVariantMap&) override {
            throw rtl::EDatabaseError("lost connection");
        }
    } failing;
    // The lookup's exception reaches the caller; it is not treated as an empty answer.
    EXPECT_THROW(translate(kOracle, "DROP CHECK_CONSTRAINT A T;", &failing), rtl::EDatabaseError);
}

TEST(Db2Names, ShortenedToEighteenCharacters) {
    // Names of 18 characters or fewer keep their underscores; longer ones lose them and keep their
    // last 18.
    EXPECT_EQ(ShortenDB2Name("FATMOVVEI_PENDENCIA_ICA_CK"), "VVEIPENDENCIAICACK");
    EXPECT_EQ(ShortenDB2Name("SHORT_NAME"), "SHORT_NAME");
    EXPECT_EQ(ShortenDB2Name("EXACTLY_18_CHARS_X"), "EXACTLY_18_CHARS_X");
}

} // namespace
