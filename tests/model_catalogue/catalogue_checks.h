#pragma once

// Entities are built with designated initialisers naming only the fields a test
// cares about; the others are meant to stay absent.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "await_task.h"
#include "data/models/record_description.h"
#include "data/sqlite/database_provider.h"
#include "test_environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace CatalogueChecks {

// A record with a distinct value in every column: integers n, reals n + 0.25, texts
// "value n", dates a microsecond-precise local moment plus n seconds.
template <typename M>
M sampleWithEveryValue(const RecordDescription<M>& description)
{
    M record{};
    int n = 0;
    for (const auto& field : description.fields()) {
        ++n;
        std::visit(
            [&](auto member) {
                using V = std::remove_cvref_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<V, IntValue>)
                    record.*member = n;
                else if constexpr (std::is_same_v<V, RealValue>)
                    record.*member = n + 0.25;
                else if constexpr (std::is_same_v<V, TextValue>)
                    record.*member = QStringLiteral("value %1").arg(n);
                else
                    record.*member = DateTimeValue{1700000000123456 + n * 1000000LL, false};
            },
            field.member);
    }
    return record;
}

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
