#pragma once

// Entities are built with designated initialisers naming only the fields a test
// cares about; the others are meant to stay absent.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "await_task.h"
#include "data/models/record_description.h"
#include "record_checks.h"
#include "data/sqlite/database_provider.h"
#include "test_environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace CatalogueChecks {

using ::sampleWithEveryValue;

// Pins DateTimeValue::now() for the life of the object.
class PinnedClock {
public:
    explicit PinnedClock(qint64 micros = 1710000000000000) : m_micros(micros)
    {
        DateTimeValue::setClockForTests([micros] { return micros; });
    }
    ~PinnedClock() { DateTimeValue::setClockForTests({}); }
    DateTimeValue now() const { return DateTimeValue{m_micros, false}; }

private:
    qint64 m_micros;
};

// A provider over a fresh documents folder, seeded from the installed seed database.
inline std::unique_ptr<DatabaseProvider> freshProvider()
{
    return std::make_unique<DatabaseProvider>(
        DatabasePaths{TestEnvironment::freshFolder(), QStringLiteral(TARVIK_SEED_DB_PATH), QString()});
}

// Runs statements on the provider's database.
inline void exec(DatabaseProvider& provider, const QString& sql, const QVariantList& args = {})
{
    auto db = TestAwait::await(provider.database());
    TestAwait::await(db->run([sql, args](Connection& c) { c.execute(sql, args); }));
}

inline SqlRows query(DatabaseProvider& provider, const QString& sql, const QVariantList& args = {})
{
    auto db = TestAwait::await(provider.database());
    return TestAwait::await(db->run([sql, args](Connection& c) { return c.query(sql, args); }));
}

} // namespace CatalogueChecks
