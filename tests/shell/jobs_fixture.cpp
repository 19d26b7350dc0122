/*
 * Defines the suite-wide database pointer shared by every JobsFixture test.
 */
#include "tests/shell/jobs_fixture.h"

std::unique_ptr<testsupport::TestDatabase> JobsFixture::db_;
