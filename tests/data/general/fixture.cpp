/*
 * Defines GeralFixture's static test database, shared across the fixture's tests.
 */
#include "tests/data/general/fixture.h"

std::unique_ptr<testsupport::TestDatabase> GeralFixture::db_;
