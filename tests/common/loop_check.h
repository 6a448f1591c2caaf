#pragma once

#include "await_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

// Waits that watch the event loop. While they wait, a timer ticks on the test's
// thread: work that runs on a worker thread must leave that loop free. When the
// timer starves (no tick for `kStarvedMs`: something blocked the loop), the wait
// fails. The holder tests wait for their holders with idle(); awaitChecked() is
// TestAwait::await with the same watch.
namespace TestAwait {

inline constexpr int kTickMs = 5;
inline constexpr int kStarvedMs = 5000;

// Measures the longest gap between the ticks of a timer on this thread's loop.
class LoopWatch {
public:
    explicit LoopWatch(int tickMs = kTickMs)
    {
        m_sinceTick.start();
        m_timer.setInterval(tickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            ++m_ticks;
            m_longestGap = std::max(m_longestGap, m_sinceTick.restart());
        });
        m_timer.start();
    }
    // The longest gap so far, the one still open included.
    qint64 longestGapMs() const { return std::max(m_longestGap, m_sinceTick.elapsed()); }
    int ticks() const { return m_ticks; }
    bool starved(int limitMs = kStarvedMs) const { return longestGapMs() > limitMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestGap = 0;
    int m_ticks = 0;
};

inline std::runtime_error starvedError(const LoopWatch& watch)
{
    return std::runtime_error(
        "the event loop starved for " + std::to_string(watch.longestGapMs()) + " ms while the test waited");
}

// TestAwait::await with the loop watched: fails as well when the loop starved.
template <typename T>
T awaitChecked(QCoro::Task<T> task, int timeoutMs = 10000, int starvedMs = kStarvedMs)
{
    LoopWatch watch;
    if constexpr (std::is_void_v<T>) {
        await(std::move(task), timeoutMs);
        if (watch.starved(starvedMs))
            throw starvedError(watch);
    } else {
        T result = await(std::move(task), timeoutMs);
        if (watch.starved(starvedMs))
            throw starvedError(watch);
        return result;
    }
}

template <typename H>
int runningHandlersOf(const H& holder)
{
    if constexpr (requires { holder->runningHandlers(); })
        return holder->runningHandlers();
    else
        return holder.runningHandlers();
}

// Runs the event loop until `condition` holds; false after `timeoutMs`. Objects
// deleted later are deleted on the way, as QTest::qWaitFor does.
template <typename F>
bool until(F condition, int timeoutMs)
{
    if (condition())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    return condition();
}

// Waits until every holder given (a reference, pointer or shared pointer) has no
// handler running; false on time-out or when the event loop starved meanwhile.
template <typename... Holders>
[[nodiscard]] bool idleWithin(int timeoutMs, const Holders&... holders)
{
    LoopWatch watch;
    const bool idle = until([&] { return ((runningHandlersOf(holders) == 0) && ...); }, timeoutMs);
    if (watch.starved())
        qWarning("%s", starvedError(watch).what());
    return idle && !watch.starved();
}

template <typename... Holders>
[[nodiscard]] bool idle(const Holders&... holders)
{
    return idleWithin(10000, holders...);
}

} // namespace TestAwait
