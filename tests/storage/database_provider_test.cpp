#include "await_task.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/database_upgrade.h"
#include "data/sqlite/schema.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Makes a database file at the given version with one marker table.
void makeDatabase(const QString& path, int version, const QString& marker)
{
    auto c = Connection::open(path);
    c->exec(QStringLiteral("CREATE TABLE Marker (name TEXT)"));
    c->execute(QStringLiteral("INSERT INTO Marker VALUES (?)"), {marker});
    c->setUserVersion(version);
}

QString markerOf(Database& db)
{
    return TestAwait::await(db.run([](Connection& c) {
        return c.query(QStringLiteral("SELECT name FROM Marker")).front().value(QStringLiteral("name")).toString();
    }));
}

int versionOf(Database& db)
{
    return TestAwait::await(db.run([](Connection& c) { return c.userVersion(); }));
}

struct Folders {
    QString documents = TestEnvironment::freshFolder();
    QString assets = TestEnvironment::freshFolder();
    QString former = TestEnvironment::freshFolder() + QStringLiteral("/tarvik_app.db");
    QString seed = assets + QStringLiteral("/tarvik_app.db");
    QString target = documents + QStringLiteral("/tarvik_app.db");
    DatabasePaths paths() const { return {documents, seed, former}; }
};

TEST(DatabaseProvider, FirstStartCopiesTheShippedSeed)
{
    Folders f;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_SEED_DB_PATH), f.seed));
    DatabaseProvider provider(f.paths());
    auto db = TestAwait::await(provider.database());
    EXPECT_EQ(versionOf(*db), 71);
    const auto sections = TestAwait::await(db->run([](Connection& c) {
        return c.query(QStringLiteral("SELECT count(*) AS n FROM SettingApplicability")).front().value("n").toInt();
    }));
    EXPECT_EQ(sections, 9);
    // Every table of the schema is there with all its columns.
    for (const SchemaTable& table : Schema::tables()) {
        const QStringList columns
            = TestAwait::await(db->run([name = table.name](Connection& c) { return c.columnNames(name); }));
        EXPECT_EQ(columns.size(), static_cast<int>(table.columns.size())) << table.name.toStdString();
    }
    // A second call returns the same handle without any file step.
    QFile::remove(f.seed);
    EXPECT_EQ(TestAwait::await(provider.database()).get(), db.get());
}

TEST(DatabaseProvider, ExistingFileIsNeverReplacedBySeed)
{
    Folders f;
    makeDatabase(f.seed, 71, QStringLiteral("seed"));
    makeDatabase(f.target, 71, QStringLiteral("user"));
    DatabaseProvider provider(f.paths());
    auto db = TestAwait::await(provider.database());
    EXPECT_EQ(markerOf(*db), QStringLiteral("user"));
}

TEST(DatabaseProvider, FormerFileReplacesTargetAndIsRemoved)
{
    Folders f;
    makeDatabase(f.seed, 71, QStringLiteral("seed"));
    makeDatabase(f.target, 71, QStringLiteral("user"));
    makeDatabase(f.former, 71, QStringLiteral("former"));
    DatabaseProvider provider(f.paths());
    auto db = TestAwait::await(provider.database());
    EXPECT_EQ(markerOf(*db), QStringLiteral("former"));
    EXPECT_FALSE(QFile::exists(f.former));
}

TEST(DatabaseProvider, ZeroByteFileCountsAsMissing)
{
    Folders f;
    makeDatabase(f.seed, 71, QStringLiteral("seed"));
    QFile empty(f.target);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    DatabaseProvider provider(f.paths());
    auto db = TestAwait::await(provider.database());
    EXPECT_EQ(markerOf(*db), QStringLiteral("seed"));
}

TEST(DatabaseProvider, UpgradeCallbackGetsStoredVersionAndNewerFilesKeepTheirs)
{
    struct Case {
        int stored;
        int expectedVersion;
        bool upgradeCalled;
    };
    for (const Case c : {Case {40, 71, true}, Case {71, 71, false}, Case {75, 75, false}}) {
        SCOPED_TRACE(c.stored);
        Folders f;
        makeDatabase(f.target, c.stored, QStringLiteral("user"));
        DatabaseProvider provider(f.paths());
        int calledWith = -1;
        provider.setUpgradeCallback([&](Connection&, int oldVersion, int newVersion) {
            calledWith = oldVersion;
            EXPECT_EQ(newVersion, 71);
        });
        auto db = TestAwait::await(provider.database());
        EXPECT_EQ(versionOf(*db), c.expectedVersion);
        EXPECT_EQ(calledWith >= 0, c.upgradeCalled);
        if (c.upgradeCalled) {
            EXPECT_EQ(calledWith, c.stored);
        }
        EXPECT_EQ(markerOf(*db), QStringLiteral("user"));
    }
}

TEST(DatabaseProvider, FailedUpgradeRollsBackAndNextCallRetries)
{
    Folders f;
    makeDatabase(f.target, 30, QStringLiteral("user"));
    DatabaseProvider provider(f.paths());
    int attempts = 0;
    provider.setUpgradeCallback([&](Connection& c, int, int) {
        ++attempts;
        c.exec(QStringLiteral("ALTER TABLE Marker ADD COLUMN extra TEXT"));
        if (attempts == 1)
            throw std::runtime_error("step failed");
    });
    EXPECT_THROW(TestAwait::await(provider.database()), std::runtime_error);
    EXPECT_FALSE(provider.isOpen());
    {
        auto c = Connection::open(f.target);
        EXPECT_EQ(c->userVersion(), 30);
        EXPECT_EQ(c->columnNames(QStringLiteral("Marker")), QStringList {QStringLiteral("name")});
    }
    auto db = TestAwait::await(provider.database());
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(versionOf(*db), 71);
}

TEST(DatabaseProvider, AnOldFileIsUpgradedKeepingItsRows)
{
    Folders f;
    {
        auto c = Connection::open(f.target);
        DatabaseUpgrade::createBaseTables(*c);
        c->execute(QStringLiteral("INSERT INTO Project (title) VALUES (?)"), {QStringLiteral("kept")});
        c->setUserVersion(1);
    }
    DatabaseProvider provider(f.paths());
    auto db = TestAwait::await(provider.database());
    EXPECT_EQ(versionOf(*db), 71);
    const QString title = TestAwait::await(db->run([](Connection& c) {
        return c.query(QStringLiteral("SELECT title FROM Project WHERE isEdited = 0"))
            .front()
            .value(QStringLiteral("title"))
            .toString();
    }));
    EXPECT_EQ(title, QStringLiteral("kept"));
}

TEST(DatabaseProvider, BadFilesGiveClearErrorsAndAreNotOverwritten)
{
    {
        Folders f; // no seed, no file
        DatabaseProvider provider(f.paths());
        try {
            TestAwait::await(provider.database());
            FAIL();
        } catch (const DatabaseFileError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(f.seed));
        }
        EXPECT_FALSE(QFile::exists(f.target));
    }
    {
        Folders f;
        makeDatabase(f.seed, 71, QStringLiteral("seed"));
        QFile garbage(f.target);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        const QByteArray junk(4096, 'x');
        garbage.write(junk);
        garbage.close();
        DatabaseProvider provider(f.paths());
        try {
            TestAwait::await(provider.database());
            FAIL();
        } catch (const DbError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(f.target)) << e.what();
        }
        QFile check(f.target);
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        EXPECT_EQ(check.readAll(), junk);
    }
}

TEST(DatabaseProvider, ConcurrentCallersShareOneOpen)
{
    Folders f;
    makeDatabase(f.seed, 71, QStringLiteral("seed"));
    DatabaseProvider provider(f.paths());
    std::shared_ptr<Database> a, b, c;
    auto both = [&]() -> QCoro::Task<> {
        auto t1 = provider.database();
        auto t2 = provider.database();
        auto t3 = provider.database();
        a = co_await std::move(t1);
        b = co_await std::move(t2);
        c = co_await std::move(t3);
    };
    TestAwait::await(both());
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a.get(), c.get());
}

// A caller that was waiting on a failed open, while the next open has already begun,
// shares that next open instead of failing with no error at all.
TEST(DatabaseProvider, WaiterOfAFailedOpenSharesTheRetry)
{
    // The first open fails in its upgrade, which runs on the database worker: the
    // opener is always still under way when the waiter arrives (a failing file step
    // may end before the opener ever suspends).
    Folders f;
    makeDatabase(f.target, 30, QStringLiteral("user"));
    DatabaseProvider provider(f.paths());
    std::atomic<int> attempts = 0;
    provider.setUpgradeCallback([&](Connection&, int, int) {
        if (++attempts == 1)
            throw std::runtime_error("step failed");
    });
    std::shared_ptr<Database> waited, retried;
    bool firstFailed = false;
    auto run = [&]() -> QCoro::Task<> {
        auto opener = provider.database();
        auto waiter = provider.database();
        try {
            co_await std::move(opener);
        } catch (const std::runtime_error&) {
            firstFailed = true;
        }
        auto retry = provider.database();
        waited = co_await std::move(waiter);
        retried = co_await std::move(retry);
    };
    TestAwait::await(run());
    EXPECT_TRUE(firstFailed);
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited.get(), retried.get());
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(markerOf(*waited), QStringLiteral("user"));
}

TEST(DatabaseProvider, CloseAndReopen)
{
    Folders f;
    makeDatabase(f.seed, 71, QStringLiteral("seed"));
    DatabaseProvider provider(f.paths());
    auto first = TestAwait::await(provider.database());
    TestAwait::await(provider.close());
    EXPECT_FALSE(provider.isOpen());
    EXPECT_THROW(TestAwait::await(first->run([](Connection& c) { return c.userVersion(); })), DbError);
    auto second = TestAwait::await(provider.database());
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(markerOf(*second), QStringLiteral("seed"));
}

TEST(Database, TransactionIsOneJobAndRollsBack)
{
    Folders f;
    auto db = TestAwait::await(Database::open(f.target));
    TestAwait::await(db->run([](Connection& c) { c.exec(QStringLiteral("CREATE TABLE t (v INTEGER)")); }));
    EXPECT_THROW(TestAwait::await(db->run([](Connection& c) {
        c.transaction([](Connection& t) {
            t.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {1});
            throw std::runtime_error("abort");
        });
    })),
        std::runtime_error);
    const auto rows
        = TestAwait::await(db->run([](Connection& c) { return c.query(QStringLiteral("SELECT * FROM t")); }));
    EXPECT_TRUE(rows.empty());
}

} // namespace
