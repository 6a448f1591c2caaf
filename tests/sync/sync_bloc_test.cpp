/*
 * Drives a SyncBloc through a SyncRig, whose user, network probe, sleeper, random source and
 * operations each test sets up by hand. A test writes a plan under an operation's name (failures,
 * states to emit, a Door to wait at) before it adds the event, because a handler can already be
 * running when add returns. rig.settle() has to succeed before the collected states, calls and
 * counters are read as final, and a door has to be opened before it. The last tests leave the
 * handlers aside for the equality and hashes of states, and for the engine seam that turns named
 * requests into events and states into a status.
 */
#include "interface_language_scope.h"
#include "sync_rig.h"

#include "bloc/sync/bloc/sync_bloc_engine.h"
#include "core/services/sync_engine.h"

#include <gtest/gtest.h>

namespace {

// Compared as a whole string with the offline error, so the test that uses it keeps the interface
// language at Russian.
const QString kNoNetwork = QStringLiteral("Отсутствует подключение к интернету");

// Builds the final state of a successful run. The defaults are what a run in the rig ends with:
// one record processed and a span of zero. Equality includes the span, so a run that measured any
// other duration would not match.
SyncCompleteState complete(SyncType type, int processed = 1, std::int64_t us = 0)
{
    SyncCompleteState s;
    s.syncType = type;
    s.totalProcessed = processed;
    s.durationUs = us;
    return s;
}

// The conditions the gates tell apart. They are tried one at a time, so a test shows which gate
// stopped an event.
enum class Setting { signedOut, restorePending, offline, ready };

// Gives the setting's part of a failure label. The switch has no default, which lets the compiler
// warn when an enumerator is added without a name.
const char* settingName(Setting s)
{
    switch (s) {
    case Setting::signedOut:
        return "signed out";
    case Setting::restorePending:
        return "restore pending";
    case Setting::offline:
        return "offline";
    case Setting::ready:
        return "ready";
    }
    // Reached only by a value that is no enumerator; it gives every path a return value.
    return "";
}

// Expects a new rig, which starts without a user. Restore pending and offline sign in as well, so
// that the missing session is not what stops the event there.
void apply(SyncRig& rig, Setting setting)
{
    if (setting != Setting::signedOut)
        rig.signIn();
    // Assigned for every setting, so the flag is false in the three others whatever the rig began
    // with.
    rig.user.restore = setting == Setting::restorePending;
    // With no address left the probe finds no network, which is how the bloc comes to report being
    // offline.
    if (setting == Setting::offline)
        rig.probe.addresses.clear();
}

} // namespace

// The gates, lock keys, kinds and final states of the fourteen one-kind handlers. A
// local operation (queuing a delete notice) runs without a session and offline.
TEST(SyncBlocTest, GatesKeysAndFinalStatesOfEveryHandler)
{
    // Has to live through all the loops: the offline message is compared in Russian.
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    // One row per event; local marks the operations that must run in all four settings.
    struct Case {
        SyncEvent event;
        QString operation;
        QString key;
        SyncType type;
        bool local;
    };
    const QString u = QStringLiteral("u-1");
    // A key is the event's name, followed by an underscore and the id when the event names one
    // record: project 12 locks SyncProjectEvent_12, so it does not block project 13. The replace
    // flag is no part of it: SyncProjectsEvent {true} locks plain SyncProjectsEvent.
    const std::vector<Case> cases {
        {SyncProjectsEvent {true}, QStringLiteral("syncProjects"), QStringLiteral("SyncProjectsEvent"),
            SyncType::projects, false},
        {SyncProjectEvent {12}, QStringLiteral("syncProject"), QStringLiteral("SyncProjectEvent_12"),
            SyncType::projects, false},
        {SyncProjectDeleteEvent {u}, QStringLiteral("syncProjectDelete"), QStringLiteral("SyncProjectDeleteEvent_u-1"),
            SyncType::projects, true},
        {SyncSettingWorksUploadEvent {false}, QStringLiteral("syncSettingWorksUpload"),
            QStringLiteral("SyncSettingWorksUploadEvent"), SyncType::works, false},
        {SyncSettingWorksDownloadEvent {}, QStringLiteral("syncSettingWorksDownload"),
            QStringLiteral("SyncSettingWorksDownloadEvent"), SyncType::works, false},
        {SyncSettingWorkEvent {u}, QStringLiteral("syncSettingWork"), QStringLiteral("SyncSettingWorkEvent_u-1"),
            SyncType::works, false},
        {SyncSettingWorkDeleteEvent {u}, QStringLiteral("syncSettingWorkDelete"),
            QStringLiteral("SyncSettingWorkDeleteEvent_u-1"), SyncType::works, true},
        {SyncSettingStepDeleteEvent {u}, QStringLiteral("syncSettingStepDelete"),
            QStringLiteral("SyncSettingStepDeleteEvent_u-1"), SyncType::steps, true},
        {SyncSettingMaterialEvent {u}, QStringLiteral("syncSettingMaterial"),
            QStringLiteral("SyncSettingMaterialEvent_u-1"), SyncType::materials, false},
        {SyncSettingMaterialDeleteEvent {u}, QStringLiteral("syncSettingMaterialDelete"),
            QStringLiteral("SyncSettingMaterialDeleteEvent_u-1"), SyncType::materials, true},
        {SyncSettingApplicabilityDeleteEvent {u}, QStringLiteral("syncSettingApplicabilityDelete"),
            QStringLiteral("SyncSettingApplicabilityDeleteEvent_u-1"), SyncType::applicabilities, true},
        {SyncSettingsEvent {}, QStringLiteral("syncSettings"), QStringLiteral("SyncSettingsEvent"), SyncType::settings,
            false},
        {SyncGetSettingMaterialsEvent {}, QStringLiteral("syncGetSettingMaterials"),
            QStringLiteral("SyncGetSettingMaterialsEvent"), SyncType::materials, false},
        {SyncPushEvent {}, QStringLiteral("syncGetPush"), QStringLiteral("SyncPushEvent"), SyncType::push, false},
    };
    for (const Case& c : cases) {
        // Needs no rig, as lockKey works from the event alone.
        EXPECT_EQ(SyncBloc::lockKey(c.event), c.key);
        // Fourteen events in four settings make 56 rounds, each with a rig of its own so that no
        // state, call or lock carries over.
        for (Setting setting : {Setting::signedOut, Setting::restorePending, Setting::offline, Setting::ready}) {
            const std::string label = c.key.toStdString() + ", " + settingName(setting);
            SyncRig rig;
            apply(rig, setting);
            // The operation waits at a door, so the test sees the key held meanwhile.
            auto door = std::make_shared<Door>();
            rig.operations->plans[c.operation].door = door;
            rig.bloc->add(c.event);
            // The five local rows run in all four settings and the nine others only when ready, so
            // an operation runs in 5 * 4 + 9 = 29 of the 56 rounds.
            const bool runs = c.local || setting == Setting::ready;
            if (runs) {
                // Waits for the call instead of checking at once, and stops the test on failure
                // because first() needs an element.
                ASSERT_TRUE(TestAwait::until([&] { return rig.operations->calls.size() == 1; }, 5000)) << label;
                EXPECT_TRUE(rig.mutex.isHeld(c.key)) << label;
                EXPECT_EQ(rig.operations->calls.first().name, c.operation) << label;
            }
            // Opened in every round, also where nothing waits; a handler left at the door would
            // keep settle from succeeding.
            door->open();
            ASSERT_TRUE(rig.settle()) << label;
            // The key has to be free after every way out: a finished run, a silent refusal and the
            // offline error.
            EXPECT_FALSE(rig.mutex.isHeld(c.key)) << label;
            if (runs) {
                // Exactly one state: a run that succeeds at its first attempt announces no loading
                // state of its own.
                ASSERT_EQ(rig.states.size(), 1) << label;
                EXPECT_EQ(rig.states.first(), SyncState(complete(c.type))) << label;
            } else if (setting == Setting::offline) {
                EXPECT_TRUE(rig.operations->calls.isEmpty()) << label;
                ASSERT_EQ(rig.states.size(), 1) << label;
                // Being offline is reported with the flag set and a count of 0, so it does not
                // count as a failed run. The errors after failed attempts, checked further down,
                // carry false and a count from 1 up.
                EXPECT_EQ(rig.states.first(), SyncState(SyncErrorState {kNoNetwork, c.type, true, 0})) << label;
            } else {
                // Without a session, or while a restore is pending, the event is dropped without a
                // word: no call and no state.
                EXPECT_TRUE(rig.operations->calls.isEmpty()) << label;
                EXPECT_TRUE(rig.states.isEmpty()) << label;
            }
            // Also covers uploads that a gate refused: the flag must not stay set when the
            // operation never ran.
            EXPECT_FALSE(rig.bloc->manualSyncInProgress()) << label;
        }
    }
}

// A failure that a retry makes good leaves just a loading state before the final one and does not
// touch the failed-run count.
TEST(SyncBlocTest, OneRetryThenSuccess)
{
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    SyncRig rig;
    rig.signIn();
    // The random part of a wait, in milliseconds. The first wait has a base of 2000, so 2000 + 250
    // gives the 2250 expected below.
    rig.random.value = 250;
    // The first attempt fails and the second succeeds. The plan's retryable flag is left at its
    // default, which allows the retry.
    rig.operations->plans[QStringLiteral("syncProject")].failures = 1;
    rig.bloc->add(SyncProjectEvent {5});
    ASSERT_TRUE(rig.settle());
    // The label 1/3 counts retries, not attempts: three retries after the first attempt make four
    // attempts at most.
    const QList<SyncState> expected {
        SyncLoadingState {QStringLiteral("Повторная попытка Проекты (1/3)..."), std::nullopt, SyncType::projects},
        complete(SyncType::projects)};
    EXPECT_EQ(rig.states, expected);
    EXPECT_EQ(rig.sleeper.waits, QList<int> {2250});
    // The count is of runs that gave up, so the failed attempt inside this successful run leaves
    // it at 0.
    EXPECT_EQ(rig.bloc->retryCount(SyncType::projects), 0);
}

// The full chain of four failing attempts runs at once with the fake sleeper: three
// retry states, waits of 14 to 17 s in all, one error state; the count grows per
// failed run and returns to 0 with the next success.
TEST(SyncBlocTest, RetryCountsGrowPerFailedRunAndResetOnSuccess)
{
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    // One event sent to the same bloc, with the plan it meets and what must hold afterwards: the
    // last state, the failed-run count and the number of waits.
    struct Step {
        int failures;
        bool retryable;
        SyncState last;
        int count;
        int waits;
    };
    // A refusal is not retried: one attempt (no count); a network failure gets all four.
    const QString once
        = QStringLiteral("Не удалось отправить данные на сервер (Работы). Данные на устройстве не потеряны.");
    // The number of attempts appears only when there was more than one, so the two texts differ in
    // that part alone.
    const QString fourTimes = QStringLiteral(
        "Не удалось отправить данные на сервер (Работы), попыток: 4. Данные на устройстве не потеряны.");
    // The order matters, since each row builds on the count left by the one before: 1, 2, 3, then
    // 0 after the success. Nine planned failures are more than the four attempts a run can make,
    // so such a run cannot succeed by its last retry.
    const std::vector<Step> steps {
        {9, false, SyncErrorState {once, SyncType::works, false, 1}, 1, 0},
        {9, false, SyncErrorState {once, SyncType::works, false, 2}, 2, 0},
        {9, true, SyncErrorState {fourTimes, SyncType::works, false, 3}, 3, 3},
        {0, true, complete(SyncType::works), 0, 0},
    };
    // One rig for all steps, because the count under test is kept in its bloc.
    SyncRig rig;
    rig.signIn();
    // Added to the bases 2000, 4000 and 8000 this gives 2999, 4999 and 8999, together 16997 ms,
    // the upper end of the range named above; a random part of 0 would give 14000.
    rig.random.value = 999;
    for (const Step& step : steps) {
        // The records of the previous step are emptied so that the checks see this run alone; the
        // bloc's own count is deliberately left as it is.
        rig.states.clear();
        rig.sleeper.waits.clear();
        rig.operations->failed.clear();
        rig.operations->plans[QStringLiteral("syncSettingWork")].failures = step.failures;
        rig.operations->plans[QStringLiteral("syncSettingWork")].retryable = step.retryable;
        rig.bloc->add(SyncSettingWorkEvent {QStringLiteral("w")});
        ASSERT_TRUE(rig.settle());
        // Stops here when nothing was emitted, because last() needs an element.
        ASSERT_FALSE(rig.states.isEmpty());
        EXPECT_EQ(rig.states.last(), step.last);
        EXPECT_EQ(rig.bloc->retryCount(SyncType::works), step.count);
        EXPECT_EQ(rig.sleeper.waits.size(), step.waits);
        // Only the retryable failure waits. Its four states are three loading states and the
        // error, so index 2 is the third retry.
        if (step.waits == 3) {
            EXPECT_EQ(rig.sleeper.waits, (QList<int> {2999, 4999, 8999}));
            EXPECT_EQ(rig.states.size(), 4);
            EXPECT_EQ(rig.states.at(2),
                SyncState(SyncLoadingState {
                    QStringLiteral("Повторная попытка Работы (3/3)..."), std::nullopt, SyncType::works}));
        }
    }
}

// The error state after the retry rule gave up says what failed (sending, receiving
// or noting a delete for the server), of which kind, after how many attempts when it
// was tried again, and that nothing on the device was lost; in the interface language.
TEST(SyncBlocTest, AGiveUpNamesWhatFailedAndTheAttemptsMade)
{
    // The language is part of the row because the message is checked as the user would read it.
    struct Case {
        const char* language;
        SyncEvent event;
        QString operation;
        bool retryable;
        QString message;
    };
    // The wording follows the direction of the work: uploads say sending, downloads and the push
    // say receiving, and a delete says that noting it failed. Rows with retryable true must name 4
    // attempts; the others failed once and name no number.
    const Case cases[] {
        {"ru", SyncProjectsEvent {false}, QStringLiteral("syncProjects"), false,
            QStringLiteral("Не удалось отправить данные на сервер (Проекты). Данные на устройстве не потеряны.")},
        {"ru", SyncSettingWorksDownloadEvent {}, QStringLiteral("syncSettingWorksDownload"), true,
            QStringLiteral(
                "Не удалось получить данные с сервера (Работы), попыток: 4. Данные на устройстве не потеряны.")},
        {"ru", SyncGetSettingMaterialsEvent {}, QStringLiteral("syncGetSettingMaterials"), false,
            QStringLiteral("Не удалось получить данные с сервера (Материалы). Данные на устройстве не потеряны.")},
        {"ru", SyncProjectDeleteEvent {QStringLiteral("u")}, QStringLiteral("syncProjectDelete"), false,
            QStringLiteral(
                "Не удалось запомнить удаление для отправки на сервер (Проекты). Данные на устройстве не потеряны.")},
        {"en", SyncSettingMaterialEvent {QStringLiteral("m")}, QStringLiteral("syncSettingMaterial"), true,
            QStringLiteral(
                "Could not send data to the server (Materials), attempts: 4. Nothing on this device was lost.")},
        {"en", SyncPushEvent {}, QStringLiteral("syncGetPush"), false,
            QStringLiteral("Could not get data from the server (Notifications). Nothing on this device was lost.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Built before the rig and so destroyed after it, which keeps the language in place for
        // the bloc's whole life.
        const InterfaceLanguageScope language(QString::fromLatin1(c.language));
        SyncRig rig;
        rig.signIn();
        // More failures than the four attempts allowed, so the run gives up whether or not it is
        // retried.
        rig.operations->plans[c.operation].failures = 9;
        rig.operations->plans[c.operation].retryable = c.retryable;
        rig.bloc->add(c.event);
        ASSERT_TRUE(rig.settle());
        ASSERT_FALSE(rig.states.isEmpty());
        // get_if gives null instead of throwing when the last state is of another type, and the
        // assertion then ends the test before the message is read.
        const auto* error = std::get_if<SyncErrorState>(&rig.states.last());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);
    }
}

// States that an operation emits while it runs are passed on in their order, and the bloc adds its
// own complete state after them rather than taking the operation's last one for it.
TEST(SyncBlocTest, OperationStatesComeBeforeTheFinalState)
{
    SyncRig rig;
    rig.signIn();
    SyncSettingMaterialState page;
    page.syncType = SyncType::materials;
    rig.operations->plans[QStringLiteral("syncGetSettingMaterials")].states
        = {SyncLoadingState {QStringLiteral("page"), 0.5, SyncType::materials}, page};
    rig.bloc->add(SyncGetSettingMaterialsEvent {});
    ASSERT_TRUE(rig.settle());
    // Two planned states and the bloc's final one; the size is asserted first because the checks
    // below read by index.
    ASSERT_EQ(rig.states.size(), 3);
    EXPECT_EQ(rig.states.at(1), SyncState(page));
    EXPECT_EQ(rig.states.at(2), SyncState(complete(SyncType::materials)));
}

// The final state is the same whether or not the settings went out, so the noted time is the only
// sign of a real sending. Both cases begin with a new bloc, whose time is still empty.
TEST(SyncBlocTest, SettingsSyncNotesItsTimeOnlyWhenSent)
{
    for (bool sent : {false, true}) {
        SyncRig rig;
        rig.signIn();
        rig.operations->settingsSent = sent;
        rig.bloc->add(SyncSettingsEvent {});
        ASSERT_TRUE(rig.settle());
        EXPECT_EQ(rig.bloc->lastSettingsSyncTime().has_value(), sent);
        EXPECT_EQ(rig.states, QList<SyncState> {complete(SyncType::settings)});
    }
}

// The upload ends without a call or a state. A manual flag left set here would keep later full
// syncs from starting, as the row for a running manual upload in the full sync test shows.
TEST(SyncBlocTest, ProjectUploadWithoutAConfirmedSessionClearsTheManualFlag)
{
    SyncRig rig;
    // Set up by hand instead of with signIn, which gives a session that lets uploads through.
    UserEntity unconfirmed;
    unconfirmed.api_token = QStringLiteral("t");
    rig.user.user = unconfirmed; // loaded, but the server has not confirmed it
    rig.bloc->add(SyncProjectEvent {3});
    ASSERT_TRUE(rig.settle());
    EXPECT_FALSE(rig.bloc->manualSyncInProgress());
    EXPECT_TRUE(rig.states.isEmpty());
    EXPECT_TRUE(rig.operations->calls.isEmpty());
}

// A full sync does not start while a manual upload runs; two manual uploads run one
// after the other, and the first to end clears the one flag while the second runs: a
// full sync asked for then waits for the second to end.
TEST(SyncBlocTest, ManualFlagIsOneBoolAcrossUploadsThatRunOneAfterTheOther)
{
    SyncRig rig;
    rig.signIn();
    // The lock shared by the runs that write synced records; it is separate from the key each
    // event has for itself.
    const QString run = QString::fromLatin1(SyncBloc::kRunKey);
    auto first = std::make_shared<Door>();
    auto second = std::make_shared<Door>();
    rig.operations->plans[QStringLiteral("syncProject")].door = first;
    rig.operations->plans[QStringLiteral("syncProjects")].door = second;
    // Added first, so it takes the run lock and stops at its door; the second upload then has to
    // queue for the lock.
    rig.bloc->add(SyncProjectEvent {1});
    rig.bloc->add(SyncProjectsEvent {false});
    // Proves that the second upload is already in the queue, so the single call checked next is
    // not just a matter of timing.
    ASSERT_TRUE(TestAwait::until([&] { return rig.mutex.waiting(run) == 1; }, 5000));
    EXPECT_EQ(rig.operations->calls.size(), 1);
    EXPECT_TRUE(rig.bloc->manualSyncInProgress());
    // Meets the set flag and is dropped. The two handlers still running are the uploads, so a
    // count of 2 means this one has ended without joining the queue.
    rig.bloc->add(SyncAllEvent {});
    ASSERT_TRUE(TestAwait::until([&] { return rig.bloc->runningHandlers() == 2; }, 5000));
    EXPECT_EQ(rig.operations->count(QStringLiteral("fullSync")), 0);
    // Lets the first upload end, which clears the flag and passes the run lock to the second. Its
    // call is the second one recorded.
    first->open();
    ASSERT_TRUE(TestAwait::until([&] { return rig.operations->calls.size() == 2; }, 5000));
    EXPECT_FALSE(rig.bloc->manualSyncInProgress()) << "one flag, not a count";
    // Now the flag no longer stops a full sync, but the run lock does: this request queues behind
    // the second upload.
    rig.bloc->add(SyncAllEvent {});
    ASSERT_TRUE(TestAwait::until([&] { return rig.mutex.waiting(run) == 1; }, 5000));
    EXPECT_EQ(rig.operations->count(QStringLiteral("fullSync")), 0);
    second->open();
    ASSERT_TRUE(rig.settle());
    // One and not two: the first request was dropped for good and is not made up for later.
    EXPECT_EQ(rig.operations->count(QStringLiteral("fullSync")), 1);
    EXPECT_EQ(rig.operations->calls.last().name, QStringLiteral("fullSync"));
}

// While a run that writes synced records holds the run lock (here a full sync), every
// other such request waits for it, says so, and runs once it ended; queuing a delete
// notice and the push download run beside it.
TEST(SyncBlocTest, RunsThatWriteSyncedRecordsWaitForTheRunUnderWay)
{
    // waits says whether the operation needs the run lock; the other operations must get through
    // while the full sync still holds it.
    struct Case {
        SyncEvent event;
        QString operation;
        bool waits;
    };
    const QString u = QStringLiteral("u-1");
    // Eight kinds write synced records and wait. The five delete notices and the push make up the
    // other six.
    const std::vector<Case> cases {
        {SyncProjectsEvent {false}, QStringLiteral("syncProjects"), true},
        {SyncProjectEvent {12}, QStringLiteral("syncProject"), true},
        {SyncSettingWorksUploadEvent {true}, QStringLiteral("syncSettingWorksUpload"), true},
        {SyncSettingWorksDownloadEvent {}, QStringLiteral("syncSettingWorksDownload"), true},
        {SyncSettingWorkEvent {u}, QStringLiteral("syncSettingWork"), true},
        {SyncSettingMaterialEvent {u}, QStringLiteral("syncSettingMaterial"), true},
        {SyncSettingsEvent {}, QStringLiteral("syncSettings"), true},
        {SyncGetSettingMaterialsEvent {}, QStringLiteral("syncGetSettingMaterials"), true},
        {SyncProjectDeleteEvent {u}, QStringLiteral("syncProjectDelete"), false},
        {SyncSettingWorkDeleteEvent {u}, QStringLiteral("syncSettingWorkDelete"), false},
        {SyncSettingStepDeleteEvent {u}, QStringLiteral("syncSettingStepDelete"), false},
        {SyncSettingMaterialDeleteEvent {u}, QStringLiteral("syncSettingMaterialDelete"), false},
        {SyncSettingApplicabilityDeleteEvent {u}, QStringLiteral("syncSettingApplicabilityDelete"), false},
        {SyncPushEvent {}, QStringLiteral("syncGetPush"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation.toStdString());
        SyncRig rig;
        rig.signIn();
        // handlerStarted is told only for a handler that had to wait first, so at the end the
        // event's name is in started exactly when the row says waits.
        QStringList waited;
        QStringList started;
        QObject::connect(rig.bloc.get(), &SyncBloc::handlerWaiting, [&waited](const QString& name) { waited << name; });
        QObject::connect(
            rig.bloc.get(), &SyncBloc::handlerStarted, [&started](const QString& name) { started << name; });
        auto door = std::make_shared<Door>();
        rig.operations->plans[QStringLiteral("fullSync")].door = door;
        rig.bloc->add(SyncAllEvent {});
        // The full sync must be inside its operation, and so hold the run lock, before the other
        // event is added; otherwise that event could take the lock first.
        ASSERT_TRUE(TestAwait::until([&] { return rig.operations->count(QStringLiteral("fullSync")) == 1; }, 5000));
        rig.bloc->add(c.event);
        const QString name = syncEventName(c.event);
        if (c.waits) {
            // The signal comes first and the absence of a call is checked after it, so the zero
            // means waiting and not merely a handler that has yet to begin.
            ASSERT_TRUE(TestAwait::until([&] { return waited.contains(name); }, 5000));
            EXPECT_EQ(rig.operations->count(c.operation), 0);
            EXPECT_FALSE(started.contains(name));
        } else {
            // The call has to appear while the door is still closed, which is what running beside
            // the full sync means. That waited stays empty shows that the full sync did not queue
            // either.
            ASSERT_TRUE(TestAwait::until([&] { return rig.operations->count(c.operation) == 1; }, 5000));
            EXPECT_TRUE(waited.isEmpty());
        }
        door->open();
        ASSERT_TRUE(rig.settle());
        // Waiting only postpones: after the door opens the operation has run once in both kinds of
        // row, with the full sync as the first call.
        EXPECT_EQ(rig.operations->count(c.operation), 1);
        EXPECT_EQ(rig.operations->calls.first().name, QStringLiteral("fullSync"));
        EXPECT_EQ(started.contains(name), c.waits);
    }
}

// Each row puts one obstacle in the way, or none, and then asks for a full sync. The row passes
// when the totals of both operations are right and no flag or key is left behind.
TEST(SyncBlocTest, FullSyncGatesAndSkips)
{
    // The last two fields are totals over the whole row, so they include the run that was started
    // to be the obstacle.
    struct Case {
        const char* name;
        bool signedIn;
        bool restore;
        bool restoreRunning;
        bool busy;
        bool manual;
        int fullSyncs;
        int restoreUploads;
    };
    // With a restore upload already running the total stays 1: the first request started it and
    // the second adds neither another upload nor a full sync.
    const std::vector<Case> cases {
        {"runs under its key", true, false, false, false, false, 1, 0},
        {"no user", false, false, false, false, false, 0, 0},
        {"restore pending: the restore upload instead", true, true, false, false, false, 0, 1},
        {"restore already running", true, true, true, false, false, 0, 1},
        {"a sync is loading", true, false, false, true, false, 0, 0},
        {"a manual upload runs", true, false, false, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SyncRig rig;
        if (c.signedIn)
            rig.signIn();
        rig.user.restore = c.restore;
        // One door serves whichever operation has to be held; in the first three rows nothing
        // waits at it.
        auto door = std::make_shared<Door>();
        if (c.restoreRunning) {
            rig.operations->plans[QStringLiteral("restoreUpload")].door = door;
            // The first full sync request is turned into the restore upload. The flag is asserted
            // right after add, so the handler must have come as far as the door within that call.
            rig.bloc->add(SyncAllEvent {});
            ASSERT_TRUE(rig.bloc->restoreUploadInProgress()) << c.name;
        }
        if (c.busy) {
            // The push emits a loading state and then stays at the door, so the bloc's current
            // state remains busy. A push does not take the run lock, so it is not the lock that
            // holds the full sync back.
            rig.operations->plans[QStringLiteral("syncGetPush")].states
                = {SyncLoadingState {QStringLiteral("push"), std::nullopt, SyncType::push}};
            rig.operations->plans[QStringLiteral("syncGetPush")].door = door;
            rig.bloc->add(SyncPushEvent {});
            ASSERT_TRUE(syncStateIsBusy(rig.bloc->state())) << c.name;
        }
        if (c.manual) {
            // Held without emitting a state, so here the manual flag and not a loading state stops
            // the full sync.
            rig.operations->plans[QStringLiteral("syncSettingWork")].door = door;
            rig.bloc->add(SyncSettingWorkEvent {QStringLiteral("w")});
        }
        // Added while the door is closed, so that it meets the obstacle. With the door opened
        // first, the earlier handler could end and the row would check an idle bloc.
        rig.bloc->add(SyncAllEvent {});
        door->open();
        ASSERT_TRUE(rig.settle()) << c.name;
        EXPECT_EQ(rig.operations->count(QStringLiteral("fullSync")), c.fullSyncs) << c.name;
        EXPECT_EQ(rig.operations->count(QStringLiteral("restoreUpload")), c.restoreUploads) << c.name;
        if (c.fullSyncs > 0) {
            // Shows that the operation ran under the full sync's key; the checks after it show
            // that the key is free again.
            EXPECT_EQ(rig.operations->heldKeys, QStringList {QStringLiteral("SyncAllEvent")}) << c.name;
        }
        EXPECT_FALSE(rig.bloc->restoreUploadInProgress()) << c.name;
        EXPECT_FALSE(rig.mutex.isHeld(QStringLiteral("SyncAllEvent"))) << c.name;
    }
}

// A full sync asked for while one is under way (its state between two loading states)
// joins it: it ends with it and runs nothing of its own; once it ended, the next one
// runs.
TEST(SyncBlocTest, ASecondFullSyncWhileOneIsUnderWayJoinsIt)
{
    SyncRig rig;
    rig.signIn();
    auto door = std::make_shared<Door>();
    rig.operations->plans[QStringLiteral("fullSync")].door = door;
    rig.bloc->add(SyncAllEvent {});
    // Already true when add returns, so a request that follows directly can see the run and join
    // it.
    ASSERT_TRUE(rig.bloc->fullSyncUnderWay());
    rig.bloc->add(SyncAllEvent {});
    // The second request waits on the full sync's own key, not on the run lock, and stays alive
    // meanwhile, which is why two handlers are counted.
    ASSERT_TRUE(TestAwait::until([&] { return rig.mutex.waiting(QStringLiteral("SyncAllEvent")) == 1; }, 5000));
    EXPECT_EQ(rig.bloc->runningHandlers(), 2);
    EXPECT_EQ(rig.operations->count(QStringLiteral("fullSync")), 1);
    door->open();
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.operations->count(QStringLiteral("fullSync")), 1);
    // A request that joined is not counted as a sync: two requests, one run, a counter of 1.
    EXPECT_EQ(rig.bloc->syncCounter(), 1);
    EXPECT_FALSE(rig.bloc->fullSyncUnderWay());
    // Nothing is under way any more, so this request starts a run of its own and brings the total
    // to 2.
    rig.bloc->add(SyncAllEvent {});
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.operations->count(QStringLiteral("fullSync")), 2);
}

// The root engine and a push engine share the process's one lock: work under the same
// key waits, whichever engine runs it.
TEST(SyncBlocTest, TwoEnginesShareOneKey)
{
    // Declared before both rigs, which hold a pointer to it, and therefore destroyed after them.
    SyncMutex shared;
    SyncRig root(&shared);
    SyncRig push(&shared);
    root.signIn();
    push.signIn();
    auto door = std::make_shared<Door>();
    root.operations->plans[QStringLiteral("syncGetPush")].door = door;
    // The root's push takes the key and stops at the door before the other engine asks for it.
    root.bloc->add(SyncPushEvent {});
    push.bloc->add(SyncPushEvent {});
    ASSERT_TRUE(TestAwait::until([&] { return shared.waiting(QStringLiteral("SyncPushEvent")) == 1; }, 5000));
    EXPECT_TRUE(push.operations->calls.isEmpty());
    door->open();
    // The root has to end first, since it holds the key the other one waits for.
    ASSERT_TRUE(root.settle());
    ASSERT_TRUE(push.settle());
    // The waiting push still does its own work afterwards, unlike a second full sync, which joins
    // the first.
    EXPECT_EQ(push.operations->count(QStringLiteral("syncGetPush")), 1);
}

// States are equal when both their type and all compared fields are equal, and equal states must
// have equal hashes.
TEST(SyncStateTest, EqualityAndHash)
{
    // project and push get the same values in the fields they share, so only their type can make
    // them differ.
    SyncProjectState project;
    project.syncType = SyncType::projects;
    project.totalProcessed = 1;
    SyncPushState push;
    push.syncType = SyncType::projects;
    push.totalProcessed = 1;
    struct Case {
        const char* name;
        SyncState a;
        SyncState b;
        bool equal;
    };
    // Covers the near misses: missing progress is not progress 0, an error differs by its count
    // alone, and spans of 5 and 6 microseconds differ although both would round to the same
    // millisecond.
    const std::vector<Case> cases {
        {"initial", SyncInitialState {}, SyncInitialState {}, true},
        {"loading", SyncLoadingState {QStringLiteral("m"), 0.5, SyncType::works},
            SyncLoadingState {QStringLiteral("m"), 0.5, SyncType::works}, true},
        {"loading, no progress vs 0", SyncLoadingState {QStringLiteral("m"), std::nullopt, SyncType::works},
            SyncLoadingState {QStringLiteral("m"), 0.0, SyncType::works}, false},
        {"progress differs in processed", SyncProgressState {SyncType::all, 0.5, QStringLiteral("m"), 1, 2},
            SyncProgressState {SyncType::all, 0.5, QStringLiteral("m"), 2, 2}, false},
        {"error", SyncErrorState {QStringLiteral("e"), SyncType::push, true, 1},
            SyncErrorState {QStringLiteral("e"), SyncType::push, true, 1}, true},
        {"error count", SyncErrorState {QStringLiteral("e"), SyncType::push, true, 1},
            SyncErrorState {QStringLiteral("e"), SyncType::push, true, 2}, false},
        {"complete", complete(SyncType::works, 1, 5), complete(SyncType::works, 1, 5), true},
        {"complete span in microseconds", complete(SyncType::works, 1, 5), complete(SyncType::works, 1, 6), false},
        {"two subclasses with equal fields", project, push, false},
        {"subclass vs base", project, complete(SyncType::projects), false},
        {"same subclass", project, project, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(syncStatesEqual(c.a, c.b), c.equal) << c.name;
        // Only this direction can be asked for: different states are allowed to share a hash.
        if (c.equal) {
            EXPECT_EQ(syncStateHash(c.a), syncStateHash(c.b)) << c.name;
        }
    }
    EXPECT_EQ(syncStateName(SyncState(project)), QStringLiteral("SyncProjectState"));
    EXPECT_EQ(syncCompleteOf(SyncState(project))->totalProcessed, 1);
    // Null for a state that is no complete state, so a caller has to check before reading through
    // it.
    EXPECT_EQ(syncCompleteOf(SyncState(SyncInitialState {})), nullptr);
}

// The second push does run, as the two calls show, but ends in a state equal to the current one,
// so nothing new is delivered. This depends on the rig's zero span; different durations would make
// the two states unequal.
TEST(SyncStateTest, AnEqualConsecutiveStateIsDeliveredOnce)
{
    SyncRig rig;
    rig.signIn();
    rig.bloc->add(SyncPushEvent {});
    ASSERT_TRUE(rig.settle());
    rig.bloc->add(SyncPushEvent {}); // the same complete state with a zero span
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.states.size(), 1);
    EXPECT_EQ(rig.operations->count(QStringLiteral("syncGetPush")), 2);
}

// The shell's seam: a request's name and values become the typed event.
TEST(SyncEngineTest, RequestsBecomeTypedEvents)
{
    // An empty event means that the request must be refused.
    struct Case {
        const char* name;
        SyncRequest request;
        std::optional<SyncEvent> event;
    };
    // The names and value keys are Latin-1 character constants, while a request holds QString.
    const auto key = [](const char* k) { return QString::fromLatin1(k); };
    // An id is taken as a 32-bit or a 64-bit integer but not as text, although "4" could be
    // converted. A value that is missing refuses the request instead of being replaced by a
    // default such as project 0.
    const std::vector<Case> cases {
        {"all", {key(SyncEvents::syncAll), {}}, SyncAllEvent {}},
        {"project", {key(SyncEvents::syncProject), {{key(SyncEvents::projectIdKey), 4}}}, SyncProjectEvent {4}},
        {"project, 64-bit id", {key(SyncEvents::syncProject), {{key(SyncEvents::projectIdKey), qint64(4)}}},
            SyncProjectEvent {4}},
        {"projects", {key(SyncEvents::syncProjects), {{key(SyncEvents::replaceKey), true}}}, SyncProjectsEvent {true}},
        {"material", {key(SyncEvents::syncSettingMaterial), {{key(SyncEvents::uuidKey), QStringLiteral("m")}}},
            SyncSettingMaterialEvent {QStringLiteral("m")}},
        {"unknown name", {QStringLiteral("SyncEverythingEvent"), {}}, std::nullopt},
        {"missing id", {key(SyncEvents::syncProject), {}}, std::nullopt},
        {"id as text", {key(SyncEvents::syncProject), {{key(SyncEvents::projectIdKey), QStringLiteral("4")}}},
            std::nullopt},
        {"missing uuid", {key(SyncEvents::syncSettingWorkDelete), {}}, std::nullopt},
        {"missing replace", {key(SyncEvents::syncSettingWorksUpload), {}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<SyncEvent> event = syncEventFromRequest(c.request);
        // Stops the test on a difference, so when event holds a value below, c.event does too and
        // can be read.
        ASSERT_EQ(event.has_value(), c.event.has_value()) << c.name;
        if (event) {
            // The index compares the type of the event and the lock key its id or uuid. The
            // replace flag is in neither.
            EXPECT_EQ(event->index(), c.event->index()) << c.name;
            EXPECT_EQ(SyncBloc::lockKey(*event), SyncBloc::lockKey(*c.event)) << c.name;
        }
    }
    // Ties the list of names to the variant: each alternative needs a name that can be turned into
    // an event. The request carries all three possible values at once, so each event finds the one
    // it needs and has to ignore the others.
    for (std::size_t i = 0; i < std::variant_size_v<SyncEvent>; ++i)
        EXPECT_TRUE(syncEventFromRequest({key(SyncEvents::names[i]),
            {{key(SyncEvents::replaceKey), false}, {key(SyncEvents::projectIdKey), 1},
                {key(SyncEvents::uuidKey), QStringLiteral("u")}}}))
            << SyncEvents::names[i];
}

TEST(SyncEngineTest, TheSeamForwardsStatesAndEndsEachRequest)
{
    SyncRig rig;
    rig.signIn();
    SyncBlocEngine engine(rig.bloc);
    QStringList finished;
    int changes = 0;
    QObject::connect(&engine, &SyncEngine::requestFinished, [&](const QString& name) { finished << name; });
    // Counts deliveries, so a state passed on twice would show.
    QObject::connect(&engine, &SyncEngine::stateChanged, [&] { ++changes; });
    EXPECT_EQ(engine.stateName(), QStringLiteral("SyncInitialState"));
    engine.add({QString::fromLatin1(SyncEvents::syncPush), {}});
    // A name that stands for no event is dropped: it changes no state, and requestFinished is not
    // told for it.
    engine.add({QStringLiteral("SyncNothingEvent"), {}});
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(finished, QStringList {QStringLiteral("SyncPushEvent")});
    // The push emits its final state only, hence one change from the initial state.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(engine.stateName(), QStringLiteral("SyncCompleteState"));
    EXPECT_EQ(engine.state(), SyncState(complete(SyncType::push)));
    engine.close();
    EXPECT_TRUE(engine.isClosed());
    // After close a request goes no further than the engine: the total of push calls stays at 1.
    engine.add({QString::fromLatin1(SyncEvents::syncPush), {}});
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.operations->count(QStringLiteral("syncGetPush")), 1);
}

// The copies a download kept of edits made here reach the screens' status once, by
// kind: the works' and the materials' titles each in their own list.
TEST(SyncEngineTest, TheStatusTellsTheKeptCopiesOfEachKind)
{
    SyncRig rig;
    rig.signIn();
    SyncBlocEngine engine(rig.bloc);
    // Both states carry a title of their own kind, so a title that ended up in the wrong list
    // would be seen.
    SyncSettingMaterialState page;
    page.syncType = SyncType::materials;
    page.totalProcessed = 1;
    page.keptCopies = QStringList {QStringLiteral("Грунт — копия")};
    SyncSettingWorkCompleteState works;
    works.syncType = SyncType::works;
    works.keptCopies = QStringList {QStringLiteral("Шпаклёвка — копия")};
    // Emitted by the operations themselves; the bloc's plain complete state, which has no kept
    // copies, follows each of them.
    rig.operations->plans[QStringLiteral("syncGetSettingMaterials")].states = {page};
    rig.operations->plans[QStringLiteral("syncSettingWork")].states = {works};
    QList<QStringList> materials;
    QList<QStringList> workCopies;
    // Reads the status at every change, as a screen would, and keeps only lists that are not
    // empty. An entry therefore stands for one delivery, and a title repeated with a later state
    // would add a second.
    QObject::connect(&engine, &SyncEngine::stateChanged, [&] {
        const SyncStatus status = engine.status();
        if (!status.keptMaterialCopies.isEmpty())
            materials << status.keptMaterialCopies;
        if (!status.keptWorkCopies.isEmpty())
            workCopies << status.keptWorkCopies;
    });
    engine.add({QString::fromLatin1(SyncEvents::syncGetSettingMaterials), {}});
    engine.add({QString::fromLatin1(SyncEvents::syncSettingWork),
        {{QString::fromLatin1(SyncEvents::uuidKey), QStringLiteral("w")}}});
    ASSERT_TRUE(rig.settle());
    // One entry in each list: the titles came once, under their own kind, and were gone from the
    // status with the states that followed.
    EXPECT_EQ(materials, QList<QStringList> {page.keptCopies});
    EXPECT_EQ(workCopies, QList<QStringList> {works.keptCopies});
}
