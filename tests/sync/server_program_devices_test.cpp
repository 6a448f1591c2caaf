// Devices against the tarvik-server program, as users run it, with a proxy between a
// device and the program that can hold a request back: the base of the rows where
// two devices overlap.
#include "holding_proxy.h"
#include "server_program.h"
#include "sync_device_rig.h"

#include <gtest/gtest.h>

namespace {

const QString kProgramRowProject = QStringLiteral("7c1f0e52-3a4b-4c5d-8e6f-000000000001");

// The row goes in with isEdited = 1 and version 1, as an unsent local change, which is what makes
// the device's next sync upload it.
void createProgramRowProject(SyncDevice& d, const QString& title)
{
    d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, projectSquare, "
                          "projectSum, status, dateCreate, dateUpdate) VALUES(?, ?, 1, 1, 0, 0, 0, 0, 0, "
                          "'2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000')"),
        {kProgramRowProject, title});
}

} // namespace

TEST(ServerProgramDevices, AHeldRequestWaitsAtTheProxyAndGoesOnWhenReleased)
{
    ServerProgram server;
    ASSERT_TRUE(server.started()) << TARVIK_SERVER_PROGRAM;
    HoldingProxy proxy(server.url);
    // A talks to the server directly, so a hold at the proxy can delay only B's requests.
    SyncDevice a(server.url, server.token, QStringLiteral("A"));
    SyncDevice b(proxy.url(), server.token, QStringLiteral("B"));

    createProgramRowProject(a, QStringLiteral("Квартира"));
    ASSERT_TRUE(a.fullSync());
    ASSERT_TRUE(std::holds_alternative<SyncCompleteState>(a.bloc->state()));
    // The project must be on the server before B starts; otherwise the count of 0 below would not
    // show that the hold kept it back.
    ASSERT_TRUE(server.record(QStringLiteral("projects"), kProgramRowProject).has_value());

    // The hold is set before the sync is queued, so that B's download cannot slip past it.
    proxy.hold(QStringLiteral("GET sync/projects/get"));
    b.enter();
    // The event is only queued here: waiting for the run to end before release() would stall, as
    // its download is held.
    b.bloc->add(SyncAllEvent {});
    ASSERT_TRUE(proxy.waitHeld());
    EXPECT_EQ(b.value(QStringLiteral("SELECT COUNT(*) FROM Project WHERE uuid = ?"), {kProgramRowProject}).toInt(), 0);
    proxy.release();
    ASSERT_TRUE(TestAwait::idle(b.bloc));
    EXPECT_TRUE(std::holds_alternative<SyncCompleteState>(b.bloc->state()));
    EXPECT_EQ(b.value(QStringLiteral("SELECT title FROM Project WHERE uuid = ?"), {kProgramRowProject}).toString(),
        QStringLiteral("Квартира"));
    // A lower bound, so further downloads in the same run do not fail the test.
    EXPECT_GE(proxy.count(QStringLiteral("GET sync/projects/get")), 1);
    EXPECT_TRUE(proxy.waitAnswered());
}
