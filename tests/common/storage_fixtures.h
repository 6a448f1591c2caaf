#pragma once

// Shared pieces of the storage and model tests: a pinned clock, the uuid form, and
// a database provider over a fresh documents folder with statements to run on it.

#include "await_task.h"
#include "data/sqlite/database_provider.h"
#include "ground/date_time_value.h"
#include "test_environment.h"

#include <QRegularExpression>

#include <memory>
#include <optional>

// Pins DateTimeValue::now() for the life of the object, so a failing assertion in
// between never leaves the clock pinned for the next test.
class PinnedClock {
public:
    explicit PinnedClock(qint64 micros = 1710000000000000)
        : m_micros(micros)
    {
        DateTimeValue::setClockForTests([micros] { return micros; });
    }
    ~PinnedClock() { DateTimeValue::setClockForTests({}); }
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;
    DateTimeValue now() const { return DateTimeValue {m_micros, false}; }

private:
    qint64 m_micros;
};

// A random (version 4) uuid in its 36-character lower-case form.
inline bool isUuidV4(const std::optional<QString>& uuid)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return uuid && form.match(*uuid).hasMatch();
}

namespace TestDatabase {

// A provider over a fresh documents folder, seeded from the built seed database.
inline std::unique_ptr<DatabaseProvider> freshProvider()
{
    return std::make_unique<DatabaseProvider>(
        DatabasePaths {TestEnvironment::freshFolder(), QStringLiteral(TARVIK_SEED_DB_PATH), QString()});
}

// Runs one statement on the provider's database.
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

} // namespace TestDatabase
