/*
 * Defines the fixture's static test database pointer, shared by all its tests.
 */
#include "tests/connection/fixture.h"

std::unique_ptr<testsupport::TestDatabase> ConexaoFixture::db_;
