/*
 * Drives PushBloc with events against a fresh database and recording sync engines, and checks the
 * states it shows. make() hands it a factory that keeps each engine in `engines`, so a test can
 * play the course of a download by setting engine states by name. Reads finish later in the event
 * loop, so the tests wait with settlesOn(), qWaitFor() or idle() before they look at the list.
 */
#include "bloc/push/push_bloc.h"
#include "data/repository/push_repository.h"

#include "await_task.h"
#include "loop_check.h"
#include "seam_fakes.h"
#include "storage_fixtures.h"

#include <QTest>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {

class PushBlocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = TestDatabase::freshProvider();
        repository = std::make_shared<PushRepository>(*provider);
    }
    // `count` messages, "m0" the newest, one minute apart.
    void store(int count)
    {
        for (int i = 0; i < count; ++i) {
            PushEntity push;
            push.uuid = QStringLiteral("m%1").arg(i);
            push.title = QStringLiteral("Title %1").arg(i);
            // m0 gets 1700000000000 and m1 gets 60000 ms less, so a list sorted newest first has
            // message mN at index N.
            push.dateCreate = DateTimeValue::fromMillis(1700000000000 - qint64(i) * 60000, true);
            await(repository->insertPush(push));
        }
    }
    std::shared_ptr<PushBloc> make(int waitMs = PushBloc::kSyncWaitMs)
    {
        // The fixture shares ownership, so a test can still inspect an engine after the holder has
        // closed it.
        auto makeEngine = [this]() -> std::shared_ptr<SyncEngine> {
            engines.push_back(std::make_shared<RecordingSync>());
            return engines.back();
        };
        return makeStateHolder<PushBloc>(repository, makeEngine, waitMs);
    }
    // Null in any other state, such as loading or error, so it needs a test before the list is
    // read.
    static const PushLoadedState* loaded(const PushBloc& bloc) { return std::get_if<PushLoadedState>(&bloc.state()); }
    // Waits until the holder shows a list that is not syncing and holds `size` messages.
    static bool settlesOn(const PushBloc& bloc, qsizetype size, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                const PushLoadedState* list = loaded(bloc);
                return list && !list->isSyncing && list->pushes.size() == size;
            },
            timeoutMs);
    }

    // Members are destroyed in reverse order, so the repository goes before the provider it was
    // built on.
    std::unique_ptr<DatabaseProvider> provider;
    std::shared_ptr<PushRepository> repository;
    std::vector<std::shared_ptr<RecordingSync>> engines;
};

} // namespace

TEST_F(PushBlocTest, PagesOfTenUntilAPageIsShort)
{
    struct Case {
        int stored;
        QList<int> sizes; // the list after each page
        QList<bool> hasMore;
    };
    // A full page leaves hasMore true. Ten stored messages therefore take a second, empty page to
    // find the end, while 23 end with the short page of three.
    const Case cases[] = {
        {4, {4}, {false}},
        {10, {10, 10}, {true, false}},
        {23, {10, 20, 23}, {true, true, false}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.stored);
        // Gives each row an empty database, as the rows reuse the same message ids.
        SetUp();
        store(test.stored);
        auto bloc = make();
        for (int page = 0; page < test.sizes.size(); ++page) {
            // The next page starts where the list ends: 0, 10, 20 for 23 messages.
            const int offset = loaded(*bloc) ? int(loaded(*bloc)->pushes.size()) : 0;
            bloc->add(LoadPushEvent {offset, 10});
            // The size alone would not do: with ten stored, both pages leave ten messages and only
            // hasMore changes.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    const PushLoadedState* list = loaded(*bloc);
                    return list && list->pushes.size() == test.sizes[page] && list->hasMore == test.hasMore[page];
                },
                5000));
        }
        EXPECT_EQ(loaded(*bloc)->pushes.first().uuid, QStringLiteral("m0"));
    }
}

TEST_F(PushBlocTest, APageRequestWhileOneIsReadIsDropped)
{
    store(15);
    auto bloc = make();
    bloc->add(LoadPushEvent {0, 10});
    bloc->add(LoadPushEvent {0, 10});
    ASSERT_TRUE(settlesOn(*bloc, 10));
    ASSERT_TRUE(TestAwait::idle(*bloc)); // the second request has had its turn
    EXPECT_EQ(loaded(*bloc)->pushes.size(), 10);
}

TEST_F(PushBlocTest, ADownloadKeepsTheListAndReloadsTheNewestTwentyWhenTheEngineEnds)
{
    store(5);
    auto bloc = make();
    bloc->add(LoadPushEvent {0, 10});
    ASSERT_TRUE(settlesOn(*bloc, 5));

    bloc->add(SyncPushFromServerEvent {});
    // No wait comes before these checks, so the engine must exist and the list be marked as
    // syncing by the time add() returns.
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_EQ(engines[0]->requests, QStringList {QStringLiteral("SyncPushEvent")});
    ASSERT_TRUE(loaded(*bloc));
    EXPECT_TRUE(loaded(*bloc)->isSyncing);
    EXPECT_EQ(loaded(*bloc)->pushes.size(), 5);

    store(25); // the download stored more
    engines[0]->setState(QStringLiteral("SyncLoadingState"));
    EXPECT_TRUE(loaded(*bloc)->isSyncing);
    // This state ends the wait, whereas the loading state above left the list syncing.
    engines[0]->setState(QStringLiteral("SyncPushCompleteState"));
    ASSERT_TRUE(settlesOn(*bloc, 20));
    EXPECT_TRUE(loaded(*bloc)->hasMore);
    EXPECT_TRUE(engines[0]->closed);

    // The engine's error and the end of its handler end the wait as well.
    bloc->add(SyncPushFromServerEvent {});
    // Each download gets a new engine, hence index 1 here and 2 below.
    engines[1]->setState(QStringLiteral("SyncErrorState"));
    ASSERT_TRUE(settlesOn(*bloc, 20));
    bloc->add(SyncPushFromServerEvent {});
    engines[2]->finish(QStringLiteral("SyncPushEvent"));
    ASSERT_TRUE(settlesOn(*bloc, 20));
}

TEST_F(PushBlocTest, AnEngineThatNeverAnswersEndsTheWaitAfterItsLimit)
{
    store(3);
    // A limit of 200 ms replaces the default, so the test need not sit it out.
    auto bloc = make(200);
    bloc->add(SyncPushFromServerEvent {});
    // With no list loaded before, there is nothing to keep on screen and the loading state is
    // shown.
    EXPECT_TRUE(std::holds_alternative<PushLoadingState>(bloc->state()));
    ASSERT_TRUE(settlesOn(*bloc, 3, 3000));
    EXPECT_TRUE(engines[0]->closed);
}

TEST_F(PushBlocTest, MarkingReadChangesTheRowInPlace)
{
    store(3);
    auto bloc = make();
    bloc->add(LoadPushEvent {0, 10});
    ASSERT_TRUE(settlesOn(*bloc, 3));
    bloc->add(MarkPushAsReadEvent {QStringLiteral("m1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(*bloc)->pushes[1].isRead; }, 5000));
    EXPECT_FALSE(loaded(*bloc)->pushes[0].isRead);
    // Read back from the database, to show that the mark was stored and not just displayed.
    const auto stored = await(repository->getPushList(10, 0));
    EXPECT_TRUE(stored[1].isRead);
}

TEST_F(PushBlocTest, AFailedReadShowsTheErrorAndAFailedReadMarkShowsNothing)
{
    store(2);
    auto bloc = make();
    bloc->add(LoadPushEvent {0, 10});
    ASSERT_TRUE(settlesOn(*bloc, 2));
    // Without the table both the mark and the refresh fail in the database, while the loaded list
    // is still in memory.
    TestDatabase::exec(*provider, QStringLiteral("DROP TABLE Push"));
    bloc->add(MarkPushAsReadEvent {QStringLiteral("m0")});
    ASSERT_TRUE(TestAwait::idle(*bloc));
    ASSERT_TRUE(loaded(*bloc));
    EXPECT_FALSE(loaded(*bloc)->pushes[0].isRead);
    bloc->add(RefreshPushListEvent {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<PushErrorState>(bloc->state()); }, 5000));
    EXPECT_FALSE(std::get<PushErrorState>(bloc->state()).message.isEmpty());
}
