/*
 * Checks the building blocks under the sync engine: retrying with growing waits, the network
 * probe, batches run in chunks, the keyed mutex and the transaction marker. The retry, probe and
 * batch tests run SyncUtils on recording fakes, so waits are compared as numbers and not slept
 * through. The mutex and transaction tests instead overlap real coroutines with sleeps of a few
 * milliseconds. They rely on QCoro tasks starting as soon as they are called and running up to
 * their first suspension, which is why a test can check the state before it awaits anything.
 */
#include "seam_fakes.h"

#include "await_task.h"
#include "bloc/sync/utils/sync_mutex.h"
#include "bloc/sync/utils/sync_utils.h"
#include "bloc/sync/utils/transaction_manager.h"
#include "domain/internet_storage/tarvik_repository.h"
#include "interface_language_scope.h"

#include <gtest/gtest.h>

#include <QCoroTimer>

#include <memory>

using TestAwait::await;

namespace {

struct RetryRig {
    RecordingSleeper sleeper;
    FixedRandom random;
    FakeProbe probe;
    // Built from the three fakes above, so it must stay declared after them.
    SyncUtils utils {sleeper, random, probe, QStringLiteral("sync.example.org")};
};

// Takes its argument by value with the type deduced, so the pointer holds the exact exception
// class passed in and not a base of it.
std::exception_ptr errorOf(auto thrown)
{
    return std::make_exception_ptr(thrown);
}

} // namespace

TEST(SyncRetryTest, RetryableErrorsByKind)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool retryable;
    };
    // The message counts only for protocol errors: "(503)" makes one retryable, while a
    // ClientError whose text also has 503 is not. A SyncException is refused even with its own
    // retryable flag set, and a null pointer counts as not retryable.
    const std::vector<Case> cases {
        {"socket", errorOf(NetworkError(QStringLiteral("Connection refused"), NetworkError::Kind::socket)), true},
        {"time-out", errorOf(NetworkError(QStringLiteral("Operation canceled"), NetworkError::Kind::timeOut)), true},
        {"protocol 503",
            errorOf(NetworkError(QStringLiteral("Service unavailable (503)"), NetworkError::Kind::protocol)), true},
        {"protocol without a 5", errorOf(NetworkError(QStringLiteral("Protocol error"), NetworkError::Kind::protocol)),
            false},
        {"status error", errorOf(ClientError(QStringLiteral("Project upload failed (HTTP 503)"))), false},
        {"retryable sync exception", errorOf(SyncException(QStringLiteral("x"), nullptr, true)), false},
        {"parse error", errorOf(std::invalid_argument("bad json")), false},
        {"state error", errorOf(std::logic_error("bad state")), false},
        {"none", std::exception_ptr(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyncUtils::isRetryableError(c.error), c.retryable) << c.name;
}

// The whole chain: how many attempts run, the waits between them, the retry calls,
// and what the caller gets.
TEST(SyncRetryTest, RetrySchedule)
{
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    struct Case {
        const char* name;
        int failures; // attempts that fail before one succeeds (4 or more: all fail)
        bool retryable;
        int jitter;
        QList<int> waits;
        QList<int> retriedAttempts;
        bool succeeds;
        int calls;
    };
    // The waits are 2000, 4000 and 8000 ms, each with the jitter added. With jitter 999 they are
    // 2999, 4999 and 8999, about 17 s in total; without jitter they add up to 14 s. Three waits
    // separate four attempts, so no wait follows the last failure.
    const std::vector<Case> cases {
        {"first attempt succeeds", 0, true, 0, {}, {}, true, 1},
        {"one socket failure", 1, true, 0, {2000}, {1}, true, 2},
        {"one failure, top jitter", 1, true, 999, {2999}, {1}, true, 2},
        {"three failures", 3, true, 500, {2500, 4500, 8500}, {1, 2, 3}, true, 4},
        {"always failing: 14 to 17 s", 9, true, 999, {2999, 4999, 8999}, {1, 2, 3}, false, 4},
        {"always failing, no jitter", 9, true, 0, {2000, 4000, 8000}, {1, 2, 3}, false, 4},
        {"not retryable", 9, false, 0, {}, {}, false, 1},
    };
    for (const Case& c : cases) {
        RetryRig rig;
        rig.random.value = c.jitter;
        int calls = 0;
        QList<int> retried;
        // A coroutine lambda reads its captures from the closure, not from its own frame, so the
        // closure is kept in a named variable that outlives the task.
        std::function<QCoro::Task<int>()> operation = [&]() -> QCoro::Task<int> {
            ++calls;
            if (calls <= c.failures) {
                if (c.retryable)
                    throw NetworkError(QStringLiteral("Connection refused"));
                throw ClientError(QStringLiteral("refused"));
            }
            co_return 42;
        };
        // Receives the number of the attempt that just failed, counted from 1; the last failure is
        // not reported, since no retry follows it.
        SyncUtils::RetryCallback onRetry = [&](int attempt, std::exception_ptr) { retried << attempt; };
        std::optional<int> result;
        QString failure;
        std::exception_ptr details;
        try {
            result = await(rig.utils.withRetry<int>(operation, onRetry));
        } catch (const SyncGaveUpException& e) {
            failure = e.message();
            details = e.details();
            EXPECT_FALSE(e.isRetryable()) << c.name;
            EXPECT_EQ(e.attempts(), c.calls) << c.name;
        }
        EXPECT_EQ(rig.sleeper.waits, c.waits) << c.name;
        EXPECT_EQ(retried, c.retriedAttempts) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
        if (c.succeeds) {
            // The result stays empty if withRetry threw, and an empty optional never equals 42, so
            // an unexpected failure is caught here as well.
            EXPECT_EQ(result, 42) << c.name;
        } else {
            // The attempts made, not the most the rule allows, and a count only when the
            // operation was tried again.
            EXPECT_EQ(failure,
                c.calls > 1 ? QStringLiteral("Операция не удалась, попыток: %1").arg(c.calls)
                            : QStringLiteral("Операция не удалась"))
                << c.name;
            EXPECT_TRUE(details) << c.name;
        }
    }
}

// The flag on a SyncException does not start a retry: one call, no wait, and a message without a
// count because there was a single attempt. The original error is kept in details().
TEST(SyncRetryTest, RetryableSyncExceptionGivesUpAtOnce)
{
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    RetryRig rig;
    int calls = 0;
    std::function<QCoro::Task<>()> operation = [&]() -> QCoro::Task<> {
        ++calls;
        throw SyncException(QStringLiteral("later"), nullptr, true);
        // Never reached, but it makes the lambda a coroutine. The throw is then stored in the task
        // and surfaces when the task is awaited, instead of leaving the call itself.
        co_return;
    };
    try {
        await(rig.utils.withRetry<void>(operation, {}));
        FAIL() << "no failure";
    } catch (const SyncException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Операция не удалась"));
        EXPECT_EQ(syncErrorText(e.details()), QStringLiteral("SyncException: later"));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(rig.sleeper.waits.isEmpty());
}

TEST(SyncRetryTest, NetworkProbe)
{
    struct Case {
        const char* name;
        QStringList addresses;
        bool fails;
        bool available;
    };
    // Only the first address decides: an empty one means unavailable even with a valid one behind
    // it. A failing lookup gives false and does not throw, although the fake has an address set.
    const std::vector<Case> cases {
        {"an address", {QStringLiteral("10.0.0.1")}, false, true},
        {"no address", {}, false, false},
        {"empty first address", {QString(), QStringLiteral("10.0.0.1")}, false, false},
        {"lookup fails", {QStringLiteral("10.0.0.1")}, true, false},
    };
    for (const Case& c : cases) {
        RetryRig rig;
        rig.probe.addresses = c.addresses;
        rig.probe.fails = c.fails;
        EXPECT_EQ(await(rig.utils.isNetworkAvailable()), c.available) << c.name;
        // The host given to SyncUtils is looked up exactly once per check, also when the lookup
        // fails.
        EXPECT_EQ(rig.probe.asked, QStringList {QStringLiteral("sync.example.org")}) << c.name;
    }
}

TEST(SyncBatchTest, EmptyListCallsNothing)
{
    RetryRig rig;
    int processed = 0;
    int reports = 0;
    std::function<QCoro::Task<>(int)> process = [&](int) -> QCoro::Task<> {
        ++processed;
        co_return;
    };
    const QList<int> result = await(rig.utils.processBatch<int>({}, process, [&](int, int) { ++reports; }));
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(processed, 0);
    EXPECT_EQ(reports, 0);
}

// Items 0 to 11 run as 0-4, 5-9 and 10-11. Items 3 and 11 throw, which costs the first and last
// chunk one success each and leaves ten results.
TEST(SyncBatchTest, TwelveItemsRunInChunksOfFiveAndFailuresAreLeftOut)
{
    RetryRig rig;
    int inFlight = 0;
    int mostInFlight = 0;
    QList<QPair<int, int>> reports;
    std::function<QCoro::Task<>(int)> process = [&](int item) -> QCoro::Task<> {
        ++inFlight;
        mostInFlight = std::max(mostInFlight, inFlight);
        // The suspension lets the items of a chunk overlap. Without it each would finish before
        // the next began and mostInFlight would stay at 1.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        // Lowered before the throw, so that a failing item does not stay counted as running.
        --inFlight;
        if (item == 3 || item == 11)
            throw std::runtime_error("broken item");
    };
    QList<int> items;
    for (int i = 0; i < 12; ++i)
        items << i;
    QList<int> result = await(
        rig.utils.processBatch<int>(items, process, [&](int done, int total) { reports << qMakePair(done, total); }));
    // Sorted first, so the check does not depend on the order of the results.
    std::sort(result.begin(), result.end());
    EXPECT_EQ(result, (QList<int> {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(mostInFlight, 5);
    // One report per chunk, counting successes so far and not items tried: 4, then 4 + 5 = 9, then
    // 9 + 1 = 10. With failures the count ends below the total.
    EXPECT_EQ(reports, (QList<QPair<int, int>> {{4, 12}, {9, 12}, {10, 12}}));
    // The 100 ms pause falls between chunks, so three chunks give two pauses.
    EXPECT_EQ(rig.sleeper.waits, (QList<int> {100, 100}));
}

namespace {
// Runs `work` under the key and notes when it starts and ends.
QCoro::Task<> holdKey(SyncMutex& mutex, QString key, QStringList& log, QString name, bool fail)
{
    // The guard lives in the coroutine frame, so the key is released at the normal end and on the
    // throw below. The mutex and the log are references and must outlive the task.
    SyncMutex::Guard guard = co_await mutex.acquire(key);
    log << name + QStringLiteral(" in");
    co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    log << name + QStringLiteral(" out");
    if (fail)
        throw std::runtime_error("work failed");
}

// Swallows the failure of the task it takes over, so that awaiting a run meant to fail does not
// end the test.
QCoro::Task<> catching(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}
} // namespace

TEST(SyncMutexTest, WaitersRunInArrivalOrderAlsoAfterAThrow)
{
    SyncMutex mutex;
    QStringList log;
    auto a = catching(holdKey(mutex, QStringLiteral("k"), log, QStringLiteral("a"), true));
    auto b = catching(holdKey(mutex, QStringLiteral("k"), log, QStringLiteral("b"), false));
    auto c = catching(holdKey(mutex, QStringLiteral("k"), log, QStringLiteral("c"), false));
    // Task a took the free key at once and is asleep holding it; b and c are queued. The holder is
    // not counted as waiting.
    EXPECT_EQ(mutex.waiting(QStringLiteral("k")), 2);
    await(std::move(a));
    await(std::move(b));
    await(std::move(c));
    EXPECT_EQ(log,
        (QStringList {QStringLiteral("a in"), QStringLiteral("a out"), QStringLiteral("b in"), QStringLiteral("b out"),
            QStringLiteral("c in"), QStringLiteral("c out")}));
    EXPECT_FALSE(mutex.isHeld(QStringLiteral("k")));
}

TEST(SyncMutexTest, DifferentKeysRunSideBySide)
{
    SyncMutex mutex;
    QStringList log;
    auto a = holdKey(mutex, QStringLiteral("one"), log, QStringLiteral("a"), false);
    auto b = holdKey(mutex, QStringLiteral("two"), log, QStringLiteral("b"), false);
    // Both entered before either waited for the other.
    EXPECT_EQ(log, (QStringList {QStringLiteral("a in"), QStringLiteral("b in")}));
    await(std::move(a));
    await(std::move(b));
}

// A release passes the key on but leaves the waiter to the event loop, so the releasing code
// finishes its own step before any waiter runs.
TEST(SyncMutexTest, ReleaseWakesNoWaiterInline)
{
    SyncMutex mutex;
    QStringList log;
    // Keeps the guard alive after the holder coroutine has ended, so the test can choose the
    // moment of release.
    std::optional<SyncMutex::Guard> held;
    auto holder = [&]() -> QCoro::Task<> { held.emplace(co_await mutex.acquire(QStringLiteral("k"))); };
    await(holder());
    auto waiter = holdKey(mutex, QStringLiteral("k"), log, QStringLiteral("w"), false);
    held.reset();
    EXPECT_TRUE(log.isEmpty()); // the waiter resumes from the event loop
    // Since the key is never free between release and resumption, a newcomer cannot slip in ahead
    // of the waiter.
    EXPECT_TRUE(mutex.isHeld(QStringLiteral("k"))); // already handed to the waiter
    await(std::move(waiter));
    EXPECT_EQ(log.first(), QStringLiteral("w in"));
    mutex.release(QStringLiteral("nobody")); // nothing happens
}

TEST(SyncMutexTest, SynchronizedReleasesOnThrowAndReturnsTheResult)
{
    SyncMutex mutex;
    std::function<QCoro::Task<int>()> failing = []() -> QCoro::Task<int> {
        throw std::runtime_error("boom");
        co_return 0;
    };
    std::function<QCoro::Task<int>()> answering = []() -> QCoro::Task<int> { co_return 7; };
    EXPECT_THROW(await(mutex.synchronized<int>(QStringLiteral("k"), failing)), std::runtime_error);
    EXPECT_FALSE(mutex.isHeld(QStringLiteral("k")));
    // Uses the key of the run that threw, showing that it can be taken again and that the value of
    // the callback is passed through.
    EXPECT_EQ(await(mutex.synchronized<int>(QStringLiteral("k"), answering)), 7);
}

TEST(TransactionManagerTest, SecondRunFailsAtOnceAndAThrowUnmarks)
{
    TransactionManager manager;
    QStringList log;
    std::function<QCoro::Task<>()> slow = [&]() -> QCoro::Task<> {
        log << QStringLiteral("first");
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    };
    std::function<QCoro::Task<>()> second = [&]() -> QCoro::Task<> {
        log << QStringLiteral("second");
        co_return;
    };
    // Starts at once and is suspended in its sleep when the second run is tried. No name is given
    // to either run, so both fall under the same one, delete_sync.
    auto first = manager.executeInTransaction<void>(slow);
    try {
        await(manager.executeInTransaction<void>(second));
        FAIL() << "no failure";
    } catch (const SyncException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Транзакция delete_sync уже выполняется"));
        EXPECT_FALSE(e.isRetryable());
    }
    // The first run must end before the next one starts; otherwise that one would be refused with
    // a SyncException and never reach its own throw.
    await(std::move(first));
    std::function<QCoro::Task<>()> failing = []() -> QCoro::Task<> {
        throw std::runtime_error("boom");
        co_return;
    };
    // The callback's own error type comes through unchanged, and the mark is gone afterwards.
    EXPECT_THROW(await(manager.executeInTransaction<void>(failing)), std::runtime_error);
    EXPECT_FALSE(manager.isHeld(QString::fromLatin1(TransactionManager::deleteSync)));
    // "second" is missing because the refused run never called its callback; a clash fails and is
    // not queued as it would be with SyncMutex.
    EXPECT_EQ(log, QStringList {QStringLiteral("first")});
}
