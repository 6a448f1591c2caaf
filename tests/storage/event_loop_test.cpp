// The awaiting helper's loop check: awaiting a job on the database's worker leaves
// the test's event loop turning, and a wait on a blocked loop fails.
#include "loop_check.h"
#include "storage_fixtures.h"

#include "data/sqlite/database.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

TEST(EventLoop, KeepsTurningWhileAJobRunsOnTheWorker)
{
    std::unique_ptr<DatabaseProvider> provider = TestDatabase::freshProvider();
    std::shared_ptr<Database> db = TestAwait::await(provider->database());
    // The job on the worker ends only once a timer on this thread has ticked,
    // which it could not while awaiting the job blocked the loop.
    std::atomic<int> ticks {0};
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    const bool ticked = TestAwait::awaitChecked(db->run([&ticks](Connection&) {
        const QDeadlineTimer deadline(5000);
        while (ticks.load() < 20 && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        return ticks.load() >= 20;
    }));
    EXPECT_TRUE(ticked);
}

TEST(EventLoop, AWaitOnABlockedLoopFails)
{
    // Resumes from the loop, then holds the test's thread past the starvation limit
    // given to the wait.
    auto blocking = []() -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 60)
            QThread::yieldCurrentThread();
    };
    EXPECT_THROW(TestAwait::awaitChecked(blocking(), 10000, 20), std::runtime_error);
    EXPECT_NO_THROW(TestAwait::awaitChecked(blocking(), 10000, 5000));
}
