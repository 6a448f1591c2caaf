// One run at a time: the engine's runs that write synced records never interleave,
// against the tarvik-server program through a proxy that holds a run's request back.
#include "holding_proxy.h"
#include "server_program.h"
#include "sync_device_rig.h"

#include "core/services/sync_engine.h"

#include <gtest/gtest.h>

namespace OneRunTest {
namespace {

QString oneRunUuid(int i)
{
    return QStringLiteral("0e1a0000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

void createOneRunProject(SyncDevice& d, const QString& uuid, const QString& title)
{
    d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, projectSquare, "
                          "projectSum, status, dateCreate, dateUpdate) VALUES(?, ?, 1, 1, 0, 0, 0, 0, 0, "
                          "'2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000')"),
        {uuid, title});
}

} // namespace
} // namespace OneRunTest

using namespace OneRunTest;

// The periodic full sync and the sync screen's "upload and merge" asked for together:
// while the full sync's upload is held at the proxy, the second run sends nothing; it
// starts once the full sync has ended, and its requests all come after the full
// sync's.
TEST(OneRun, TheFullSyncAndTheScreensUploadNeverInterleave)
{
    ServerProgram server;
    ASSERT_TRUE(server.started()) << TARVIK_SERVER_PROGRAM;
    HoldingProxy proxy(server.url);
    SyncDevice a(proxy.url(), server.token, QStringLiteral("A"));
    createOneRunProject(a, oneRunUuid(1), QStringLiteral("Квартира"));
    createOneRunProject(a, oneRunUuid(2), QStringLiteral("Офис"));

    qsizetype seenAtFullEnd = -1;
    qsizetype seenAtSecondStart = -1;
    bool secondWaits = false;
    QObject::connect(a.bloc.get(), &StateHolder::changed, [&] {
        const SyncCompleteState* done = syncCompleteOf(a.bloc->state());
        const bool fullEnded
            = (done && done->syncType == SyncType::all) || std::holds_alternative<SyncErrorState>(a.bloc->state());
        if (fullEnded && seenAtFullEnd < 0)
            seenAtFullEnd = proxy.seen().size();
    });
    QObject::connect(a.bloc.get(), &SyncBloc::handlerWaiting,
        [&](const QString& name) { secondWaits = secondWaits || name == QLatin1String(SyncEvents::syncProjects); });
    QObject::connect(a.bloc.get(), &SyncBloc::handlerStarted, [&](const QString& name) {
        if (name == QLatin1String(SyncEvents::syncProjects))
            seenAtSecondStart = proxy.seen().size();
    });

    proxy.hold(QStringLiteral("POST sync/project"));
    a.enter();
    a.bloc->add(SyncAllEvent {});
    ASSERT_TRUE(proxy.waitHeld());
    const qsizetype seenWhileHeld = proxy.seen().size();
    a.bloc->add(SyncProjectsEvent {false});
    ASSERT_TRUE(TestAwait::until([&] { return secondWaits; }, 10000));
    EXPECT_TRUE(a.bloc->manualSyncInProgress());
    EXPECT_EQ(proxy.seen().size(), seenWhileHeld) << "the second run sent nothing while the first runs";
    EXPECT_EQ(seenAtSecondStart, -1);

    proxy.release();
    ASSERT_TRUE(TestAwait::idleWithin(30000, a.bloc));
    ASSERT_GE(seenAtFullEnd, 0);
    EXPECT_EQ(seenAtSecondStart, seenAtFullEnd) << "nothing between the full sync's end and the second run's start";
    EXPECT_GT(proxy.seen().size(), seenAtSecondStart) << "the second run did its work after it";
    EXPECT_EQ(a.bloc->syncCounter(), 1);
    const SyncCompleteState* last = syncCompleteOf(a.bloc->state());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->syncType, SyncType::projects);
    EXPECT_EQ(server.records(QStringLiteral("projects")).size(), 2);
    EXPECT_EQ(a.value(QStringLiteral("SELECT COUNT(*) FROM Project WHERE isEdited > 0")).toInt(), 0);
}
