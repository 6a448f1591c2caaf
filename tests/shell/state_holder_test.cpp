/*
 * Checks how state changes are announced, how a bloc schedules its event handlers, and how a
 * holder is disposed of while handlers are suspended. Events enter through add(), eventMode()
 * decides how they are scheduled, and onEvent() passes each one to the on() overload for its type.
 * The effects show in a log, a refresh counter and a destroyed flag. Slow handlers wait on timers,
 * so they resume only while the test runs the event loop. The log and the flag are locals of the
 * test, so a holder has to end before they go out of scope.
 */
#include "loop_check.h"
#include "state_holder/bloc.h"
#include "state_holder/cubit.h"

#include "await_task.h"

#include <QCoroTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Loaded {
    int value;
};
struct Idle { };
using CounterState = std::variant<Idle, Loaded>;

class CounterCubit : public Cubit<CounterState> {
public:
    CounterCubit()
        : Cubit(Idle {})
    {
    }
    void load(int v) { emitState(Loaded {v}); }
};

struct SlowEvent {
    int value;
};
struct FastEvent {
    int value;
};
struct RefreshEvent { };
struct QueueEvent {
    int value;
};
using TestEvent = std::variant<SlowEvent, FastEvent, RefreshEvent, QueueEvent>;

// The timer is a local of the coroutine, so it lives in the coroutine's frame across the
// suspension and the caller has nothing to keep alive.
QCoro::Task<> sleepMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

class TestBloc : public Bloc<TestEvent, CounterState> {
public:
    TestBloc(std::vector<int>* log, bool* destroyed)
        : Bloc(Idle {})
        , m_log(log)
        , m_destroyed(destroyed)
    {
    }
    ~TestBloc() override { *m_destroyed = true; }

    // The on() overloads are not virtual, so `this` is passed with its concrete type for the right
    // one to be chosen. A new alternative in TestEvent needs its own overload here.
    QCoro::Task<> onEvent(TestEvent event) override { return dispatchEvent(this, std::move(event)); }
    // A refresh is dropped while another runs, queue events wait their turn, and the slow and fast
    // events fall through to running side by side.
    EventMode eventMode(const TestEvent& event) const override
    {
        if (std::holds_alternative<RefreshEvent>(event))
            return EventMode::Droppable;
        if (std::holds_alternative<QueueEvent>(event))
            return EventMode::Sequential;
        return EventMode::Concurrent;
    }

    QCoro::Task<> on(SlowEvent e)
    {
        co_await sleepMs(60);
        m_log->push_back(e.value); // touches the object after the wait
        emitState(Loaded {e.value});
    }
    // Never suspends, so once started it runs to its end in one go; the co_return is what makes it
    // a coroutine.
    QCoro::Task<> on(FastEvent e)
    {
        m_log->push_back(e.value);
        emitState(Loaded {e.value});
        co_return;
    }
    QCoro::Task<> on(RefreshEvent)
    {
        // Counted before the wait, so a test can tell straight after add() whether the handler
        // started.
        ++refreshes;
        co_await sleepMs(40);
    }
    QCoro::Task<> on(QueueEvent e)
    {
        // The wait leaves time for a later queue event to overlap this one if it were not held
        // back.
        co_await sleepMs(10);
        m_log->push_back(e.value);
    }

    int refreshes = 0;

private:
    std::vector<int>* m_log;
    bool* m_destroyed;
};

// Waits by running the event loop rather than blocking the thread, so suspended handlers and
// deferred deletions can go on meanwhile.
void spin(int ms)
{
    TestAwait::await(sleepMs(ms));
}

// Runs the event loop until the condition holds (generous limit for a loaded machine).
bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 5000);
}

} // namespace

// A holder class cannot be made but through makeStateHolder.
static_assert(std::is_abstract_v<CounterCubit> && std::is_abstract_v<TestBloc>);

TEST(CubitTest, EmitsAndAnnouncesUntilClosed)
{
    auto cubit = makeStateHolder<CounterCubit>();
    QSignalSpy spy(cubit.get(), &StateHolder::changed);
    cubit->load(3);
    ASSERT_EQ(spy.count(), 1);
    ASSERT_TRUE(std::holds_alternative<Loaded>(cubit->state()));
    EXPECT_EQ(std::get<Loaded>(cubit->state()).value, 3);

    cubit->close();
    // After close() the new value is neither announced nor stored: the state stays at 3.
    cubit->load(4);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(std::get<Loaded>(cubit->state()).value, 3);
}

TEST(BlocTest, HandlersOfDifferentEventsInterleave)
{
    std::vector<int> log;
    bool destroyed = false;
    auto bloc = makeStateHolder<TestBloc>(&log, &destroyed);
    // The slow handler suspends for 60 ms before it logs, so the fast one, added second, logs
    // first: 2, then 1.
    bloc->add(SlowEvent {1});
    bloc->add(FastEvent {2});
    ASSERT_TRUE(waitFor([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<int> {2, 1}));
    bloc.reset();
    EXPECT_TRUE(waitFor([&] { return destroyed; })) << "the holder ends before the locals it writes to";
}

TEST(BlocTest, DisposeWaitsForRunningHandlersBeforeDeleting)
{
    std::vector<int> log;
    bool destroyed = false;
    auto bloc = makeStateHolder<TestBloc>(&log, &destroyed);
    // The owner is given up below while the object lives on, so this pointer is the way to reach
    // it. A QPointer turns null if the object is deleted.
    QPointer<TestBloc> alive(bloc.get());
    bloc->add(SlowEvent {7});
    bloc.reset();
    // 10 ms is well short of the slow handler's 60 ms, so the handler is still suspended, yet the
    // loop has run long enough for a premature deletion to show.
    spin(10);
    EXPECT_FALSE(destroyed) << "deleted while a handler still runs";
    EXPECT_TRUE(alive->isClosed());
    alive->add(FastEvent {8}); // closed: ignored
    EXPECT_TRUE(waitFor([&] { return destroyed; }));
    EXPECT_EQ(log, (std::vector<int> {7})) << "the resumed handler ran, the late event did not";
}

TEST(BlocTest, IdleHolderIsDeletedSoonAfterDispose)
{
    std::vector<int> log;
    bool destroyed = false;
    auto holder = makeStateHolder<TestBloc>(&log, &destroyed);
    // Even with no handler running, the test does not expect the deletion inside reset(); it lets
    // the event loop bring it about.
    holder.reset();
    EXPECT_TRUE(waitFor([&] { return destroyed; }));
}

TEST(BlocTest, DroppableEventsArrivingWhileOneRunsAreDropped)
{
    std::vector<int> log;
    bool destroyed = false;
    auto bloc = makeStateHolder<TestBloc>(&log, &destroyed);
    // The first handler runs up to its wait inside add(), so the count is 1 at once. The second
    // event finds it running and is dropped.
    bloc->add(RefreshEvent {});
    bloc->add(RefreshEvent {});
    EXPECT_EQ(bloc->refreshes, 1);
    // Checking again once the bloc is idle tells dropped from postponed: a queued refresh would
    // have raised the count to 2 by now.
    ASSERT_TRUE(TestAwait::idle(bloc));
    EXPECT_EQ(bloc->refreshes, 1);
    bloc->add(RefreshEvent {});
    EXPECT_EQ(bloc->refreshes, 2);
    ASSERT_TRUE(TestAwait::idle(bloc));
    bloc.reset();
    EXPECT_TRUE(waitFor([&] { return destroyed; })) << "the holder ends before the locals it writes to";
}

TEST(BlocTest, SequentialEventsRunOneAfterAnotherInOrder)
{
    std::vector<int> log;
    bool destroyed = false;
    auto bloc = makeStateHolder<TestBloc>(&log, &destroyed);
    for (int i = 1; i <= 4; ++i)
        bloc->add(QueueEvent {i});
    // Events waiting in the queue do not count as running: four were added and one handler is
    // active.
    EXPECT_EQ(bloc->runningHandlers(), 1);
    ASSERT_TRUE(waitFor([&] { return log.size() == 4; }));
    EXPECT_EQ(log, (std::vector<int> {1, 2, 3, 4}));
    EXPECT_EQ(bloc->runningHandlers(), 0);
    bloc.reset();
    EXPECT_TRUE(waitFor([&] { return destroyed; })) << "the holder ends before the locals it writes to";
}

namespace {

// The whole holder one event at a time; FastEvent stays concurrent.
class OneAtATimeBloc : public TestBloc {
public:
    OneAtATimeBloc(std::vector<int>* log, bool* destroyed)
        : TestBloc(log, destroyed)
    {
        // Set in the constructor so that it is in force before the first add().
        setOneAtATime(true);
    }
    EventMode eventMode(const TestEvent& event) const override
    {
        // Replaces the base class's choice: a refresh, droppable there, now waits in the same
        // queue as the slow events instead of being dropped.
        return std::holds_alternative<FastEvent>(event) ? EventMode::Concurrent : EventMode::Sequential;
    }
};

struct Refreshed {
    // Exempts this state from the equality rule, so a second refresh in a row is still announced.
    static constexpr bool alwaysNew = true;
};
using KeyedState = std::variant<Idle, Loaded, Refreshed>;

class DistinctCubit : public Cubit<KeyedState> {
public:
    DistinctCubit()
        : Cubit(Idle {})
    {
    }
    void load(int v) { emitState(Loaded {v}); }
    void refresh() { emitState(Refreshed {}); }

protected:
    bool equalStates(const KeyedState& current, const KeyedState& next) const override
    {
        // Compares only which alternative is held, not its value, so Loaded {1} and Loaded {2}
        // count as equal.
        return sameStateKind(current, next);
    }
};

} // namespace

TEST(BlocTest, OneAtATimeHolderStartsEachEventAfterTheSenderAndThePreviousHandler)
{
    std::vector<int> log;
    bool destroyed = false;
    auto bloc = makeStateHolder<OneAtATimeBloc>(&log, &destroyed);
    bloc->add(SlowEvent {1});
    bloc->add(RefreshEvent {});
    bloc->add(SlowEvent {2});
    EXPECT_EQ(bloc->refreshes, 0) << "nothing starts inside the sending code";
    bloc->add(FastEvent {9}); // concurrent kinds run beside the queue
    EXPECT_EQ(log, (std::vector<int> {9}));
    // The refresh adds nothing to the log, but it stands between the two slow events in the queue,
    // so once 2 is logged it must have run.
    ASSERT_TRUE(waitFor([&] { return log.size() == 3; }));
    EXPECT_EQ(log, (std::vector<int> {9, 1, 2}));
    EXPECT_EQ(bloc->refreshes, 1);

    // Disposed with events still waiting: they are dropped and the holder ends.
    bloc->add(SlowEvent {3});
    bloc->add(SlowEvent {4});
    // Neither event has started yet, since nothing starts inside the sending code, so both are
    // still waiting when the owner lets go.
    bloc.reset();
    EXPECT_TRUE(waitFor([&] { return destroyed; }));
    EXPECT_EQ(log.size(), 3u);
}

TEST(CubitTest, OptInRuleDropsAStateEqualToTheCurrentOneUnlessAlwaysNew)
{
    auto cubit = makeStateHolder<DistinctCubit>();
    QSignalSpy spy(cubit.get(), &StateHolder::changed);
    cubit->load(1);
    cubit->load(2); // same alternative: equal, not announced
    cubit->refresh();
    cubit->refresh(); // always new
    // One for leaving Idle, none for the second load, and one for each refresh.
    EXPECT_EQ(spy.count(), 3);
}
