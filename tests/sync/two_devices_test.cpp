// Two devices of one account against one fake server, each with its own database,
// preference file, credential store and device id, real repositories, clients and
// engines; only full syncs (and the events a screen would send) move the data. Each
// scenario ends by comparing what it touched on both devices and on the server.
#include "sync_device_rig.h"

#include "routes/server_secrets.h"
#include "routes/sync_store.h"

#include "ground/outside_json.h"

#include <gtest/gtest.h>

using TestAwait::await;

namespace {

const QString kProject = QStringLiteral("0b3c4c1e-6f1a-4f7e-9a43-2a8f5d1c0a11");

// The account's two devices and its server.
struct Pair {
    FakeServer server;
    QString token = server.addAccount(QStringLiteral("a@example.com"));
    DeviceRig a {server, token, QStringLiteral("A")};
    DeviceRig b {server, token, QStringLiteral("B")};

    qint64 account() { return server.store->userByToken(ServerSecrets::digest(token))->id; }
    // The server's record of the kind, or a discarded value when it holds none.
    OutsideJson::Json serverRecord(const QString& kind, const QString& uuid)
    {
        const auto record = SyncStore(server.store->connection()).record(account(), kind, uuid);
        return record ? OutsideJson::parse(record->body) : OutsideJson::Json(OutsideJson::Json::value_t::discarded);
    }
};

// A project of the device with two rooms of two works each and an income, as edited.
void createProject(DeviceRig& d, const QString& title)
{
    d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, projectSquare, "
                          "projectSum, status) VALUES(?, ?, 1, 1, 0, 0, 0, 0, 0)"),
        {kProject, title});
    const qint64 id = d.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {kProject}).toLongLong();
    for (int r = 1; r <= 2; ++r) {
        const QString room = QStringLiteral("room-%1").arg(r);
        d.exec(QStringLiteral("INSERT INTO Room(project, projectUUID, uuid, title) VALUES(?, ?, ?, ?)"),
            {id, kProject, room, QStringLiteral("Комната %1").arg(r)});
        const qint64 roomId = d.value(QStringLiteral("SELECT id FROM Room WHERE uuid = ?"), {room}).toLongLong();
        for (int w = 1; w <= 2; ++w)
            d.exec(QStringLiteral("INSERT INTO Work(room, uuid, title, count, price, roomUUID, projectUUID) "
                                  "VALUES(?, ?, 'Покраска', 2.5, 100.0, ?, ?)"),
                {roomId, QStringLiteral("work-%1-%2").arg(r).arg(w), room, kProject});
    }
    d.exec(QStringLiteral("INSERT INTO Income(uuid, projectUUID, sum, dateUpdate, isEdited) "
                          "VALUES('income-1', ?, 5000, '2024-03-09T12:00:00.000', 1)"),
        {kProject});
}

// What both devices must agree on about the project: its title, rooms, works,
// incomes, invoices and acts (local ids and picture names aside).
QString summary(DeviceRig& d)
{
    const auto count = [&d](const char* sql) { return d.value(QString::fromLatin1(sql), {kProject}).toString(); };
    return QStringLiteral("title=%1 rooms=%2 works=%3 incomes=%4 accounts=%5 reports=%6")
        .arg(d.value(QStringLiteral("SELECT title FROM Project WHERE uuid = ?"), {kProject}).toString(),
            count("SELECT COUNT(*) FROM Room WHERE projectUUID = ?"),
            count("SELECT COUNT(*) FROM Work WHERE projectUUID = ?"),
            count("SELECT group_concat(uuid || ':' || CAST(sum AS INTEGER)) FROM Income WHERE projectUUID = ?"),
            count("SELECT COUNT(*) FROM Account WHERE projectUUID = ?"),
            count("SELECT COUNT(*) FROM Report WHERE projectUUID = ?"));
}

QString serverSummary(Pair& p)
{
    const OutsideJson::Json record = p.serverRecord(QStringLiteral("projects"), kProject);
    if (record.is_discarded())
        return QStringLiteral("none");
    int works = 0;
    for (const auto& room : record.value("rooms", OutsideJson::Json::array()))
        if (room.is_object())
            works += int(room.value("works", OutsideJson::Json::array()).size());
    QStringList incomes;
    for (const auto& income : record.value("incomes", OutsideJson::Json::array()))
        if (income.is_object())
            incomes << QStringLiteral("%1:%2")
                           .arg(QString::fromStdString(income.value("uuid", std::string())))
                           .arg(income.value("sum", 0.0));
    return QStringLiteral("title=%1 rooms=%2 works=%3 incomes=%4 accounts=%5 reports=%6")
        .arg(QString::fromStdString(record.value("title", std::string())))
        .arg(record.value("rooms", OutsideJson::Json::array()).size())
        .arg(works)
        .arg(incomes.join(QLatin1Char(',')))
        .arg(record.value("accounts", OutsideJson::Json::array()).size())
        .arg(record.value("reports", OutsideJson::Json::array()).size());
}

// Both devices and the server hold the same project.
void expectSameProject(Pair& p, const QString& expected)
{
    EXPECT_EQ(summary(p.a).toStdString(), expected.toStdString());
    EXPECT_EQ(summary(p.b).toStdString(), expected.toStdString());
    EXPECT_EQ(serverSummary(p).toStdString(), expected.toStdString());
}

} // namespace

TEST(TwoDevices, Scenarios)
{
    struct Scenario {
        const char* name;
        std::function<void(Pair&)> run;
    };
    const Scenario scenarios[] = {
        {"a project created on A reaches B whole; its invoice and act follow",
            [](Pair& p) {
                createProject(p.a, QStringLiteral("Квартира на Ленина"));
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                expectSameProject(p,
                    QStringLiteral("title=Квартира на Ленина rooms=2 works=4 incomes=income-1:5000 accounts=0 "
                                   "reports=0"));
                const qint64 id
                    = p.a.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {kProject}).toLongLong();
                p.a.exec(QStringLiteral("INSERT INTO Account(project, uuid, number, projectUUID, dateCreate, "
                                        "dateUpdate) VALUES(?, 'account-1', 1, ?, '2024-03-09', '2024-03-09')"),
                    {id, kProject});
                p.a.exec(QStringLiteral("INSERT INTO Report(project, uuid, number, projectUUID, isExec, dateCreate, "
                                        "dateUpdate) VALUES(?, 'report-1', 1, ?, 0, '2024-03-09', '2024-03-09')"),
                    {id, kProject});
                p.a.exec(QStringLiteral("UPDATE Project SET isEdited = 1, version = version + 1 WHERE uuid = ?"),
                    {kProject});
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                expectSameProject(p,
                    QStringLiteral("title=Квартира на Ленина rooms=2 works=4 incomes=income-1:5000 accounts=1 "
                                   "reports=1"));
            }},
        {"B's edit reaches A through full syncs only",
            [](Pair& p) {
                createProject(p.a, QStringLiteral("Дача"));
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                p.b.exec(QStringLiteral("UPDATE Project SET title = 'Дача у озера', isEdited = 1, version = version + "
                                        "1 WHERE uuid = ?"),
                    {kProject});
                ASSERT_TRUE(p.b.fullSync());
                ASSERT_TRUE(p.a.fullSync());
                expectSameProject(
                    p, QStringLiteral("title=Дача у озера rooms=2 works=4 incomes=income-1:5000 accounts=0 reports=0"));
            }},
        {"both edit: the higher version's project edit wins, the income by its update time",
            [](Pair& p) {
                createProject(p.a, QStringLiteral("Дом"));
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                p.a.exec(QStringLiteral("UPDATE Project SET title = 'Дом A', isEdited = 1, version = version + 1 "
                                        "WHERE uuid = ?"),
                    {kProject});
                p.a.exec(QStringLiteral("UPDATE Income SET sum = 6000, isEdited = 1, dateUpdate = "
                                        "'2024-03-09T12:01:00.000' WHERE uuid = 'income-1'"));
                p.b.exec(QStringLiteral("UPDATE Project SET title = 'Дом B', isEdited = 1, version = version + 1 "
                                        "WHERE uuid = ?"),
                    {kProject});
                p.b.exec(QStringLiteral("UPDATE Income SET sum = 7000, isEdited = 1, dateUpdate = "
                                        "'2024-03-09T12:02:00.000' WHERE uuid = 'income-1'"));
                ASSERT_TRUE(p.a.fullSync());
                // B's project edit loses (the same version, and A's went up first), but its income
                // edit is the later one: B's project goes up again for it.
                const qsizetype before = p.server.requests.size();
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_TRUE(p.b.requestsFrom(before).contains(QStringLiteral("POST sync/project")));
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                // A's title went up first with the same version: B's title is the losing edit; B's income is
                // the later one and stays.
                expectSameProject(
                    p, QStringLiteral("title=Дом A rooms=2 works=4 incomes=income-1:7000 accounts=0 reports=0"));
            }},
        {"a delete made offline on A is sent when A is back, and B removes the project with its rooms",
            [](Pair& p) {
                createProject(p.a, QStringLiteral("Офис"));
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                p.a.probe.fails = true;
                p.a.exec(QStringLiteral("DELETE FROM Work WHERE projectUUID = ?"), {kProject});
                p.a.exec(QStringLiteral("DELETE FROM Room WHERE projectUUID = ?"), {kProject});
                p.a.exec(QStringLiteral("DELETE FROM Income WHERE projectUUID = ?"), {kProject});
                p.a.exec(QStringLiteral("DELETE FROM Project WHERE uuid = ?"), {kProject});
                ASSERT_TRUE(p.a.run(SyncProjectDeleteEvent {kProject}));
                ASSERT_TRUE(p.a.fullSync());
                // Offline: the notice waits.
                EXPECT_EQ(p.a.value(QStringLiteral("SELECT COUNT(*) FROM Deletes WHERE uuid = ?"), {kProject}), 1);
                p.a.probe.fails = false;
                ASSERT_TRUE(p.a.fullSync());
                EXPECT_EQ(p.a.value(QStringLiteral("SELECT COUNT(*) FROM Deletes")), 0);
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_EQ(p.b.value(QStringLiteral("SELECT COUNT(*) FROM Project WHERE uuid = ?"), {kProject}), 0);
                EXPECT_EQ(p.b.value(QStringLiteral("SELECT COUNT(*) FROM Room WHERE projectUUID = ?"), {kProject}), 0);
                EXPECT_EQ(serverSummary(p), QStringLiteral("none"));
            }},
        {"a section added and a default work's price changed on A survive a fresh device joining",
            [](Pair& p) {
                p.a.exec(
                    QStringLiteral("INSERT INTO SettingApplicability(uuid, title, sort) VALUES('sec-a', 'Фасад', 99)"));
                const QString work = p.a.value(QStringLiteral("SELECT uuid FROM SettingWork WHERE isGroup = 0 AND "
                                                              "uuid IS NOT NULL AND uuid != '' ORDER BY id LIMIT 1"))
                                         .toString();
                ASSERT_FALSE(work.isEmpty());
                p.a.exec(QStringLiteral("UPDATE SettingWork SET price = 777, isEdited = 1, version = version + 1 "
                                        "WHERE uuid = ?"),
                    {work});
                p.a.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.a.fullSync()); // run 3 uploads the edited works
                p.b.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.b.fullSync());
                ASSERT_TRUE(p.a.fullSync());
                const QString count = QStringLiteral("SELECT COUNT(*) FROM SettingApplicability WHERE uuid = 'sec-a'");
                EXPECT_EQ(p.a.value(count), 1);
                EXPECT_EQ(p.b.value(count), 1);
                EXPECT_FALSE(p.serverRecord(QStringLiteral("applicabilities"), QStringLiteral("sec-a")).is_discarded());
                const QString price = QStringLiteral("SELECT price FROM SettingWork WHERE uuid = ?");
                EXPECT_EQ(p.a.value(price, {work}).toDouble(), 777.0);
                EXPECT_EQ(p.b.value(price, {work}).toDouble(), 777.0);
            }},
        {"A's catalogue work reaches B on B's works run; its delete follows",
            [](Pair& p) {
                p.a.exec(QStringLiteral("INSERT INTO SettingWork(uuid, title, type, isGroup, isTop, version, isEdited) "
                                        "VALUES('work-a', 'Шпаклёвка', 0, 0, 0, 1, 1)"));
                // With a norm: 0.8 kg of a catalogue material per unit.
                p.a.exec(QStringLiteral("INSERT INTO SettingMaterial(uuid, title, unit, price, measurement) "
                                        "VALUES('material-a', 'Шпаклёвка финишная', 'кг', 450, 0)"));
                p.a.exec(QStringLiteral(
                    "INSERT INTO SettingWorkMaterial(settingWork, settingMaterial, consumption, unit, uuid) "
                    "VALUES((SELECT id FROM SettingWork WHERE uuid = 'work-a'), (SELECT id FROM SettingMaterial "
                    "WHERE uuid = 'material-a'), 0.8, 1, 'norm-a')"));
                // And a group work holding it as its member.
                p.a.exec(QStringLiteral("INSERT INTO SettingWork(uuid, title, type, isGroup, isTop, version, isEdited) "
                                        "VALUES('group-a', 'Стены под покраску', 0, 1, 0, 1, 1)"));
                p.a.exec(QStringLiteral("INSERT INTO SettingWorkGroup(groupId, settingWork, uuid) VALUES((SELECT id "
                                        "FROM SettingWork WHERE uuid = 'group-a'), (SELECT id FROM SettingWork "
                                        "WHERE uuid = 'work-a'), 'member-a')"));
                p.a.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.a.fullSync()); // run 3 uploads the edited works
                EXPECT_FALSE(p.serverRecord(QStringLiteral("works"), QStringLiteral("work-a")).is_discarded());
                p.b.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.b.fullSync());
                const QString count = QStringLiteral("SELECT COUNT(*) FROM SettingWork WHERE uuid = 'work-a'");
                EXPECT_EQ(p.b.value(count), 1);
                EXPECT_EQ(
                    p.b.value(QStringLiteral(
                                  "SELECT sm.uuid || ':' || swm.consumption FROM SettingWorkMaterial swm JOIN "
                                  "SettingMaterial "
                                  "sm ON sm.id = swm.settingMaterial JOIN SettingWork sw ON sw.id = swm.settingWork "
                                  "WHERE sw.uuid = 'work-a'"))
                        .toString(),
                    QStringLiteral("material-a:0.8"));
                EXPECT_EQ(
                    p.b.value(QStringLiteral("SELECT m.uuid FROM SettingWorkGroup swg JOIN SettingWork g ON g.id = "
                                             "swg.groupId JOIN SettingWork m ON m.id = swg.settingWork WHERE "
                                             "g.uuid = 'group-a'"))
                        .toString(),
                    QStringLiteral("work-a"));
                p.a.exec(QStringLiteral("DELETE FROM SettingWork WHERE uuid = 'work-a'"));
                ASSERT_TRUE(p.a.run(SyncSettingWorkDeleteEvent {QStringLiteral("work-a")}));
                ASSERT_TRUE(p.a.fullSync());
                EXPECT_TRUE(p.serverRecord(QStringLiteral("works"), QStringLiteral("work-a")).is_discarded());
                p.b.bloc->setSyncCounter(5);
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_EQ(p.b.value(count), 0);
                EXPECT_EQ(p.a.value(count), 0);
            }},
        {"A's company details reach B; a change B made offline is not lost",
            [](Pair& p) {
                SettingsEntity details;
                details.title = QStringLiteral("Ремонт под ключ");
                await(p.a.storage->setSettings(details));
                ASSERT_TRUE(p.a.run(SyncSettingsEvent {}));
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_EQ(await(p.b.storage->getSettings()).title, details.title);
                p.b.probe.fails = true;
                SettingsEntity changed = await(p.b.storage->getSettings());
                changed.title = QStringLiteral("Ремонт и отделка");
                await(p.b.storage->setSettings(changed));
                ASSERT_TRUE(p.b.run(SyncSettingsEvent {}));
                p.b.probe.fails = false;
                p.b.bloc->setLastSettingsSyncTime(std::nullopt);
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_EQ(await(p.b.storage->getSettings()).title, changed.title);
                p.a.bloc->setLastSettingsSyncTime(std::nullopt);
                ASSERT_TRUE(p.a.fullSync());
                EXPECT_EQ(await(p.a.storage->getSettings()).title, changed.title);
            }},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Pair pair;
        s.run(pair);
    }
}
