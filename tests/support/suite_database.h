#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "tests/support/test_database.h"

namespace testsupport {

// A test whose suite shares one embedded Firebird database with the schema, created before the suite's
// first test and deleted after its last. A suite that needs another database hides SetUpTestSuite.
class SuiteDatabaseTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { db_ = std::make_unique<TestDatabase>(); }
    static void TearDownTestSuite() { db_.reset(); }

protected:
    static inline std::unique_ptr<TestDatabase> db_;
};

} // namespace testsupport
