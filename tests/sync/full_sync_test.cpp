// The full sync through the engine against the fake application server: which
// requests each run makes by its number, a step that fails without stopping the run,
// an offline run that still counts, the company details that count as synced only
// when they came, and a device's first full sync that merges the server's sections
// and stages before it replaces them.
#include "sync_device_rig.h"

#include "domain/repositories/main_data_provider.h"
#include "domain/repositories/preference_storage/preference_keys.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {

QStringList runOf(int n, bool withSettings)
{
    QStringList list;
    if (withSettings)
        list << QStringLiteral("GET sync/settings/get");
    list << QStringLiteral("GET sync/applicability/get") << QStringLiteral("POST sync/applicability");
    if (n % 5 == 0)
        list << QStringLiteral("POST sync/step");
    // The works and materials steps take in the server's pages; with nothing edited
    // here they send nothing.
    if (n % 3 == 0)
        list << QStringLiteral("GET sync/works/get") << QStringLiteral("GET sync/materials/get");
    list << QStringLiteral("GET sync/applicability/get");
    if (n % 5 == 0)
        list << QStringLiteral("GET sync/steps/get");
    list << QStringLiteral("GET sync/projects/get") << QStringLiteral("GET sync/projects/get");
    return list;
}

// The account's sections and stages count as merged here, so that only the cadence shows.
void markMerged(DeviceRig& device)
{
    const QString id = QString::number(DeviceRig::kUserId);
    await(device.storage->set(PreferenceKeys::sectionsMergedAccounts, id));
    await(device.storage->set(PreferenceKeys::stagesMergedAccounts, id));
}

bool endsComplete(const DeviceRig& device, SyncType type = SyncType::all)
{
    if (device.states.isEmpty())
        return false;
    const auto* done = std::get_if<SyncCompleteState>(&device.states.last());
    return done && done->syncType == type;
}

} // namespace

TEST(FullSync, EachRunMakesTheRequestsOfItsNumber)
{
    struct Case {
        int run;
        bool settingsDue; // no settings time yet, or 10 minutes since it
        int pushDownloads;
    };
    const Case cases[] = {{1, true, 0}, {3, false, 0}, {5, false, 0}, {15, false, 0}, {30, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        FakeServer server;
        DeviceRig device(server, server.addAccount(QStringLiteral("a@example.com")), QStringLiteral("A"));
        markMerged(device);
        device.bloc->setSyncCounter(c.run - 1);
        if (!c.settingsDue)
            device.bloc->setLastSettingsSyncTime(device.clock.now().addSecs(-9 * 60 - 59));
        else if (c.run != 1)
            device.bloc->setLastSettingsSyncTime(device.clock.now().addSecs(-10 * 60));
        ASSERT_TRUE(device.fullSync());
        EXPECT_EQ(device.bloc->syncCounter(), c.run);
        EXPECT_EQ(device.requestsFrom(0), runOf(c.run, c.settingsDue));
        EXPECT_EQ(device.push->downloads, c.pushDownloads);
        ASSERT_FALSE(device.states.isEmpty());
        const auto* first = std::get_if<SyncLoadingState>(&device.states.first());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->message, QStringLiteral("Начинаем полную синхронизацию..."));
        EXPECT_TRUE(endsComplete(device));
    }
}

TEST(FullSync, AFailingStepSkipsOnlyWhatDependsOnIt)
{
    struct Case {
        const char* name;
        int run;
        QString faultPath;
        bool editedWork;
        QString skipped; // the download left out
    };
    const Case cases[] = {
        {"sections upload refused", 1, QStringLiteral("sync/applicability"), false,
            QStringLiteral("GET sync/applicability/get")},
        {"works upload refused", 3, QStringLiteral("sync/work"), true, QStringLiteral("GET sync/works/get")},
        {"stages upload refused", 5, QStringLiteral("sync/step"), false, QStringLiteral("GET sync/steps/get")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server;
        DeviceRig device(server, server.addAccount(QStringLiteral("a@example.com")), QStringLiteral("A"));
        markMerged(device);
        if (c.editedWork)
            device.exec(QStringLiteral("UPDATE SettingWork SET isEdited = 1 WHERE id = (SELECT MIN(id) FROM "
                                       "SettingWork)"));
        server.faults[c.faultPath] = FakeServer::Fault {FakeServer::Fault::Kind::Status, 500};
        device.bloc->setSyncCounter(c.run - 1);
        ASSERT_TRUE(device.fullSync());
        const QStringList requests = device.requestsFrom(0);
        const qsizetype failedAt = requests.indexOf(QStringLiteral("POST ") + c.faultPath);
        ASSERT_GE(failedAt, 0) << requests.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(requests.mid(failedAt).contains(c.skipped)) << requests.join(QLatin1Char('\n')).toStdString();
        // The run goes on with the projects and ends complete.
        EXPECT_EQ(requests.count(QStringLiteral("GET sync/projects/get")), 2);
        EXPECT_TRUE(endsComplete(device));
    }
}

TEST(FullSync, AnOfflineRunCountsAndEndsInTheNetworkError)
{
    FakeServer server;
    DeviceRig device(server, server.addAccount(QStringLiteral("a@example.com")), QStringLiteral("A"));
    device.probe.fails = true;
    ASSERT_TRUE(device.fullSync());
    ASSERT_TRUE(device.fullSync());
    EXPECT_EQ(device.bloc->syncCounter(), 2);
    EXPECT_TRUE(server.requests.isEmpty());
    const auto* error = std::get_if<SyncErrorState>(&device.states.last());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, QStringLiteral("Отсутствует подключение к интернету"));
    EXPECT_EQ(error->syncType, SyncType::all);
    EXPECT_TRUE(error->isRetryable);
    // The next run is allowed: the error state is not a running sync.
    device.probe.fails = false;
    ASSERT_TRUE(device.fullSync());
    EXPECT_EQ(device.bloc->syncCounter(), 3);
    EXPECT_TRUE(endsComplete(device));
}

// An account without details on the server overwrites nothing here and is asked again
// by the next run; details that came count as synced for 10 minutes.
TEST(FullSync, CompanyDetailsCountAsSyncedOnlyWhenTheyCame)
{
    FakeServer server;
    const QString token = server.addAccount(QStringLiteral("a@example.com"));
    DeviceRig device(server, token, QStringLiteral("A"));
    markMerged(device);
    SettingsEntity mine;
    mine.title = QStringLiteral("Ремонт и отделка");
    await(device.storage->setSettings(mine));

    ASSERT_TRUE(device.fullSync());
    EXPECT_FALSE(device.bloc->lastSettingsSyncTime().has_value());
    EXPECT_EQ(await(device.storage->getSettings()).title, std::optional<QString>(QStringLiteral("Ремонт и отделка")));

    DeviceRig other(server, token, QStringLiteral("B"));
    CompanyValues theirs;
    theirs.title = QStringLiteral("Мастер на час");
    await(MainDataProvider(other.storage).saveCompany(theirs));
    ASSERT_TRUE(other.run(SyncSettingsEvent {}));

    ASSERT_TRUE(device.fullSync());
    EXPECT_EQ(device.bloc->lastSettingsSyncTime(), std::optional<QDateTime>(device.clock.now()));
    EXPECT_EQ(await(device.storage->getSettings()).title, std::optional<QString>(QStringLiteral("Мастер на час")));
    const qsizetype before = server.requests.size();
    ASSERT_TRUE(device.fullSync());
    EXPECT_FALSE(device.requestsFrom(before).contains(QStringLiteral("GET sync/settings/get")));
}

// A device's first full sync of an account takes the server's sections in before it
// replaces them with its own, and its first stages upload takes the server's stages
// in first; later runs do not ask again.
TEST(FullSync, AFirstSyncMergesTheServersSectionsAndStagesBeforeReplacingThem)
{
    FakeServer server;
    const QString token = server.addAccount(QStringLiteral("a@example.com"));
    DeviceRig first(server, token, QStringLiteral("A"));
    first.exec(
        QStringLiteral("INSERT INTO SettingApplicability(uuid, title, sort) VALUES('sec-own', 'Свой раздел', 99)"));
    first.exec(QStringLiteral("INSERT INTO Steps(uuid, title, sort) VALUES('step-own', 'Свой этап', 99)"));
    first.bloc->setSyncCounter(4);
    ASSERT_TRUE(first.fullSync());
    ASSERT_EQ(first.bloc->syncCounter(), 5);

    DeviceRig joining(server, token, QStringLiteral("B"));
    joining.bloc->setSyncCounter(4);
    ASSERT_TRUE(joining.fullSync());
    // The server's own section and stage came down before the replacing uploads...
    EXPECT_EQ(joining.value(QStringLiteral("SELECT COUNT(*) FROM SettingApplicability WHERE uuid = 'sec-own'")), 1);
    EXPECT_EQ(joining.value(QStringLiteral("SELECT COUNT(*) FROM Steps WHERE uuid = 'step-own'")), 1);
    const QStringList requests = joining.requestsFrom(0);
    EXPECT_LT(
        requests.indexOf(QStringLiteral("GET sync/steps/get")), requests.indexOf(QStringLiteral("POST sync/step")));
    // ...so they survive the replacing uploads on the server, as a third device sees.
    DeviceRig third(server, token, QStringLiteral("C"));
    third.bloc->setSyncCounter(4);
    ASSERT_TRUE(third.fullSync());
    EXPECT_EQ(third.value(QStringLiteral("SELECT COUNT(*) FROM SettingApplicability WHERE uuid = 'sec-own'")), 1);
    EXPECT_EQ(third.value(QStringLiteral("SELECT COUNT(*) FROM Steps WHERE uuid = 'step-own'")), 1);
    // Marked: the next stages upload of the joining device asks for nothing first.
    const qsizetype before = server.requests.size();
    joining.bloc->setSyncCounter(9);
    ASSERT_TRUE(joining.fullSync());
    const QStringList later = joining.requestsFrom(before);
    EXPECT_LT(later.indexOf(QStringLiteral("POST sync/step")), later.indexOf(QStringLiteral("GET sync/steps/get")));
}
