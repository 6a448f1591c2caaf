/*
 * Drives the opening of the program's SQLite file from start to end: seeding, taking over a former
 * file, upgrading, restoring, closing and checking a replacement, with some checks of database
 * jobs and durable writes. The tests lay out real files in new folders, most of them holding one
 * marker row, then open them through the provider and read the marker back to learn which file was
 * used. Files have to be in place before the first database() call, because a successful open is
 * kept and shared. The calls are coroutines, and TestAwait::await runs them to their end from the
 * plain test body.
 */
#include "await_task.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/database_upgrade.h"
#include "data/sqlite/schema.h"
#include "test_environment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

namespace {

// Makes a database file at the given version with one marker table.
void makeDatabase(const QString& path, int version, const QString& marker)
{
    auto c = Connection::open(path);
    c->exec(QStringLiteral("CREATE TABLE Marker (name TEXT)"));
    c->execute(QStringLiteral("INSERT INTO Marker VALUES (?)"), {marker});
    // This number is what an open compares with Schema::kVersion, so it decides whether a test's
    // file goes through an upgrade.
    c->setUserVersion(version);
}

// Reads the marker in a job on the open handle and waits for it. front() needs a row, so this
// suits files built by makeDatabase and not ones with another schema.
QString markerOf(Database& db)
{
    return TestAwait::await(db.run([](Connection& c) {
        return c.query(QStringLiteral("SELECT name FROM Marker")).front().value(QStringLiteral("name")).toString();
    }));
}

// Asks through the open handle, so the answer is the version after any upgrade that the open has
// run.
int versionOf(Database& db)
{
    return TestAwait::await(db.run([](Connection& c) { return c.userVersion(); }));
}

// Members are initialised in the order they are declared: seed is built from assets and target
// from documents, so the folders must stay above the paths that use them. The paths are names
// alone; a test creates just the files its case needs, and the rest stay missing.
struct Folders {
    QString documents = TestEnvironment::freshFolder();
    QString assets = TestEnvironment::freshFolder();
    QString former = TestEnvironment::freshFolder() + QStringLiteral("/tarvik_app.db");
    QString seed = assets + QStringLiteral("/tarvik_app.db");
    QString target = documents + QStringLiteral("/tarvik_app.db");
    // The first entry is a folder while the other two are full file paths. The provider works out
    // the database's own name inside documents, and target has to match that name for the tests to
    // look at the right file.
    DatabasePaths paths() const { return {documents, seed, former}; }
};

TEST(DatabaseProvider, FirstStartCopiesTheShippedSeed)
{
    Folders f;
    // The real shipped seed is used here instead of a marker file, because the test goes on to
    // compare its tables, columns and indexes with the schema.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_SEED_DB_PATH), f.seed));
    DatabaseProvider provider(f.paths());
    auto db = TestAwait::await(provider.database());
    EXPECT_EQ(versionOf(*db), Schema::kVersion);
    const auto sections = TestAwait::await(db->run([](Connection& c) {
        return c.query(QStringLiteral("SELECT count(*) AS n FROM SettingApplicability")).front().value("n").toInt();
    }));
    // The rows of this table come with the copied seed, so the count shows that data arrived and
    // not just empty tables.
    EXPECT_EQ(sections, 9);
    // Every table of the schema is there with all its columns.
    for (const SchemaTable& table : Schema::tables()) {
        const QStringList columns
            = TestAwait::await(db->run([name = table.name](Connection& c) { return c.columnNames(name); }));
        EXPECT_EQ(columns.size(), static_cast<int>(table.columns.size())) << table.name.toStdString();
    }
    // The look-ups by parent and by uuid read an index, not the whole table; an index
    // in a search's order gives that order without sorting.
    for (const SchemaIndex& index : Schema::lookupIndexes()) {
        // A first column ending in " DESC" marks an index meant for sorting; the others are meant
        // for finding rows by an equal value. The two kinds need different statements to prove
        // their use.
        const bool ordering = index.columns.front().endsWith(QStringLiteral(" DESC"));
        // A collated column is looked up in its collation: "WHERE uuid = ? COLLATE NOCASE".
        const QString column = index.columns.front().section(QLatin1Char(' '), 0, 0);
        // For "uuid COLLATE NOCASE" the column is "uuid" and what remains is " COLLATE NOCASE",
        // with its leading space, so it can follow the placeholder directly. A column without a
        // collation leaves nothing to add.
        const QString collation = index.columns.front().mid(column.size());
        const QString statement = ordering
            ? QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(index.table, index.columns.join(QLatin1Char(',')))
            : QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ?%3").arg(index.table, column, collation);
        // EXPLAIN QUERY PLAN describes the statement without running it, so the bound 1 just fills
        // the placeholder and need not match a row. The sorting statement has no placeholder and
        // gets an empty list. Capturing the statement by reference works because await does not
        // return before the job has ended.
        const QString plan = TestAwait::await(db->run([&statement, ordering](Connection& c) {
            QStringList details;
            for (const SqlRow& row : c.query(
                     QStringLiteral("EXPLAIN QUERY PLAN ") + statement, ordering ? QVariantList() : QVariantList {1}))
                details << row.value(QStringLiteral("detail")).toString();
            return details.join(QLatin1Char(' '));
        }));
        // SQLite names the index it picked in the plan's detail text, and mentions a temporary
        // B-tree when it has to sort the rows itself. An index that is named but still needs that
        // sort would fail the second check.
        EXPECT_TRUE(plan.contains(index.name)) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
    }
    // A second call returns the same handle without any file step.
    QFile::remove(f.seed);
    EXPECT_EQ(TestAwait::await(provider.database()).get(), db.get());
}

TEST(DatabaseProvider, ExistingFileIsNeverReplacedBySeed)
{
    // Both files carry the current version, so no upgrade takes part and the marker alone tells
    // which file was opened.
    Folders f;
    makeDatabase(f.seed, Schema::kVersion, QStringLiteral("seed"));
    makeDatabase(f.target, Schema::kVersion, QStringLiteral("user"));
    DatabaseProvider provider(f.paths());
    auto db = TestAwait::await(provider.database());
    EXPECT_EQ(markerOf(*db), QStringLiteral("user"));
}

TEST(DatabaseProvider, FormerFileReplacesTargetAndIsRemoved)
{
    Folders f;
    makeDatabase(f.seed, Schema::kVersion, QStringLiteral("seed"));
    makeDatabase(f.target, Schema::kVersion, QStringLiteral("user"));
    // All three candidates exist at once, so the marker read below shows that the former file wins
    // even over a database already in place.
    makeDatabase(f.former, Schema::kVersion, QStringLiteral("former"));
    DatabaseProvider provider(f.paths());
    auto db = TestAwait::await(provider.database());
    EXPECT_EQ(markerOf(*db), QStringLiteral("former"));
    // A former file left behind would, by this same rule, replace the target again at the next
    // start and drop what was written since.
    EXPECT_FALSE(QFile::exists(f.former));
}

TEST(DatabaseProvider, ZeroByteFileCountsAsMissing)
{
    Folders f;
    makeDatabase(f.seed, Schema::kVersion, QStringLiteral("seed"));
    // Opening for writing creates the file with no bytes in it. SQLite would accept such a file as
    // a new, empty database, so the provider has to look at the size and seed over it.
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
    // The three cases stand for an older, an equal and a newer file, which holds as long as
    // Schema::kVersion lies above 40 and below 75. The file at 75 keeps its number and is opened
    // without an upgrade.
    for (const Case c :
        {Case {40, Schema::kVersion, true}, Case {Schema::kVersion, Schema::kVersion, false}, Case {75, 75, false}}) {
        SCOPED_TRACE(c.stored);
        Folders f;
        makeDatabase(f.target, c.stored, QStringLiteral("user"));
        DatabaseProvider provider(f.paths());
        // Stored versions here are positive, so -1 stands for a callback that was not called, and
        // the test below is simply calledWith >= 0.
        int calledWith = -1;
        // The callback changes nothing in the file, yet a file at 40 reads as Schema::kVersion
        // afterwards: the provider writes the new version itself once the callback has returned.
        provider.setUpgradeCallback([&](Connection&, int oldVersion, int newVersion) {
            calledWith = oldVersion;
            EXPECT_EQ(newVersion, Schema::kVersion);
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
    // The column is added before the first attempt throws, so there is a real change to undo. If
    // it were not rolled back, the second attempt would fail on the same ALTER TABLE, since SQLite
    // refuses a duplicate column name.
    provider.setUpgradeCallback([&](Connection& c, int, int) {
        ++attempts;
        c.exec(QStringLiteral("ALTER TABLE Marker ADD COLUMN extra TEXT"));
        if (attempts == 1)
            throw std::runtime_error("step failed");
    });
    // The callback's own exception type reaches the awaiting caller, and the provider counts as
    // closed after it, which is what lets the next call begin a new open.
    EXPECT_THROW(TestAwait::await(provider.database()), std::runtime_error);
    EXPECT_FALSE(provider.isOpen());
    {
        // A separate connection looks at the file itself, between the failure and the retry: both
        // the version and the column list must be those from before the attempt.
        auto c = Connection::open(f.target);
        EXPECT_EQ(c->userVersion(), 30);
        EXPECT_EQ(c->columnNames(QStringLiteral("Marker")), QStringList {QStringLiteral("name")});
    }
    auto db = TestAwait::await(provider.database());
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(versionOf(*db), Schema::kVersion);
}

TEST(DatabaseProvider, AnOldFileIsUpgradedKeepingItsRows)
{
    Folders f;
    {
        auto c = Connection::open(f.target);
        // No upgrade callback is set in this test, so the provider's own steps have to bring these
        // base tables from version 1 to the current one.
        DatabaseUpgrade::createBaseTables(*c);
        c->execute(QStringLiteral("INSERT INTO Project (title) VALUES (?)"), {QStringLiteral("kept")});
        c->setUserVersion(1);
    }
    DatabaseProvider provider(f.paths());
    auto db = TestAwait::await(provider.database());
    EXPECT_EQ(versionOf(*db), Schema::kVersion);
    // The insert gave a title and nothing else, so the row is found only if isEdited holds 0 for
    // it after the upgrade.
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
            // The message has to name the missing seed's path, which is why the exception is
            // caught and read instead of just expected by type.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(f.seed));
        }
        // The failed open must not leave a target behind.
        EXPECT_FALSE(QFile::exists(f.target));
    }
    {
        Folders f;
        // A usable seed is present on purpose: falling back to it would succeed and hide the
        // damaged file, so the open must fail instead.
        makeDatabase(f.seed, Schema::kVersion, QStringLiteral("seed"));
        QFile garbage(f.target);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' lack the header that SQLite files begin with, and the file is not
        // empty, so it does not count as missing.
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
        // The whole content is compared, so even a partial write by the failed open would show.
        EXPECT_EQ(check.readAll(), junk);
    }
}

TEST(DatabaseProvider, ConcurrentCallersShareOneOpen)
{
    Folders f;
    makeDatabase(f.seed, Schema::kVersion, QStringLiteral("seed"));
    DatabaseProvider provider(f.paths());
    std::shared_ptr<Database> a, b, c;
    // QCoro tasks start when they are called, so the three calls are made before any result is
    // awaited. The captures live in the lambda object, not in the coroutine, so the lambda has to
    // stay a named local that outlives the run.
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
    // Atomic because the callback counts on the database worker while the test's own thread reads
    // the number at the end.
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
        // The retry is called before the waiter's result is taken, so the waiter finds an open
        // already begun when it goes on. Awaiting the waiter first would test another order.
        auto retry = provider.database();
        waited = co_await std::move(waiter);
        retried = co_await std::move(retry);
    };
    TestAwait::await(run());
    EXPECT_TRUE(firstFailed);
    ASSERT_TRUE(waited);
    EXPECT_EQ(waited.get(), retried.get());
    // One failed attempt and one shared by both callers make two; a third would mean that the
    // waiter had opened the file on its own.
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(markerOf(*waited), QStringLiteral("user"));
}

TEST(DatabaseProvider, CloseAndReopen)
{
    Folders f;
    makeDatabase(f.seed, Schema::kVersion, QStringLiteral("seed"));
    DatabaseProvider provider(f.paths());
    auto first = TestAwait::await(provider.database());
    TestAwait::await(provider.close());
    EXPECT_FALSE(provider.isOpen());
    // The test still holds the handle from before the close. A job given to it must end in DbError
    // instead of waiting for a worker that has stopped.
    EXPECT_THROW(TestAwait::await(first->run([](Connection& c) { return c.userVersion(); })), DbError);
    auto second = TestAwait::await(provider.database());
    // The first handle is still held here, so its address cannot have been reused and different
    // pointers do mean different objects.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(markerOf(*second), QStringLiteral("seed"));
}

TEST(Database, TransactionIsOneJobAndRollsBack)
{
    Folders f;
    // Opened directly, without a provider: the target does not exist yet, so this starts an empty
    // database with no seed or upgrade involved.
    auto db = TestAwait::await(Database::open(f.target));
    TestAwait::await(db->run([](Connection& c) { c.exec(QStringLiteral("CREATE TABLE t (v INTEGER)")); }));
    // The exception leaves the transaction, then the job, and arrives at the awaiting test with
    // its type kept. The insert before it must be gone afterwards.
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

// A write job keeps its statement journals in memory for its length only: a failed
// entry is undone alone, a failed job rolls back whole, and the reads after it use
// the default store again.
TEST(Database, MemoryStatementJournalsHoldForOneJob)
{
    Folders f;
    auto db = TestAwait::await(Database::open(f.target));
    // SQLite reports this setting as 0 for the default, 1 for files and 2 for memory.
    const auto store = [](Connection& c) {
        return c.query(QStringLiteral("PRAGMA temp_store")).front().value(QStringLiteral("temp_store")).toInt();
    };
    TestAwait::await(db->run([](Connection& c) { c.exec(QStringLiteral("CREATE TABLE t (v INTEGER UNIQUE)")); }));
    const int during = TestAwait::await(db->run([&](Connection& c) {
        // Declared before the transaction, so the guard is in force before it begins and is
        // destroyed after it has ended.
        const MemoryStatementJournals journals(c);
        return c.transaction([&](Connection& t) {
            t.execute(QStringLiteral("INSERT INTO t VALUES (1)"));
            t.exec(QStringLiteral("SAVEPOINT entry"));
            t.execute(QStringLiteral("INSERT INTO t VALUES (2)"));
            // ROLLBACK TO undoes the insert of 2 but leaves the savepoint open, so RELEASE has to
            // follow. The row with 1, written before the savepoint, stays in the transaction.
            t.exec(QStringLiteral("ROLLBACK TO entry"));
            t.exec(QStringLiteral("RELEASE entry"));
            return store(t);
        });
    }));
    EXPECT_EQ(during, 2); // MEMORY
    EXPECT_THROW(TestAwait::await(db->run([](Connection& c) {
        // The throw below destroys this guard as the stack unwinds, so the setting is put back on
        // failure as well as on success.
        const MemoryStatementJournals journals(c);
        c.transaction([](Connection& t) {
            t.execute(QStringLiteral("INSERT INTO t VALUES (3)"));
            throw std::runtime_error("abort");
        });
    })),
        std::runtime_error);
    EXPECT_EQ(TestAwait::await(db->run(store)), 0); // DEFAULT
    const auto rows
        = TestAwait::await(db->run([](Connection& c) { return c.query(QStringLiteral("SELECT v FROM t")); }));
    // Of the three inserts, 2 was undone with its savepoint and 3 with its transaction, which
    // leaves the row with 1.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(QStringLiteral("v")).toInt(), 1);
}

} // namespace

// A provider destroyed while its open is under way: the opener and a caller waiting
// on it both end with an error instead of reading the dead provider, and the file
// handle is not left open.
TEST(DatabaseProvider, DestroyedWhileOpeningEndsEveryCallerWithAnError)
{
    Folders f;
    makeDatabase(f.seed, Schema::kVersion, QStringLiteral("seed"));
    auto provider = std::make_unique<DatabaseProvider>(f.paths());
    int finished = 0;
    int failed = 0;
    // The task is taken by value, so the coroutine owns it for as long as it waits. A failure of
    // another type than DbError would skip the count, and the wait below would then run out.
    auto call = [&](QCoro::Task<std::shared_ptr<Database>> opening) -> QCoro::Task<> {
        try {
            co_await std::move(opening);
        } catch (const DbError&) {
            ++failed;
        }
        ++finished;
    };
    auto opener = call(provider->database());
    auto waiter = call(provider->database());
    ASSERT_EQ(finished, 0); // both are waiting on the file steps
    provider.reset();
    // The provider is gone, so the test runs the event loop until both callers have ended, for at
    // most ten seconds; a caller left hanging fails here instead of blocking the run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, 10000));
    EXPECT_EQ(failed, 2);
    // The file is free again: another provider opens it.
    DatabaseProvider next(f.paths());
    // The handle is a temporary that lives to the end of the full expression, which is long enough
    // for markerOf to use it.
    EXPECT_EQ(markerOf(*TestAwait::await(next.database())), QStringLiteral("seed"));
}

// An import stopped after setting the database aside: the next open puts it back
// instead of seeding an empty one, and says so.
TEST(DatabaseProvider, MissingFileIsRestoredFromTheOneAnImportSetAside)
{
    // Covers both a missing target and one left with no bytes; each must be treated as no
    // database.
    for (const bool emptyLeft : {false, true}) {
        Folders f;
        // A seed is available too, so reading "user" below proves that restoring comes before
        // seeding.
        makeDatabase(f.seed, Schema::kVersion, QStringLiteral("seed"));
        makeDatabase(f.target + DatabaseProvider::kBeforeImportSuffix, Schema::kVersion, QStringLiteral("user"));
        if (emptyLeft) {
            QFile empty(f.target);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        DatabaseProvider provider(f.paths());
        EXPECT_EQ(markerOf(*TestAwait::await(provider.database())), QStringLiteral("user"));
        EXPECT_TRUE(provider.restoredFromBackup());
        // The set-aside file is used up by the restore, so a later open cannot put it back a
        // second time.
        EXPECT_FALSE(QFile::exists(f.target + DatabaseProvider::kBeforeImportSuffix));
    }
    // A database in place leaves the set-aside file alone.
    Folders f;
    makeDatabase(f.target, Schema::kVersion, QStringLiteral("current"));
    makeDatabase(f.target + DatabaseProvider::kBeforeImportSuffix, Schema::kVersion, QStringLiteral("older"));
    DatabaseProvider provider(f.paths());
    EXPECT_EQ(markerOf(*TestAwait::await(provider.database())), QStringLiteral("current"));
    EXPECT_FALSE(provider.restoredFromBackup());
    EXPECT_TRUE(QFile::exists(f.target + DatabaseProvider::kBeforeImportSuffix));
}

// A file offered in the database's place is checked before anything is touched.
TEST(DatabaseProvider, ReplacementMustBeSoundOfThisProgramAndNotNewer)
{
    using Problem = DatabaseProvider::ReplacementProblem;
    const QString folder = TestEnvironment::freshFolder();
    // Makes tables with the asked names but just two plain columns, enough to pass a check by name
    // and not one of the full schema.
    auto make = [&](const QString& name, int version, const QStringList& tables) {
        const QString path = folder + QLatin1Char('/') + name;
        auto c = Connection::open(path);
        for (const QString& table : tables)
            c->exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, title TEXT)").arg(table));
        c->setUserVersion(version);
        return path;
    };
    // A file of this program, of this version or of the oldest, is taken; the older
    // one is brought to this version on the copy.
    auto program = [&](const QString& name, int version) {
        const QString path = folder + QLatin1Char('/') + name;
        auto c = Connection::open(path);
        if (version == Schema::kVersion)
            Schema::create(*c);
        else
            DatabaseUpgrade::createBaseTables(*c);
        c->setUserVersion(version);
        return path;
    };
    EXPECT_EQ(DatabaseProvider::checkReplacement(program("ours.db", Schema::kVersion)).problem, Problem::None);
    const QString oldest = program("oldest.db", 1);
    EXPECT_EQ(DatabaseProvider::checkReplacement(oldest).problem, Problem::None);
    // The check itself upgraded the file it was given, from 1 to the current version. A caller has
    // to hand it a copy, not a file that must stay as it is.
    EXPECT_EQ(Connection::open(oldest)->userVersion(), Schema::kVersion);
    // This file lacks most of the schema as well, yet the answer is Newer: the version is judged
    // before the tables are compared.
    EXPECT_EQ(DatabaseProvider::checkReplacement(make("newer.db", 99, {"Project", "Room"})).problem, Problem::Newer);
    EXPECT_EQ(
        DatabaseProvider::checkReplacement(make("noproject.db", Schema::kVersion, {"Room"})).problem, Problem::Foreign);
    EXPECT_EQ(
        DatabaseProvider::checkReplacement(make("noroom.db", Schema::kVersion, {"Project"})).problem, Problem::Foreign);
    // Two tables of the right names but nothing else of the program's.
    EXPECT_EQ(DatabaseProvider::checkReplacement(make("bare.db", Schema::kVersion, {"Project", "Room"})).problem,
        Problem::Altered);

    // A damaged page of a table: the header and the schema still read.
    const QString damaged = make("damaged.db", Schema::kVersion, {"Project", "Room"});
    {
        auto c = Connection::open(damaged);
        // The recursion counts from 1 to 400, and each title is 100 zero bytes written as 200 hex
        // digits. That is about 80,000 bytes, or some twenty pages of 4096, so the table spreads
        // over many pages.
        c->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                               "INSERT INTO Project (title) SELECT hex(zeroblob(100)) FROM n"));
    }
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    ASSERT_GT(file.size(), 6 * pageSize);
    // Overwrites bytes 16384 to 20479, the fifth page. The first page, with the header and the
    // schema, stays whole, so the file still opens. With just these two tables a sound file would
    // be Altered, so Damaged also shows that soundness is checked first.
    file.seek(4 * pageSize);
    file.write(QByteArray(static_cast<int>(pageSize), '\x5a'));
    file.close();
    EXPECT_EQ(DatabaseProvider::checkReplacement(damaged).problem, Problem::Damaged);

    const QString text = folder + QStringLiteral("/text.db");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray(8192, 'x'));
    notes.close();
    EXPECT_EQ(DatabaseProvider::checkReplacement(text).problem, Problem::NotADatabase);
}

// A write that finds the disk full keeps the system's reason.
TEST(DurableFile, AFullDiskGivesItsReason)
{
    QBuffer source;
    source.setData(QByteArray(1 << 16, 'd'));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // On Linux this device accepts being opened but refuses each write with ENOSPC, which gives a
    // full disk without filling one.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.exists())
        GTEST_SKIP() << "no /dev/full here";
    // Without a buffer in QFile, the bytes go to the system at once and the error arises in the
    // write itself, not at a later flush.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    try {
        DurableFile::writeAll(source, full, full.fileName());
        FAIL() << "the write passed";
    } catch (const DatabaseFileError& e) {
        EXPECT_EQ(e.systemError(), ENOSPC) << e.what();
    }
}

// The database holds the clients' names, addresses and phones: the file copied from
// the seed is its owner's alone, and so is an older file an earlier build left
// readable by all, once the program opens it.
TEST(DatabaseProvider, TheFileIsTheOwnersAlone)
{
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    // Masking with both sets drops the flags that Qt reports for the current user. The result
    // equals owner only if the owner can read and write and group and others have no rights at
    // all.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
        | QFile::ExeOther;
    {
        Folders f;
        makeDatabase(f.seed, Schema::kVersion, QStringLiteral("seed"));
        // The seed is made readable by others on purpose, because QFile::copy carries permissions
        // over and a plain copy would keep them.
        ASSERT_TRUE(QFile::setPermissions(f.seed, owner | QFile::ReadGroup | QFile::ReadOther));
        DatabaseProvider provider(f.paths());
        auto db = TestAwait::await(provider.database());
        EXPECT_EQ(markerOf(*db), QStringLiteral("seed"));
        EXPECT_EQ(QFile::permissions(f.target) & (owner | others), owner);
        TestAwait::await(provider.close());
    }
    Folders f;
    makeDatabase(f.target, Schema::kVersion, QStringLiteral("user"));
    // No copy happens in this case: the file is already in place, so opening it must itself take
    // the rights of group and others away.
    ASSERT_TRUE(QFile::setPermissions(f.target, owner | QFile::ReadGroup | QFile::ReadOther));
    DatabaseProvider provider(f.paths());
    auto db = TestAwait::await(provider.database());
    EXPECT_EQ(markerOf(*db), QStringLiteral("user"));
    EXPECT_EQ(QFile::permissions(f.target) & (owner | others), owner);
}
