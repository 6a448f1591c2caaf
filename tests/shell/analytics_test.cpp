/*
 * Checks that the analytics service turns a logging call into exactly one line of text, and that
 * the HTTP sink posts such a line to a server. The first two tests hand the service a recording
 * sink and compare what it stored, so they need no network. The last test leaves the service out:
 * it starts a local HTTP server, drives HttpAnalyticsSink directly and reads back the bodies and
 * key headers that arrive. In both halves the key reaches the sink through activate.
 */
#include "core/services/analytics_service.h"

#include "seam_fakes.h"
#include "test_environment.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {
// GoogleTest builds a new fixture object for each TEST_F, so events and the key recorded by one
// test are not seen by the next.
class AnalyticsTest : public ::testing::Test {
protected:
    // Must stay declared above service: members are initialised in declaration order, and service
    // is built from *sink.
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    AnalyticsService service {*sink};
};
} // namespace

TEST_F(AnalyticsTest, EventTexts)
{
    auto& a = service;
    // Each pair holds a call and the exact text it must produce. The lambdas run later, in the
    // loop below, and capture the reference a, so they must not outlive this test body.
    const std::vector<std::pair<std::function<void()>, QString>> cases = {
        {[&] { a.logScreenView(QStringLiteral("ProjectsScreen")); }, QStringLiteral("screen_view: ProjectsScreen")},
        {[&] { a.logProjectView(12); }, QStringLiteral("project_view: 12")},
        {[&] { a.logProjectEdit(12); }, QStringLiteral("project_edit: 12")},
        {[&] { a.logProjectCopy(12); }, QStringLiteral("project_copy: 12")},
        {[&] { a.logProjectDelete(12); }, QStringLiteral("project_delete: 12")},
        {[&] { a.logProjectSync(12); }, QStringLiteral("project_sync: 12")},
        {[&] { a.logRoomCreate(3); }, QStringLiteral("room_create: project_id=3")},
        {[&] { a.logRoomView(3, 7); }, QStringLiteral("room_view: project_id=3, room_id=7")},
        {[&] { a.logRoomEdit(3, 7); }, QStringLiteral("room_edit: project_id=3, room_id=7")},
        {[&] { a.logRoomDelete(3, 7); }, QStringLiteral("room_delete: project_id=3, room_id=7")},
        {[&] { a.logEstimateCreate(5); }, QStringLiteral("estimate_create: project_id=5")},
        {[&] { a.logEstimateExport(5); }, QStringLiteral("estimate_export: project_id=5, format=send")},
        {[&] { a.logComplexShapeAdd(QStringLiteral("L")); }, QStringLiteral("complex_shape_add: shape_type=L")},
        {[&] { a.logComplexShapeEdit(9); }, QStringLiteral("complex_shape_edit: shape_id=9")},
        {[&] { a.logComplexShapeDelete(9); }, QStringLiteral("complex_shape_delete: shape_id=9")},
        {[&] { a.logHoleAdd(QStringLiteral("Окно")); }, QStringLiteral("hole_add: hole_type=Окно")},
        {[&] { a.logHoleEdit(4, QStringLiteral("Дверь")); }, QStringLiteral("hole_edit: hole_id=4, hole_type=Дверь")},
        {[&] { a.logUserAction({}); }, QStringLiteral("user_action: hole_type_change")},
        {[&] {
             // With a parameter the text gains " hole_type=Окно" after the fixed words, joined by
             // a space; the empty map above adds nothing, not even the space.
             a.logUserAction({{QStringLiteral("hole_type"), QStringLiteral("Окно")}});
         },
            QStringLiteral("user_action: hole_type_change hole_type=Окно")},
        {[&] { a.logFilter(QStringLiteral("2")); }, QStringLiteral("filter: project_status=2")},
        {[&] { a.logSearch(QStringLiteral("кухня")); }, QStringLiteral("search: кухня")},
        {[&] { a.logTutorialStart(); }, QStringLiteral("tutorial_start: projects")},
        {[&] { a.logTutorialSkip(); }, QStringLiteral("tutorial_skip: projects")},
        {[&] { a.logTutorialComplete(); }, QStringLiteral("tutorial_complete: projects")},
        {[&] { a.logSettingsChange(); }, QStringLiteral("settings_change: details=saved")},
        {[&] { a.logCustomEvent(QStringLiteral("room_copy")); }, QStringLiteral("room_copy")},
        {[&] { a.logCustomEvent(QStringLiteral("room_copy"), AnalyticsParams {}); }, QStringLiteral("room_copy")},
        {[&] {
             // Parameters follow a colon, joined by ", ", with project_id before room_id. Without
             // parameters, or with an empty set, the text is the bare event name and has no colon.
             a.logCustomEvent(QStringLiteral("room_copy"),
                 AnalyticsParams {{QStringLiteral("project_id"), QStringLiteral("12")},
                     {QStringLiteral("room_id"), QStringLiteral("40")}});
         },
            QStringLiteral("room_copy: project_id=12, room_id=40")},
    };
    for (const auto& [call, expected] : cases) {
        // Drops the previous call's event, so the size check below counts this call alone.
        sink->events.clear();
        call();
        // Has to be an ASSERT: front() on an empty list is undefined, so the test must stop here
        // if nothing was recorded.
        ASSERT_EQ(sink->events.size(), 1);
        EXPECT_EQ(sink->events.front(), expected);
    }
}

TEST_F(AnalyticsTest, EventsBeforeActivationReachTheSink)
{
    auto& a = service;
    a.logProjectView(1);
    a.activate(QStringLiteral("key"));
    a.logProjectView(2);
    // Comparing the whole list checks the order too, and that activation neither drops, repeats
    // nor adds an event.
    EXPECT_EQ(sink->events, (QStringList {QStringLiteral("project_view: 1"), QStringLiteral("project_view: 2")}));
    EXPECT_EQ(sink->key, QStringLiteral("key"));
}

// The real sink posts {"event": text} with the key in a header to a web address,
// and only logs when the address is missing or not http(s).
TEST(HttpAnalyticsSinkTest, PostsTheEventWithTheKeyOnlyToAWebAddress)
{
    QHttpServer server;
    QList<QPair<QByteArray, QByteArray>> received; // body, key header
    server.route(QStringLiteral("/events"), [&received](const QHttpServerRequest& request) {
        received.append({request.body(), request.value("X-Api-Key")});
        return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
    });
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The chosen number
    // is returned, and 0 means that listening failed.
    const quint16 port = server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    ASSERT_NE(port, 0);

    HttpAnalyticsSink sink(QStringLiteral("http://127.0.0.1:%1/events").arg(port));
    sink.activate(QStringLiteral("key-1"));
    sink.reportEvent(QStringLiteral("project_view: 12"));
    // Client and server share this thread, so the wait has to run the event loop; a plain sleep
    // would leave the request unsent and unanswered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received.front().first, QByteArray(R"({"event":"project_view: 12"})"));
    EXPECT_EQ(received.front().second, QByteArray("key-1"));

    // The ftp address carries the server's own port and path, so a sink that ignored the scheme
    // would be pointed at this very server.
    for (const QString& endpoint :
        {QString(), QStringLiteral("file:///tmp/events"), QStringLiteral("ftp://127.0.0.1:%1/events").arg(port)}) {
        HttpAnalyticsSink quiet(endpoint);
        quiet.reportEvent(QStringLiteral("project_view: 13")); // logged only: nothing to wait for
    }
    sink.reportEvent(QStringLiteral("project_view: 14")); // a marker that arrives after them
    // Waits for "at least 2", so an unwanted extra post ends the wait and fails the exact count
    // below, instead of running into the timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 2; }, 5000));
    EXPECT_EQ(received.size(), 2);
    EXPECT_EQ(received.back().first, QByteArray(R"({"event":"project_view: 14"})"));
}
