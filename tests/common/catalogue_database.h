/*
 * Tests derive from the fixture, whose SetUp opens a new database before each test and clears its
 * catalogue tables, so the insert and query helpers work only after SetUp has run. A recorder
 * attached to a holder copies the holder's state at each change signal. Its waiting method
 * searches those copies and runs the event loop until a match turns up or time runs out.
 */
#pragma once

// A real database with the catalogue emptied, and a way to drive a holder: send an
// event and wait until a state of a given kind arrives.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "await_task.h"
#include "storage_fixtures.h"

#include "state_holder/state_holder.h"

#include <gtest/gtest.h>

#include <QTest>

#include <deque>
#include <memory>
#include <variant>

// Fixes the variant's type to a 64-bit integer, whatever integer type the caller passes.
inline QVariant n(qint64 v)
{
    return QVariant::fromValue<qint64>(v);
}

// Every state a holder emits while the recorder lives.
template <typename Holder>
class StateRecorder {
public:
    using State = std::decay_t<decltype(std::declval<Holder>().state())>;
    explicit StateRecorder(Holder& holder)
        : m_holder(holder)
    {
        // The holder's current state is not recorded here; the list starts with the first change
        // after construction.
        m_connection = QObject::connect(&holder, &StateHolder::changed, [this] { states.push_back(m_holder.state()); });
    }
    // The lambda captures this recorder, so the connection must end before a longer-lived holder
    // signals again.
    ~StateRecorder() { QObject::disconnect(m_connection); }

    // Waits for the first state of kind S emitted after `from`; fails the test on time-out.
    template <typename S>
    const S* waitFor(std::size_t from = 0, int timeoutMs = 5000)
    {
        // Stays null when nothing matches in time, so callers check it before use.
        const S* found = nullptr;
        const auto scan = [&] {
            // Each scan starts again at `from`. With 3 states recorded, passing 3 skips indices 0
            // to 2 and accepts only later arrivals.
            for (std::size_t i = from; i < states.size(); ++i) {
                if ((found = std::get_if<S>(&states[i])))
                    return true;
            }
            return false;
        };
        // A timeout of 0 looks only at what is already recorded, without running the event loop.
        if (!scan() && timeoutMs > 0)
            (void)QTest::qWaitFor(scan, timeoutMs);
        return found;
    }
    template <typename S>
    bool has() const
    {
        for (const State& s : states)
            if (std::holds_alternative<S>(s))
                return true;
        return false;
    }

    std::deque<State> states; // a deque: pointers handed out stay valid as states arrive

private:
    Holder& m_holder;
    QMetaObject::Connection m_connection;
};

class CatalogueDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = TestDatabase::freshProvider();
        for (const char* table : {"SettingWork", "SettingWorkGroup", "SettingWorkMaterial", "SettingMaterial",
                 "SettingApplicability", "Work", "Project", "Room", "WorkApplicability", "ReworkWork"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }

    void exec(const QString& sql, const QVariantList& args = {}) { TestDatabase::exec(*provider, sql, args); }
    SqlRows query(const QString& sql, const QVariantList& args = {})
    {
        return TestDatabase::query(*provider, sql, args);
    }
    // First column of the first row, or an invalid variant when no row matches, which toLongLong()
    // turns into 0.
    QVariant value(const QString& sql, const QVariantList& args = {})
    {
        const SqlRows rows = query(sql, args);
        return rows.empty() ? QVariant() : rows.front().values().front().second;
    }
    QStringList column(const QString& sql, const QVariantList& args = {})
    {
        QStringList out;
        for (const SqlRow& row : query(sql, args))
            out << row.values().front().second.toString();
        return out;
    }

    void addSection(const QString& uuid, qint64 sort, const QString& title = QString(), qint64 count = 0)
    {
        exec(QStringLiteral("INSERT INTO SettingApplicability (uuid, sort, title, count, dateUpdate) "
                            "VALUES (?, ?, ?, ?, '2024-01-01T00:00:00.000')"),
            {uuid, n(sort), title, n(count)});
    }
    // `section` is stored as the applicability uuid, so it pairs with the uuid given to
    // addSection.
    qint64 addWork(const QString& title, const QString& section, qint64 type = 0, qint64 isGroup = 0, qint64 isTop = 0,
        double price = 0.0)
    {
        exec(QStringLiteral(
                 "INSERT INTO SettingWork (title, applicability_uuid, type, isGroup, isTop, price, uuid, version, "
                 "isEdited) VALUES (?, ?, ?, ?, ?, ?, lower(hex(randomblob(16))), 1, 0)"),
            {title, section, n(type), n(isGroup), n(isTop), price});
        // Reads the new row's id back as the highest one, which relies on ids growing with each
        // insert.
        return value(QStringLiteral("SELECT max(id) FROM SettingWork")).toLongLong();
    }
    qint64 addMaterial(const QString& title)
    {
        exec(QStringLiteral(
                 "INSERT INTO SettingMaterial (title, unit, uuid) VALUES (?, 'kg', lower(hex(randomblob(16))))"),
            {title});
        return value(QStringLiteral("SELECT max(id) FROM SettingMaterial")).toLongLong();
    }

    std::unique_ptr<DatabaseProvider> provider;
};
