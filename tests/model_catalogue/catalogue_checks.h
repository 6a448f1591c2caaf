#pragma once

// Entities are built with designated initialisers naming only the fields a test
// cares about; the others are meant to stay absent.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "await_task.h"
#include "data/sqlite/database_provider.h"
#include "record_checks.h"
#include "storage_fixtures.h"
#include "test_environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace CatalogueChecks {

using ::PinnedClock;
using ::sampleWithEveryValue;
using TestDatabase::exec;
using TestDatabase::freshProvider;
using TestDatabase::query;

} // namespace CatalogueChecks
