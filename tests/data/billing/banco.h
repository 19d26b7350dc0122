#pragma once

#include "tests/support/test_database.h"

// The one embedded Firebird database of this test program, with the schema, created at its first use. Every
// fixture empties the tables it writes before each test.
inline testsupport::TestDatabase& BancoDoPrograma() {
    static testsupport::TestDatabase banco;
    return banco;
}
