/*
 * Runs the translator's Firebird rules on a live database. SetUp creates FAT_X with one check
 * constraint, one nullable column and one NOT NULL column, and gives the translator a catalogue
 * over the open connection. Each test compares the translated text and then executes it.
 */
#include <gtest/gtest.h>

#include "platform/data/sql_connection.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/test_database.h"
#include "updater/connection_catalogue.h"
#include "updater/ddl_translator.h"

using namespace updater;

namespace {

// The Firebird rules that read the catalogue, run against a real database.
class FirebirdCatalogueTest : public testing::Test {
protected:
    void SetUp() override {
        db_.isql("CREATE TABLE FAT_X (ID INTEGER NOT NULL, SITUACAO VARCHAR(1), ATIVO VARCHAR(1) NOT NULL);\n"
                 "ALTER TABLE FAT_X ADD CONSTRAINT CK_FAT_X_SIT CHECK (SITUACAO IN ('A','B'));\n"
                 "INSERT INTO FAT_X VALUES (1, NULL, 'S');\n"
                 "COMMIT;\n");
        conn_.DriverName = QStringLiteral("Firebird");
        conn_.Params = {QStringLiteral("Database=") + db_.path()};
        conn_.Open();
        // The catalogue keeps a pointer to conn_, so it is built only after Open; ctx_ then sends
        // every catalogue question of TraduzComandoDDL to this database.
        catalogue_ = std::make_unique<ConnectionCatalogue>(&conn_);
        ctx_.BancoDados = kInterbase;
        ctx_.catalogue = catalogue_.get();
    }
    // Only rtl::Exception is caught; its message is kept in lastError_ so a failing EXPECT can
    // print why the database refused the statement.
    bool exec(const QString& sql) {
        try {
            conn_.ExecuteDirect(sql);
            return true;
        } catch (const rtl::Exception& e) {
            lastError_ = e.Message;
            return false;
        }
    }

    // Members are destroyed in reverse order, so ctx_ and the catalogue go before the connection,
    // and the connection before the database.
    testsupport::TestDatabase db_{testsupport::TestDatabase::Content::Empty};
    dal::TSQLConnection conn_;
    std::unique_ptr<ConnectionCatalogue> catalogue_;
    DdlContext ctx_;
    QString lastError_;
};

TEST_F(FirebirdCatalogueTest, DropCheckConstraintFindsTheConstraintOfTheColumn) {
    const DdlTranslation t = TraduzComandoDDL("DROP CHECK_CONSTRAINT SITUACAO FAT_X;", ctx_);
    ASSERT_FALSE(t.skip);
    EXPECT_EQ(t.text, "ALTER TABLE FAT_X DROP CONSTRAINT CK_FAT_X_SIT");
    EXPECT_TRUE(exec(t.text)) << lastError_.toStdString();
    EXPECT_TRUE(exec("UPDATE FAT_X SET SITUACAO = 'Z'")); // the constraint is gone

    // After the drop the catalogue finds nothing for SITUACAO, and ATIVO never had a check, so
    // both translations are skipped rather than failing.
    EXPECT_TRUE(TraduzComandoDDL("DROP CHECK_CONSTRAINT SITUACAO FAT_X;", ctx_).skip);
    EXPECT_TRUE(TraduzComandoDDL("DROP CHECK_CONSTRAINT ATIVO FAT_X;", ctx_).skip);
}

TEST_F(FirebirdCatalogueTest, CheckOnANullableColumnLetsNullsThrough) {
    const DdlTranslation nullable =
        TraduzComandoDDL("ALTER TABLE FAT_X ADD CONSTRAINT CK_SIT2 CHECK (SITUACAO IN ('A','B'));", ctx_);
    // SITUACAO is nullable, so the condition gains an IS NULL OR prefix, double spaces included;
    // ATIVO is NOT NULL and keeps its check unchanged.
    EXPECT_EQ(nullable.text,
              "ALTER TABLE FAT_X ADD CONSTRAINT CK_SIT2 CHECK (SITUACAO  IS NULL OR SITUACAO  IN ('A','B'));");
    EXPECT_TRUE(exec(nullable.text)) << lastError_.toStdString();

    const DdlTranslation notNull =
        TraduzComandoDDL("ALTER TABLE FAT_X ADD CONSTRAINT CK_ATIVO CHECK (ATIVO IN ('S','N'));", ctx_);
    EXPECT_EQ(notNull.text, "ALTER TABLE FAT_X ADD CONSTRAINT CK_ATIVO CHECK (ATIVO IN ('S','N'));");
}

TEST_F(FirebirdCatalogueTest, NullabilityStatementRunsOnFirebird3) {
    const DdlTranslation allow = TraduzComandoDDL("ALTER TABLE FAT_X MODIFY ATIVO NULL;", ctx_);
    // A nullability change is reported as skipped; the statement that actually runs comes from
    // NullabilityStatement.
    ASSERT_TRUE(allow.skip);
    ASSERT_TRUE(exec(NullabilityStatement(allow))) << lastError_.toStdString();
    EXPECT_TRUE(exec("INSERT INTO FAT_X VALUES (2, NULL, NULL)"));

    const DdlTranslation forbid = TraduzComandoDDL("ALTER TABLE FAT_X MODIFY SITUACAO NOT NULL;", ctx_);
    // Rows 1 and 2 both hold a null SITUACAO; deleting them first leaves no existing null in the
    // column that becomes NOT NULL.
    EXPECT_TRUE(exec("DELETE FROM FAT_X WHERE SITUACAO IS NULL"));
    EXPECT_TRUE(exec(NullabilityStatement(forbid))) << lastError_.toStdString();
    EXPECT_FALSE(exec("INSERT INTO FAT_X VALUES (3, NULL, 'S')"));
}

} // namespace
