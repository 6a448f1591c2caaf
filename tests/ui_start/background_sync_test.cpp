/*
 * Drives BackgroundSync through user announcements, lifecycle reports and engine statuses, and
 * checks what it asks of the sync engines and shows over the navigator. Two kinds of time are in
 * play: timers run in real time and fire only while a test spins the event loop, whereas the
 * two-second gap between full syncs is measured on a clock the test moves by hand. Full syncs go
 * to one shared engine, pushes to engines made on request. Notices are read back as labels found
 * under the navigator widget.
 */
#include "interface_language_scope.h"
#include "start_fakes.h"
#include "test_shots.h"

#include "core/services/interface_texts.h"
#include "core/services/monotonic_clock.h"
#include "l10n/app_localizations.h"
#include "ui/background_sync.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class BackgroundSyncTest : public ::testing::Test {
protected:
    BackgroundSyncTest()
    {
        sync = std::make_unique<BackgroundSync>(BackgroundSync::Seams {session, engine,
            [this] {
                // Each call makes a new engine and keeps a pointer to it, so a test can still look
                // at an engine after the sync has let go of it.
                auto made = std::make_shared<RecordingSync>();
                pushEngines << made;
                return made;
            },
            [this] { return pushStore; }, popup, lifecycle, clock, [this] { return &navigator; },
            BackgroundSync::Periods {40, 2000, 10, 10}});
        sync->initState();
    }

    void signIn()
    {
        // The user must be in place before the announcement, which is what starts the timer. The
        // token is there for the log test to search for.
        session.user = UserEntity {};
        session.user->id = 7;
        session.user->api_token = QStringLiteral("secret-token");
        session.announce();
    }

    FakeUserSession session;
    std::shared_ptr<RecordingSync> engine = std::make_shared<RecordingSync>();
    QList<std::shared_ptr<RecordingSync>> pushEngines;
    std::shared_ptr<FakePushStore> pushStore = std::make_shared<FakePushStore>();
    RecordingPopup popup;
    AppLifecycle lifecycle;
    ManualMonotonicClock clock;
    QWidget navigator;
    // Declared last and therefore destroyed first, while the fakes handed to it still exist.
    std::unique_ptr<BackgroundSync> sync;
};

} // namespace

TEST_F(BackgroundSyncTest, FirstFullSyncOnePeriodAfterTheFirstUser)
{
    EXPECT_EQ(session.inits, 1);
    session.announce(); // no user yet: no timer
    EXPECT_FALSE(sync->timerStarted());
    signIn();
    EXPECT_TRUE(sync->timerStarted());
    EXPECT_TRUE(engine->requests.isEmpty()) << "the first tick comes one period later";
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->requests.size() == 1; }, 5000));
    EXPECT_EQ(engine->requests.first(), QStringLiteral("SyncAllEvent"));

    // A second user state starts no second timer.
    session.announce();
    EXPECT_EQ(sync->findChildren<QTimer*>().size(), 1);
    // Ticks within two seconds of the last start ask for nothing.
    clock.advance(2000);
    // The clock stands still by itself, so real ticks keep coming but bring no second sync until
    // it has moved the full 2000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->requests.size() == 2; }, 5000));
}

namespace {
QStringList g_logLines;
void captureLine(QtMsgType, const QMessageLogContext&, const QString& line)
{
    g_logLines << line;
}
} // namespace

TEST_F(BackgroundSyncTest, LogLinesMarkTheUserWithoutItsToken)
{
    g_logLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLine);
    signIn();
    // Restored before the checks, so that only lines logged during the sign-in itself are judged.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(
        g_logLines.contains(QStringLiteral("[Main] BlocListener: UserData получен, userEntity = UserEntity(id=7)")))
        << g_logLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(g_logLines.contains(QStringLiteral("[Main] _startTimer: Таймер успешно запущен")));
    for (const QString& line : g_logLines)
        EXPECT_FALSE(line.contains(QStringLiteral("secret-token"))) << line.toStdString();
}

TEST_F(BackgroundSyncTest, PendingRestoreSyncsAtOnceUnlessWithinTwoSeconds)
{
    session.restore = true;
    // The requests are read with no event loop in between, so this sync comes straight from the
    // announcement and not from a timer tick.
    signIn();
    EXPECT_EQ(engine->requests, QStringList {QStringLiteral("SyncAllEvent")});
    // At 1999 ms the next announcement is ignored, at 2000 ms it is accepted: the gap ends exactly
    // at two seconds.
    clock.advance(1999);
    session.announce();
    EXPECT_EQ(engine->requests.size(), 1);
    clock.advance(1);
    session.announce();
    EXPECT_EQ(engine->requests.size(), 2);
}

TEST_F(BackgroundSyncTest, BusyEngineGetsNothingAndKeepsTheLastStart)
{
    signIn();
    // No event loop runs in this test, so the timer started by the sign-in does not tick and these
    // direct calls are the only ones.
    sync->checkAndStartSync(); // start at 0
    ASSERT_EQ(engine->requests.size(), 1);
    clock.advance(1500);
    engine->state = QStringLiteral("SyncProgressState");
    sync->checkAndStartSync();
    // Now 2100 ms after the start, so only the engine's state holds the next call back. Had that
    // call been noted as a start, the last one would see a gap of 0 and ask for nothing.
    clock.advance(600);
    engine->state = QStringLiteral("SyncLoadingState");
    sync->checkAndStartSync();
    EXPECT_EQ(engine->requests.size(), 1);
    engine->state = QStringLiteral("SyncSuccess");
    sync->checkAndStartSync(); // 2.1 s after the last start, not after the busy checks
    EXPECT_EQ(engine->requests.size(), 2);
}

TEST_F(BackgroundSyncTest, PauseStopsAndResumeRestartsWithOnePopupPerForegroundPeriod)
{
    signIn();
    PushEntity unread;
    unread.uuid = QStringLiteral("p-1");
    unread.title = QStringLiteral("Title");
    unread.data = QStringLiteral("Body");
    pushStore->latest = unread;

    lifecycle.report(AppLifecycle::State::Paused);
    EXPECT_FALSE(sync->timerStarted());
    // Resuming refreshes the session, restarts the timer and asks for pushes within this call. The
    // popup comes later through the event loop, so it has to be waited for.
    lifecycle.report(AppLifecycle::State::Resumed);
    EXPECT_EQ(session.refreshes, 1);
    EXPECT_TRUE(sync->timerStarted());
    ASSERT_EQ(pushEngines.size(), 1);
    EXPECT_EQ(pushEngines[0]->requests, QStringList {QStringLiteral("SyncPushEvent")});
    EXPECT_TRUE(engine->requests.isEmpty()) << "pushes come on an engine of their own";
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.shown.size() == 1; }, 5000));
    EXPECT_EQ(popup.shown.first(), QStringLiteral("p-1"));
    EXPECT_EQ(pushStore->marks, 1);

    // The push engine ends with its download.
    EXPECT_FALSE(pushEngines[0]->closed);
    pushEngines[0]->finish(QStringLiteral("SyncPushEvent"));
    EXPECT_TRUE(pushEngines[0]->closed);

    // The next foreground period shows it again; within one it is not repeated.
    lifecycle.report(AppLifecycle::State::Paused);
    lifecycle.report(AppLifecycle::State::Resumed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.shown.size() == 2; }, 5000));
    EXPECT_TRUE(sync->popupShownThisPeriod());
}

TEST_F(BackgroundSyncTest, NoPopupWithoutNavigatorOrUnreadMessage)
{
    signIn();
    lifecycle.report(AppLifecycle::State::Paused);
    lifecycle.report(AppLifecycle::State::Resumed);
    // An absent popup cannot be waited for, so the test waits for the marking of older messages,
    // which happens even with nothing unread. The foreground period counts as used up as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushStore->marks == 1; }, 5000));
    EXPECT_TRUE(popup.shown.isEmpty());
    EXPECT_TRUE(sync->popupShownThisPeriod());
}

TEST_F(BackgroundSyncTest, ClosedEngineCancelsTheTimer)
{
    signIn();
    engine->closed = true;
    // The flag is set without any announcement, so the timer goes on until a later tick finds the
    // engine closed, cancels it and makes no request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sync->timerStarted(); }, 5000));
    EXPECT_TRUE(engine->requests.isEmpty());
    // A later user state starts it again.
    session.announce();
    EXPECT_TRUE(sync->timerStarted());
}

TEST(WindowLifecycleDecision, PausesAndResumesOnlyOnWhatTheWindowsShow)
{
    using State = AppLifecycle::State;
    struct Case {
        Qt::ApplicationState app;
        QList<WindowLook> windows;
        std::optional<State> expected;
    };
    const WindowLook shown {true, false};
    const WindowLook minimised {true, true};
    const WindowLook hidden {false, false};
    // No value means that nothing is to be reported. One window on show is enough for a resume
    // while the application is active, even beside a minimised one. A suspended application pauses
    // even with a window on show, and without windows nothing is decided.
    for (const Case& c : {Case {Qt::ApplicationActive, {shown}, State::Resumed},
             Case {Qt::ApplicationInactive, {shown}, std::nullopt}, // focus lost: no pause
             Case {Qt::ApplicationInactive, {minimised}, State::Paused},
             Case {Qt::ApplicationActive, {minimised, hidden}, State::Paused},
             Case {Qt::ApplicationActive, {minimised, shown}, State::Resumed},
             Case {Qt::ApplicationSuspended, {shown}, State::Paused}, Case {Qt::ApplicationActive, {}, std::nullopt}}) {
        EXPECT_EQ(WindowLifecycle::decide(c.app, c.windows), c.expected) << int(c.app) << " " << c.windows.size();
    }
    AppLifecycle lifecycle;
    int resumes = 0;
    QObject::connect(&lifecycle, &AppLifecycle::resumed, [&] { ++resumes; });
    lifecycle.report(State::Resumed);
    EXPECT_EQ(resumes, 0) << "the start is no resume";
}

// A full sync that stopped because the device could not store what it received says
// so once; other errors of the periodic sync (no network) say nothing, and a full
// sync that ends well lets the next stop be told again.
TEST_F(BackgroundSyncTest, AFullSyncStoppedByAFullDiskIsToldOnce)
{
    // Counts the bars still under the navigator, old ones included, so the figures below add up: 2
    // at the end means one further bar, not two new ones.
    const auto snacks = [this] {
        int shown = 0;
        for (QLabel* label : navigator.findChildren<QLabel*>())
            shown += label->objectName() == QLatin1String("snackBar") ? 1 : 0;
        return shown;
    };
    const QString full = QStringLiteral("Недостаточно места на устройстве");
    SyncStatus offline {QStringLiteral("SyncErrorState"), QStringLiteral("Отсутствует подключение к интернету"),
        QStringLiteral("all"), false};
    engine->setStatus(offline);
    EXPECT_EQ(snacks(), 0);
    SyncStatus stopped {QStringLiteral("SyncErrorState"), full, QStringLiteral("all"), false};
    // Besides the text, this flag sets the full disk apart from the lost connection above: state
    // and scope are the same.
    stopped.retryable = false;
    engine->setStatus(stopped);
    // A new attempt that merely starts does not let the stop be told again; the completed one
    // further down does.
    engine->setStatus(SyncStatus {QStringLiteral("SyncLoadingState"), {}, QStringLiteral("all"), false});
    engine->setStatus(stopped);
    EXPECT_EQ(snacks(), 1);
    engine->setStatus(SyncStatus {QStringLiteral("SyncCompleteState"), {}, QStringLiteral("all"), true});
    engine->setStatus(stopped);
    EXPECT_EQ(snacks(), 2);
}

namespace {

// The notices over the navigator that stay until closed, by their text.
QStringList staying(QWidget& navigator)
{
    QStringList texts;
    // A label queued with deleteLater() is still a child and would be listed, so a test that
    // changes or closes a notice sends the deferred deletions first.
    for (QLabel* label : navigator.findChildren<QLabel*>())
        if (label->objectName() == QLatin1String("snackBarText"))
            texts << label->text();
    return texts;
}

SyncStatus refusedStatus(const QStringList& tooLarge, const QStringList& notAccepted)
{
    SyncStatus status {QStringLiteral("SyncProjectRefusedState"), {}, QStringLiteral("projects"), true};
    status.refusedTooLarge = tooLarge;
    status.refusedNotAccepted = notAccepted;
    return status;
}

} // namespace

// Projects an upload left out because the server refused them are told over whatever
// page is open, in the interface language, in a notice that stays until the user
// closes it; a refusal told while it is open joins it (each project named once); once
// closed, the next refusal opens a notice of its own.
TEST_F(BackgroundSyncTest, RefusedProjectsAreToldInANoticeThatStaysUntilClosed)
{
    // Comes before any text is fetched or status set, so that expected and shown wording are both
    // Russian. It lasts until the test ends.
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    const auto l = interfaceTexts();
    const QString cottage = QStringLiteral("Коттедж");
    const QString office = QStringLiteral("Офис");
    engine->setStatus(refusedStatus({cottage}, {}));
    EXPECT_EQ(staying(navigator), QStringList {l->sync_projects_too_large(cottage)});

    engine->setStatus(SyncStatus {QStringLiteral("SyncLoadingState"), {}, QStringLiteral("all"), false});
    engine->setStatus(refusedStatus({cottage}, {office}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(staying(navigator),
        QStringList {l->sync_projects_too_large(cottage) + QLatin1Char(' ') + l->sync_projects_not_accepted(office)});

    QPushButton* close = navigator.findChild<QPushButton*>(QStringLiteral("snackBarClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), l->close());
    close->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(staying(navigator).isEmpty());

    // Only the office is named now: the cottage went with the closed notice and is not carried
    // over.
    engine->setStatus(refusedStatus({}, {office}));
    EXPECT_EQ(staying(navigator), QStringList {l->sync_projects_not_accepted(office)});
}

TEST_F(BackgroundSyncTest, RenderRefusedProjectsNotice)
{
    TARVIK_SHOTS_OR_SKIP();
    navigator.resize(1100, 760);
    navigator.show();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        const InterfaceLanguageScope language(look.languageCode());
        // A bar left open would be joined by the next refusal, instead of a fresh one opening in
        // this look's language. Plain delete removes it at once, without waiting for the event
        // loop.
        for (QWidget* bar : navigator.findChildren<QWidget*>(QStringLiteral("snackBar")))
            delete bar;
        engine->setStatus(SyncStatus {QStringLiteral("SyncLoadingState"), {}, QStringLiteral("all"), false});
        engine->setStatus(refusedStatus({QStringLiteral("Коттедж на Лесной")}, {QStringLiteral("Офис")}));
        QApplication::processEvents();
        EXPECT_TRUE(TestShots::save(&navigator, QStringLiteral("sync_refused_notice") + look.suffix()));
    });
}
