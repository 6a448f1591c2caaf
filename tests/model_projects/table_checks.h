#pragma once

// Shared helpers of the project-tree tests.
#include "data/sqlite/database_provider.h"
#include "record_checks.h"
#include "storage_fixtures.h"
#include "test_environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace TableChecks {

using TestDatabase::freshProvider;

} // namespace TableChecks
