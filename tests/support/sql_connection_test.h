#pragma once

#include <memory>

#include "platform/data/sql_connection.h"
#include "tests/support/suite_database.h"

namespace testsupport {

// A data-layer connection "SQLConnection" to the suite's database, open during each test.
class SqlConnectionTest : public SuiteDatabaseTest {
protected:
    void SetUp() override {
        conn = std::make_unique<dal::TSQLConnection>(nullptr, "SQLConnection");
        conn->DriverName = "Firebird";
        conn->Params << "Database=" + db_->path() << "User_Name=sysdba";
        conn->Open();
    }
    void TearDown() override { conn->Close(); }

    std::unique_ptr<dal::TSQLConnection> conn;
};

} // namespace testsupport
