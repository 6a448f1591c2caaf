// The catalogue and company-details sync against the fake application server: the
// merge rules of the works and sections downloads, cyclic members, the replacing
// download failing halfway, what each catalogue upload sends and which marks it
// clears, refused uploads, the logo sizes and a pending company change.
#include "sync_device_rig.h"

#include "bloc/sync/bloc/catalogue_sync.h"
#include "bloc/sync/bloc/sync_exception.h"
#include "bloc/sync/utils/sync_utils.h"
#include "data/dao/catalogue_wire_dao.h"
#include "data/internet_storage_impl/helpers_sync/sync_settings.h"
#include "data/internet_storage_impl/repositories_sync/sync_settings_api_impl.h"
#include "domain/repositories/main_data_provider.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "seam_fakes.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>

using TestAwait::await;
using Json = nlohmann::ordered_json;

namespace {

// Local works and server works are both put into this section. Checks that filter by it leave out
// works the database may already hold elsewhere.
const char* const kSection = "sec-test";
// The same keys as worksPage() gives, with nothing in them. pages() falls back to this text on
// whatever path it scripts, not just for works.
const QByteArray kEmptyWorksPage = R"({"works":[],"steps":[],"deletes":[],"total":0})";

// This device's catalogue and company-details sync, taken from the shared device rig,
// and the company client of another device of the same account.
struct CatalogueRig {
    // Members are initialised in the order they are declared: the server must come first because
    // the token, the device and the other client are built from it, and the references further
    // down bind to parts of the device. Destruction runs the other way round, so the server
    // outlives its clients.
    FakeServer server;
    QString token = server.addAccount(QStringLiteral("a@example.com"));
    DeviceRig device {server, token, QStringLiteral("here")};
    std::unique_ptr<DatabaseProvider>& provider = device.provider;
    std::shared_ptr<PreferenceStorage>& storage = device.storage;
    // Talks to the server with the same account but another device name. It changes the server's
    // company record without touching this device's storage.
    SyncSettingsApiImpl otherSettings {server.url(), [] { return deviceFacts(QStringLiteral("other")); }};
    SyncUtils& utils = device.bloc->utils();
    // Points into the device's operations, which own the object; it is valid as long as the rig.
    CatalogueSync* sync = &device.operations->catalogue();
    QList<SyncState> states;

    // The returned callback keeps a pointer to the rig and appends to states, so the rig has to
    // outlive the sync it is given to. Tests read the last state to see how a sync ended.
    SyncEmit announce()
    {
        return [this](SyncState state) { states << state; };
    }
    // The works pages the server hands out, one per request, then empty pages.
    void pages(const QList<Json>& bodies, const QString& path = QStringLiteral("sync/works/get"))
    {
        // The counter is shared because the handler outlives this call and its captures are const;
        // through the pointer it can still move on from request to request.
        auto next = std::make_shared<int>(0);
        QList<QByteArray> texts;
        for (const Json& body : bodies)
            texts << QByteArray::fromStdString(body.dump());
        server.scripted[path] = [texts, next](const FakeServer::Request&) {
            FakeServer::Reply reply;
            // With two bodies the first request gets texts[0], the second texts[1] and the third
            // the empty page. The index stops at the size and cannot run past the list.
            reply.body = *next < texts.size() ? texts[(*next)++] : kEmptyWorksPage;
            return reply;
        };
    }
    void exec(const QString& sql, const QVariantList& args = {}) { device.exec(sql, args); }
    QVariant value(const QString& sql, const QVariantList& args = {}) { return device.value(sql, args); }
    // Adds a plain work, not a group, and returns its row id. The id is looked up by uuid, so the
    // uuid must be new to the table. By default the version is 1, below the 2 that work() sends,
    // and the work carries no edit mark.
    qint64 localWork(const QString& uuid, const QString& title, qint64 type = 0, qint64 version = 1, qint64 edited = 0)
    {
        exec(QStringLiteral("INSERT INTO SettingWork(uuid, title, type, applicability_uuid, isGroup, isTop, version, "
                            "isEdited) VALUES(?, ?, ?, ?, 0, 0, ?, ?)"),
            {uuid, title, type, QString::fromLatin1(kSection), version, edited});
        return value(QStringLiteral("SELECT id FROM SettingWork WHERE uuid = ?"), {uuid}).toLongLong();
    }
    // The last request to the path, its form fields.
    QUrlQuery lastForm(const QString& path)
    {
        // Searches from the newest request backwards, since earlier requests may have gone to the
        // same path. Matching the end of the path leaves the server's prefix out of it.
        for (auto it = server.requests.crbegin(); it != server.requests.crend(); ++it)
            if (it->path.endsWith(path))
                return QUrlQuery(QString::fromUtf8(it->body));
        // An empty form if nothing was sent there. Its missing field then reads as empty text, on
        // which Json::parse throws, so an upload that never happened cannot pass unnoticed.
        return {};
    }
};

// A work as the server sends it, without "materials" and "groups". Their absence has a meaning of
// its own: the merge keeps the local norms when the list is absent. Tests that need the lists add
// them afterwards.
Json work(const char* uuid, const char* title, qint64 type = 0)
{
    Json json = Json::object();
    json["uuid"] = uuid;
    json["title"] = title;
    json["type"] = type;
    json["applicability_uuid"] = kSection;
    json["isGroup"] = 0;
    json["version"] = 2;
    return json;
}

// The material travels whole inside the norm, so a norm can bring in a material this device has
// never seen.
Json norm(const char* uuid, const char* material)
{
    Json json = Json::object();
    json["settingMaterial"] = Json {{"uuid", material}, {"title", "Краска"}};
    json["consumption"] = 2.5;
    json["unit"] = 1.0;
    json["uuid"] = uuid;
    return json;
}

// The outer uuid belongs to the membership, the inner one to the work that is the member.
Json member(const char* uuid, Json memberWork)
{
    return Json {{"settingWork", std::move(memberWork)}, {"uuid", uuid}};
}

Json worksPage(Json works)
{
    return Json {{"works", std::move(works)}, {"steps", Json::array()}, {"deletes", Json::array()}, {"total", 0}};
}

// Two means that the local work and the server's stayed separate; one would mean that the server's
// took the local row over.
const QString kCountSection = QStringLiteral("SELECT COUNT(*) FROM SettingWork WHERE applicability_uuid = 'sec-test'");

} // namespace

// Each row prepares the local table, serves one page and reads one value back. Uuids decide a
// match first; a work whose uuid is unknown here may still take over a local one with the same
// title and type.
TEST(CatalogueSyncTest, WorksPageMergeRules)
{
    struct Row {
        const char* name;
        std::function<void(CatalogueRig&)> local;
        Json page;
        // Must return one row with one column; several uuids are joined with group_concat for that
        // reason.
        QString check; // a query giving one value
        // Compared as text, so the number 2 here matches whatever integer type the database gives
        // back.
        QVariant expected;
    };
    Json withNorms = work("S", "Покраска");
    withNorms["materials"] = Json::array({norm("n1", "m1")});
    Json emptyNorms = work("S", "Покраска");
    // An empty list and an absent one are different orders: the empty list removes local norms,
    // the absent one leaves them alone. emptyNorms and the plain work() make the pair.
    emptyNorms["materials"] = Json::array();
    Json group = work("G", "Группа");
    group["isGroup"] = 1;
    group["groups"] = Json::array({member("g1", work("M", "Грунтовка"))});
    // The local norm has no material; its uuid 'n0' is all the checks need to tell whether it
    // survived.
    const auto localWithNorm = [](CatalogueRig& rig) {
        const qint64 id = rig.localWork(QStringLiteral("S"), QStringLiteral("Покраска"));
        rig.exec(QStringLiteral("INSERT INTO SettingWorkMaterial(settingWork, uuid) VALUES(?, 'n0')"), {id});
    };
    // How the joined values read: "new20" is title "new", version 2 and isEdited 0, so the
    // server's version 2 wins over a local edit at version 9, and 's' matches 'S'. A lone "S"
    // means the row of 'L' now carries the server's uuid. With S1 and S2 of one title, the first
    // takes 'L' over and the second becomes a new row, hence 2.
    const Row rows[] {
        {"a part of a title takes nothing over",
            [](CatalogueRig& rig) { rig.localWork(QStringLiteral("L"), QStringLiteral("Покраска стен")); },
            Json::array({work("S", "Покраска")}), kCountSection, 2},
        {"an equal trimmed lower-case title takes the local work over",
            [](CatalogueRig& rig) { rig.localWork(QStringLiteral("L"), QStringLiteral(" покраска ")); },
            Json::array({work("S", "Покраска")}),
            QStringLiteral("SELECT group_concat(uuid) FROM SettingWork WHERE applicability_uuid = 'sec-test'"),
            QStringLiteral("S")},
        {"another type takes nothing over",
            [](CatalogueRig& rig) { rig.localWork(QStringLiteral("L"), QStringLiteral("Покраска"), 1); },
            Json::array({work("S", "Покраска")}), kCountSection, 2},
        {"a work matched once is not matched again",
            [](CatalogueRig& rig) { rig.localWork(QStringLiteral("L"), QStringLiteral("Покраска")); },
            Json::array({work("S1", "Покраска"), work("S2", "Покраска")}), kCountSection, 2},
        {"a newer local edit is overwritten",
            [](CatalogueRig& rig) { rig.localWork(QStringLiteral("s"), QStringLiteral("old"), 0, 9, 1); },
            Json::array({work("S", "new")}),
            QStringLiteral("SELECT title || version || isEdited FROM SettingWork WHERE uuid IN ('s', 'S')"),
            QStringLiteral("new20")},
        {"an empty norms list removes the local norms", localWithNorm, Json::array({emptyNorms}),
            QStringLiteral("SELECT COUNT(*) FROM SettingWorkMaterial WHERE uuid = 'n0'"), 0},
        {"an absent norms list keeps them", localWithNorm, Json::array({work("S", "Покраска")}),
            QStringLiteral("SELECT COUNT(*) FROM SettingWorkMaterial WHERE uuid = 'n0'"), 1},
        {"a norm comes with its material", [](CatalogueRig&) {}, Json::array({withNorms}),
            QStringLiteral(
                "SELECT m.uuid FROM SettingWorkMaterial n JOIN SettingMaterial m ON m.id = n.settingMaterial "
                "JOIN SettingWork w ON w.id = n.settingWork WHERE w.uuid = 'S'"),
            QStringLiteral("m1")},
        {"a member comes with its work", [](CatalogueRig&) {}, Json::array({group}),
            QStringLiteral("SELECT m.uuid FROM SettingWorkGroup g JOIN SettingWork m ON m.id = g.settingWork "
                           "JOIN SettingWork w ON w.id = g.groupId WHERE w.uuid = 'G'"),
            QStringLiteral("M")},
        {"an entry that cannot be stored is skipped, the others merge", [](CatalogueRig&) {},
            Json::array({Json {{"uuid", "X"}, {"dateUpdate", "kein Datum"}, {"version", 1}}, work("S", "Покраска")}),
            QStringLiteral("SELECT COUNT(*) FROM SettingWork WHERE uuid IN ('S', 'X')"), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new rig for each row, because the rows reuse the uuids 'L' and 'S' and count the works
        // of one section.
        CatalogueRig rig;
        row.local(rig);
        rig.pages({worksPage(row.page)});
        const QStringList uuids = await(rig.sync->syncGetSettingWorks(rig.announce()));
        EXPECT_EQ(rig.value(row.check).toString(), row.expected.toString());
        // The download reports what it merged. The row with the entry that cannot be stored has to
        // report something too, since 'S' beside it goes in.
        EXPECT_FALSE(uuids.isEmpty());
    }
}

TEST(CatalogueSyncTest, ACyclicMemberRecordEnds)
{
    CatalogueRig rig;
    // The innermost A has no "groups", so the JSON itself is finite. The circle arises in the
    // stored records: A has the member B, and B has the member A under the same uuid.
    Json inner = work("A", "Группа А");
    Json b = work("B", "Группа Б");
    b["groups"] = Json::array({member("g2", inner)});
    Json a = work("A", "Группа А");
    a["groups"] = Json::array({member("g1", b)});
    rig.pages({worksPage(Json::array({a}))});
    await(rig.sync->syncGetSettingWorks(rig.announce()));
    // Two works and not three: the nested A has to land on the outer A's row instead of adding its
    // own.
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingWork WHERE uuid IN ('A', 'B')")).toInt(), 2);
    // Both links stay, g1 from A to B and g2 from B to A. The circle is kept as data; just the
    // walk through it has to end.
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingWorkGroup WHERE uuid IN ('g1', 'g2')")).toInt(), 2);
}

TEST(CatalogueSyncTest, TheReplacingDownloadIsOneTransaction)
{
    CatalogueRig rig;
    rig.localWork(QStringLiteral("L"), QStringLiteral("Своя"));
    // Counted after 'L' was added, so the number covers it together with any works the new
    // database started with.
    const int before = rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingWork")).toInt();
    const int materials = rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingMaterial")).toInt();
    // Answers with the same page every time, unlike pages(), which would have used it up in the
    // failing attempt and left the second one nothing to merge.
    rig.server.scripted[QStringLiteral("sync/works/get")] = [](const FakeServer::Request&) {
        FakeServer::Reply reply;
        reply.body = QByteArray::fromStdString(worksPage(Json::array({work("S1", "Раз"), work("S2", "boom")})).dump());
        return reply;
    };
    // A failure the entry guard cannot undo alone: the whole transaction is gone.
    rig.exec(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON SettingWork WHEN NEW.title = 'boom' "
                            "BEGIN SELECT RAISE(ROLLBACK, 'disk gone'); END"));
    EXPECT_ANY_THROW(await(rig.sync->syncSettingWorksDownload(rig.announce())));
    // S1 stands before the failing S2 on the page. An equal count with 'L' still there shows that
    // neither the insert of S1 nor the removal of the old works outlived the failure.
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingWork")).toInt(), before);
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingWork WHERE uuid = 'L'")).toInt(), 1);

    rig.exec(QStringLiteral("DROP TRIGGER boom"));
    const QStringList merged = await(rig.sync->syncSettingWorksDownload(rig.announce()));
    // The uuids come back in the order of the page.
    EXPECT_EQ(merged, (QStringList {QStringLiteral("S1"), QStringLiteral("S2")}));
    // No WHERE here: after a replacing download the table holds the server's works and nothing
    // else, so 'L' is gone as well.
    EXPECT_EQ(
        rig.value(QStringLiteral("SELECT group_concat(uuid) FROM SettingWork")).toString(), QStringLiteral("S1,S2"));
    // Replacing concerns the works; the materials already here stay.
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingMaterial")).toInt(), materials);
}

TEST(CatalogueSyncTest, WhatEachUploadSendsAndTheMarksAfter)
{
    struct Row {
        const char* name;
        std::function<QCoro::Task<>(CatalogueRig&)> upload;
        // The number of works in the request. The rig marks two works as edited, so 2 stands for
        // the edited ones and -1 for the whole table, whose size is known only at run time.
        int sent; // -1: every work
        const char* replace;
        // How many works are still marked as edited. The replacing upload leaves both marks in
        // place, while the other three clear what they sent.
        int marksAfter;
    };
    const Row rows[] {
        {"replacing upload", [](CatalogueRig& rig) { return rig.sync->syncSettingWorksUpload(rig.announce(), true); },
            -1, "true", 2},
        {"merging upload", [](CatalogueRig& rig) { return rig.sync->syncSettingWorksUpload(rig.announce(), false); }, 2,
            "false", 0},
        {"edited works of the full sync",
            [](CatalogueRig& rig) { return rig.sync->syncSettingWorksChanged(rig.announce(), rig.utils); }, 2, "false",
            0},
        // The upload a save asks for sends the works edited here with the one asked for.
        {"one work", [](CatalogueRig& rig) { return rig.sync->syncSettingWork(QStringLiteral("E1")); }, 2, "false", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CatalogueRig rig;
        rig.localWork(QStringLiteral("E1"), QStringLiteral("Правка 1"), 0, 3, 1);
        rig.localWork(QStringLiteral("E2"), QStringLiteral("Правка 2"), 0, 3, 1);
        // Taken after both edited works were added, so it includes them along with whatever else
        // the table holds.
        const int all = rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingWork")).toInt();
        await(row.upload(rig));
        const QUrlQuery form = rig.lastForm(QStringLiteral("/sync/work"));
        // The works travel as JSON text inside a form field. Full decoding is needed, because by
        // default QUrlQuery leaves some characters percent-encoded, which would alter the JSON.
        const Json works
            = Json::parse(form.queryItemValue(QStringLiteral("settingWorks"), QUrl::FullyDecoded).toStdString());
        EXPECT_EQ(int(works.size()), row.sent < 0 ? all : row.sent);
        EXPECT_EQ(form.queryItemValue(QStringLiteral("replace")), QString::fromLatin1(row.replace));
        EXPECT_EQ(
            rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingWork WHERE isEdited > 0")).toInt(), row.marksAfter);
    }
}

TEST(CatalogueSyncTest, AnEditDuringTheUploadKeepsItsMark)
{
    CatalogueRig rig;
    const qint64 id = rig.localWork(QStringLiteral("E1"), QStringLiteral("Правка"), 0, 3, 1);
    // The entities keep the version they were read with, here 3. That copy stands for what the
    // upload sent.
    std::vector<SyncSettingWorkEntity> sent = await(CatalogueWireDao(*rig.provider).works({id}));
    // Plays the edit saved while the upload is on its way: the row moves to version 4 and its mark
    // stays 1.
    rig.exec(QStringLiteral("UPDATE SettingWork SET version = 4 WHERE id = ?"), {id});
    // The mark may go only where the row still has the version that was sent. Here 3 meets 4, so
    // the newer edit keeps its mark and will go up next time.
    await(rig.sync->clearEditedMarks(sent));
    EXPECT_EQ(rig.value(QStringLiteral("SELECT isEdited FROM SettingWork WHERE id = ?"), {id}).toInt(), 1);
}

TEST(CatalogueSyncTest, AGroupWorkGoesUpWithUuidsStoredFirst)
{
    CatalogueRig rig;
    const qint64 group = rig.localWork(QStringLiteral("G"), QStringLiteral("Группа"), 0, 5, 0);
    // Neither this work nor the membership below gets a uuid, so both have to receive one before
    // they can be sent.
    rig.exec(QStringLiteral("INSERT INTO SettingWork(title, version, isEdited) VALUES('Без uuid', 0, 0)"));
    const QVariant memberId = rig.value(QStringLiteral("SELECT id FROM SettingWork WHERE title = 'Без uuid'"));
    rig.exec(QStringLiteral("INSERT INTO SettingWorkGroup(groupId, settingWork) VALUES(?, ?)"), {group, memberId});
    // Not a mere read: building the wire form also stores the missing uuids. The checks below
    // compare the sent uuids with the stored ones; if they differed, the server would know these
    // records under names this device does not have.
    const std::vector<SyncSettingWorkEntity> sent = await(CatalogueWireDao(*rig.provider).works({group}));
    ASSERT_EQ(sent.size(), 1u);
    const Json json = sent.front().toJson();
    EXPECT_EQ(json["version"], 6); // the new membership saved its group
    ASSERT_EQ(json["groups"].size(), 1u);
    const Json& link = json["groups"][0];
    EXPECT_EQ(QString::fromStdString(link["uuid"].get<std::string>()),
        rig.value(QStringLiteral("SELECT uuid FROM SettingWorkGroup WHERE groupId = ?"), {group}).toString());
    // The member gets its uuid through the group that names it, although only the group's id was
    // asked for.
    EXPECT_EQ(QString::fromStdString(link["settingWork"]["uuid"].get<std::string>()),
        rig.value(QStringLiteral("SELECT uuid FROM SettingWork WHERE id = ?"), {memberId}).toString());
    // The nested work carries "groups" as an empty array, not as an absent key.
    EXPECT_TRUE(link["settingWork"]["groups"].is_array() && link["settingWork"]["groups"].empty());
    EXPECT_TRUE(json["materials"].is_array());
}

TEST(CatalogueSyncTest, ARefusedUploadFailsAndLeavesTheLocalCatalogue)
{
    CatalogueRig rig;
    rig.localWork(QStringLiteral("E1"), QStringLiteral("Правка"), 0, 3, 1);
    // Puts uuid, title, version and edit mark of all works into one text, so a cleared mark or a
    // raised version shows up as well as a lost row.
    const QString snapshot
        = QStringLiteral("SELECT group_concat(uuid || title || version || isEdited) FROM SettingWork");
    const QString before = rig.value(snapshot).toString();
    // The faults stay set for the whole test, so the five uploads below all meet a refusal.
    for (const char* path : {"sync/work", "sync/applicability", "sync/step"})
        rig.server.faults[QString::fromLatin1(path)] = FakeServer::Fault {};
    // This one returns normally even though the server refuses it; the calls after it throw. That
    // the refusal cleared no mark is seen in the snapshot at the end.
    await(rig.sync->syncSettingWorksUpload(rig.announce(), false));
    EXPECT_ANY_THROW(await(rig.sync->syncSettingWork(QStringLiteral("E1"))));
    EXPECT_THROW(await(rig.sync->syncSettingWorksChanged(rig.announce(), rig.utils)), SyncException);
    EXPECT_THROW(await(rig.sync->syncSettingApplicabilitiesUpload(rig.announce())), SyncException);
    EXPECT_THROW(await(rig.sync->syncSettingStepsUpload(rig.announce())), SyncException);
    // One comparison covers all five attempts: 'E1' must still be at version 3 with its mark,
    // ready to be sent again.
    EXPECT_EQ(rig.value(snapshot).toString(), before);
}

TEST(CatalogueSyncTest, SectionsGoUpWithTheirUuidsStoredFirst)
{
    CatalogueRig rig;
    // No uuid is given, so the upload has to create one. The count of 7 is there to show that this
    // column does not travel.
    rig.exec(QStringLiteral("INSERT INTO SettingApplicability(title, sort, count) VALUES('Без uuid', 99, 7)"));
    await(rig.sync->syncSettingApplicabilitiesUpload(rig.announce()));
    // Read from the table after the upload and compared with the request below, so an uuid that
    // was sent but not stored would be noticed.
    const QString stored
        = rig.value(QStringLiteral("SELECT uuid FROM SettingApplicability WHERE title = 'Без uuid'")).toString();
    EXPECT_FALSE(stored.isEmpty());
    // Refers to the request kept by the server. No further request may be made while it is in use.
    const FakeServer::Request& upload = rig.server.last();
    EXPECT_FALSE(upload.hasHeader("Accept"));
    const Json body = Json::parse(upload.body.toStdString());
    // The body is JSON whose "applicabilities" is a string that holds JSON again, hence the second
    // parse.
    ASSERT_TRUE(body["applicabilities"].is_string());
    const Json sent = Json::parse(body["applicabilities"].get<std::string>());
    // The upload may hold other sections too, so the new one is searched for by its uuid instead
    // of being expected at a fixed place.
    bool found = false;
    for (const Json& section : sent) {
        EXPECT_FALSE(section.contains("count"));
        found = found || section["uuid"] == stored.toStdString();
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(std::holds_alternative<SyncSettingApplicabilityCompleteState>(rig.states.last()));
}

TEST(CatalogueSyncTest, ASectionDeleteKeepsTheRoomData)
{
    CatalogueRig rig;
    rig.exec(QStringLiteral("INSERT INTO SettingApplicability(uuid, title, sort) VALUES('sec-del', 'Раздел', 99)"));
    // The same section is noted once without a room and once for room 5. The server's delete must
    // not reach the room's row, nor the work in that room.
    rig.exec(QStringLiteral("INSERT INTO WorkApplicability(room, applicability_uuid) VALUES(NULL, 'sec-del')"));
    rig.exec(QStringLiteral("INSERT INTO WorkApplicability(room, applicability_uuid) VALUES(5, 'sec-del')"));
    rig.exec(QStringLiteral("INSERT INTO Work(room, applicability_uuid, title) VALUES(5, 'sec-del', 'w')"));
    // The delete comes in the answer of the sections path, so pages() is told that path instead of
    // its default.
    rig.pages({Json {{"applicabilities", Json::array()},
                  {"deletes", Json::array({Json {{"uuid", "sec-del"}, {"type", "setting_applicability_delete"}}})}}},
        QStringLiteral("sync/applicability/get"));
    await(rig.sync->syncGetSettingApplicabilities(rig.announce()));
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingApplicability WHERE uuid = 'sec-del'")).toInt(), 0);
    // Room 5 still refers to the section's uuid although the section itself has gone; the data of
    // a room does not depend on the catalogue entry.
    EXPECT_EQ(rig.value(QStringLiteral(
                            "SELECT group_concat(room) FROM WorkApplicability WHERE applicability_uuid = 'sec-del'"))
                  .toString(),
        QStringLiteral("5"));
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Work WHERE applicability_uuid = 'sec-del'")).toInt(), 1);
}

TEST(CatalogueSyncTest, LogoSizesOfTheUpload)
{
    struct Row {
        // A default QSize is invalid and counts as empty, which selects the bytes that are no
        // picture.
        QSize size; // empty: bytes that are no picture
        QSize sent;
        bool asItIs;
    };
    // The longer side is brought down to 500 and the other follows in proportion: 1000 by 400 is
    // halved to 500 by 200. 400 by 300 already fits and goes up unchanged, as do bytes that cannot
    // be read as a picture.
    const Row rows[] {
        {{1000, 400}, {500, 200}, false},
        {{600, 600}, {500, 500}, false},
        {{400, 300}, {400, 300}, true},
        {{}, {}, true},
    };
    QTemporaryDir folder;
    for (const Row& row : rows) {
        const QString path = folder.filePath(QStringLiteral("logo.png"));
        QByteArray bytes = "not a picture";
        if (!row.size.isEmpty()) {
            QImage image(row.size, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            QBuffer buffer(&bytes);
            // The placeholder text has to go before the picture is written into the same array.
            bytes.clear();
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QByteArray sent = QByteArray::fromBase64(CatalogueSync::logoText(path).toLatin1());
        // Compared byte for byte: a picture that fits must not be encoded anew, which would change
        // the bytes even at the same size.
        if (row.asItIs) {
            EXPECT_EQ(sent, bytes);
            continue;
        }
        QImage decoded;
        // The format is named, so a scaled logo has to arrive as JPEG although the file on disk is
        // a PNG.
        ASSERT_TRUE(decoded.loadFromData(sent, "JPG"));
        EXPECT_EQ(decoded.size(), row.sent);
    }
    // A missing file gives empty text and no exception. QString() compares equal to any empty
    // string, so null and empty are not told apart here.
    EXPECT_EQ(CatalogueSync::logoText(folder.filePath(QStringLiteral("missing.png"))), QString());
}

TEST(CatalogueSyncTest, APendingCompanyChangeSurvivesADownload)
{
    CatalogueRig rig;
    SyncSettingsEntity server;
    server.title = QStringLiteral("server");
    // Puts a different record on the server first; without it a wrong download would have nothing
    // to overwrite the local title with.
    ASSERT_TRUE(await(rig.otherSettings.syncSettings(rig.token, server)));
    CompanyValues local;
    local.title = QStringLiteral("local");
    // Saving the company also sets the settingsUploadPending mark, on which the rest of the test
    // depends.
    await(MainDataProvider(rig.storage).saveCompany(local));

    rig.server.faults[QStringLiteral("sync/settings")] = FakeServer::Fault {};
    // A refused upload is reported as false here, not thrown, and the step below has to stop
    // there: going on to the download would replace "local" with "server".
    EXPECT_FALSE(await(rig.sync->syncSettings()));
    EXPECT_FALSE(await(rig.sync->companyStep()));
    EXPECT_EQ(await(rig.storage->getSettings()).title, QStringLiteral("local"));
    // The mark is still set after two refusals, so the change is not forgotten.
    EXPECT_EQ(await(rig.storage->get(PreferenceKeys::settingsUploadPending)), std::optional<bool>(true));

    rig.server.faults.clear();
    // With the fault gone the step sends the pending change. The local title stays and the mark is
    // cleared just now, after a successful upload.
    EXPECT_TRUE(await(rig.sync->companyStep()));
    EXPECT_EQ(await(rig.storage->getSettings()).title, QStringLiteral("local"));
    EXPECT_EQ(await(rig.storage->get(PreferenceKeys::settingsUploadPending)), std::optional<bool>(false));

    // Nothing pending: the server's record comes down.
    ASSERT_TRUE(await(rig.otherSettings.syncSettings(rig.token, server)));
    EXPECT_TRUE(await(rig.sync->companyStep()));
    EXPECT_EQ(await(rig.storage->getSettings()).title, QStringLiteral("server"));
}

// Only a change saved here goes up; one saved while the details were on their way
// stays pending and follows.
TEST(CatalogueSyncTest, CompanyDetailsGoUpOnlyWhenChangedHere)
{
    CatalogueRig rig;
    const auto saved = [&rig](const QString& title) {
        CompanyValues values;
        values.title = title;
        await(MainDataProvider(rig.storage).saveCompany(values));
    };
    // Reads the record back through the other device's client, so the answer shows what the server
    // holds and not what this device remembers.
    const auto onServer = [&rig] { return await(rig.otherSettings.syncSettingsGet(rig.token))->title; };
    // Counts the requests whose path ends in "/sync/settings" since the rig was made.
    const auto posts = [&rig] {
        return std::count_if(rig.server.requests.begin(), rig.server.requests.end(),
            [](const FakeServer::Request& call) { return call.path.endsWith(QLatin1String("/sync/settings")); });
    };

    // Nothing was saved yet, so no request goes out. False therefore means that nothing was
    // uploaded, whether for lack of a change or because of a refusal.
    EXPECT_FALSE(await(rig.sync->syncSettings()));
    EXPECT_EQ(posts(), 0);

    saved(QStringLiteral("first"));
    // Shared with the handler, which is called once per upload and has to remember that it already
    // made its change.
    auto changed = std::make_shared<bool>(false);
    rig.server.scripted[QStringLiteral("sync/settings")] = [&rig, saved, changed](const FakeServer::Request& call) {
        // Saves "second" while the request with "first" is already at the server. Without the flag
        // each upload would leave a new change behind and the mark would never clear.
        if (!*changed) {
            *changed = true;
            saved(QStringLiteral("second"));
        }
        // Passes the request on to the server's ordinary routes, so the upload is really stored
        // and onServer() can read it.
        const ServerAnswer answer = rig.server.routes->handle(call);
        return FakeServer::Reply {answer.status, answer.body, answer.contentType};
    };
    EXPECT_TRUE(await(rig.sync->syncSettings()));
    EXPECT_EQ(onServer(), QStringLiteral("first"));
    // The upload succeeded, yet the mark stays: it may be cleared only if the details are still
    // the ones that were sent.
    EXPECT_EQ(await(rig.storage->get(PreferenceKeys::settingsUploadPending)), std::optional<bool>(true));
    EXPECT_TRUE(await(rig.sync->syncSettings()));
    EXPECT_EQ(onServer(), QStringLiteral("second"));
    EXPECT_EQ(await(rig.storage->get(PreferenceKeys::settingsUploadPending)), std::optional<bool>(false));
    // Both changes are up, so a third call has nothing to send.
    EXPECT_FALSE(await(rig.sync->syncSettings()));
    // One request for "first" and one for "second". The calls without a change add none, and
    // neither do the reads of onServer().
    EXPECT_EQ(posts(), 2);
}

TEST(CatalogueSyncTest, TheServersCompanyRecordOverTheLocalOne)
{
    QByteArray png;
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const QString pngText = QString::fromLatin1(png.toBase64());
    struct Row {
        const char* name;
        bool localFile; // "old.png" exists
        QString serverLogo;
        bool newName; // the details name a new "company_logo_" file
        // Whether the old picture file is kept; it counts only where localFile is true.
        bool oldFileStays;
    };
    // The stored picture is compared by content, and the type of a new one is told from its bytes:
    // "GIF89a" begins like a GIF and is taken, "hello" fits no known type and leaves the old logo.
    // The same picture is written anew when the local file is missing, since the name in the
    // details then leads nowhere.
    const Row rows[] {
        {"the same picture", true, pngText, false, true},
        {"no picture", true, QString(), false, true},
        {"a missing local file", false, pngText, true, false},
        {"a new picture", true, QString::fromLatin1(QByteArray("GIF89a").toBase64()) + QString(), true, false},
        {"bytes of no known type", true, QString::fromLatin1(QByteArray("hello").toBase64()), false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CatalogueRig rig;
        QTemporaryDir folder;
        // The file object ends with this block, which closes the file and writes its bytes out
        // before the sync looks at it.
        if (row.localFile) {
            QFile file(folder.filePath(QStringLiteral("old.png")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(png);
        }
        SettingsEntity local = await(rig.storage->getSettings());
        // A bare file name; it is looked up in the folder handed to SyncSettings below.
        local.logo = QStringLiteral("old.png");
        local.title = QStringLiteral("local");
        local.responsiblePerson = QStringLiteral("Иванов");
        await(rig.storage->setSettings(local));
        SyncSettingsEntity server;
        server.logo = row.serverLogo;
        // Title and responsible person are both empty on the server and both filled here, because
        // the two are treated differently in the checks below.
        server.title = QString();
        server.responsiblePerson = QString();
        SyncSettings sync(rig.storage, server, folder.path());
        await(sync.sync());
        const SettingsEntity after = await(rig.storage->getSettings());
        const QString logo = after.logo.value_or(QString());
        EXPECT_EQ(logo.startsWith(QLatin1String("company_logo_")), row.newName) << logo.toStdString();
        if (row.newName) {
            // A new name in the details is of use only if the file behind it was written too.
            EXPECT_TRUE(QFile::exists(folder.filePath(logo)));
        }
        // A replaced picture does not stay in the folder: in the case of a new picture old.png has
        // to be gone. Where it never existed, localFile makes the expected value false.
        EXPECT_EQ(QFile::exists(folder.filePath(QStringLiteral("old.png"))), row.localFile && row.oldFileStays);
        // The server's empty title overwrites the local one, while an empty responsible person
        // leaves the local "Иванов" in place.
        EXPECT_EQ(after.title, QString());
        EXPECT_EQ(after.responsiblePerson, QStringLiteral("Иванов"));
    }
}

TEST(CatalogueSyncTest, StepsAndMaterialsDownloads)
{
    CatalogueRig rig;
    // The local workSum of 5 differs from the 9 the server sends for the same step, so the check
    // can tell which of them was kept.
    rig.exec(QStringLiteral("INSERT INTO Steps(uuid, title, sort, workSum) VALUES('st1', 'old', 1, 5)"));
    // A steps answer without "deletes": an empty list.
    rig.pages({Json {{"steps",
                         Json::array({Json {{"uuid", "st1"}, {"title", "new"}, {"sort", 2}, {"workSum", 9}},
                             Json {{"uuid", "st2"}, {"title", "two"}, {"sort", 3}, {"workSum", 4}}})},
                  {"total", 2}}},
        QStringLiteral("sync/steps/get"));
    EXPECT_EQ(await(rig.sync->syncGetSettingSteps(rig.announce())),
        (QStringList {QStringLiteral("st1"), QStringLiteral("st2")}));
    // "new5" means that a known step takes the server's title and keeps its own sum; "two4" means
    // that a new step takes both from the server. The cast keeps a real number from being printed
    // as 5.0.
    EXPECT_EQ(
        rig.value(QStringLiteral(
                      "SELECT group_concat(title || CAST(workSum AS INTEGER)) FROM Steps WHERE uuid IN ('st1', 'st2') "
                      "ORDER BY uuid"))
            .toString(),
        QStringLiteral("new5,two4"));
    EXPECT_TRUE(std::holds_alternative<SyncSettingWorkCompleteState>(rig.states.last()));

    // A materials page: its materials, then a project's delete with the one cascade.
    rig.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, projectSquare, "
                            "projectSum, status) VALUES('p1', 'P', 1, 0, 0, 0, 0, 0, 0)"));
    // Tied to the project by its uuid, so that the project's delete has something to take along.
    rig.exec(QStringLiteral("INSERT INTO Income(uuid, projectUUID) VALUES('i1', 'p1')"));
    // The deletes of a materials page may name records of another kind: here it is a project, told
    // by its type.
    rig.pages({Json {{"materials", Json::array({Json {{"uuid", "mat1"}, {"title", "Грунт"}}})},
                  {"deletes", Json::array({Json {{"uuid", "p1"}, {"type", "project_delete"}}})}, {"total", 0}}},
        QStringLiteral("sync/materials/get"));
    await(rig.sync->syncGetSettingMaterials(rig.announce()));
    EXPECT_EQ(rig.value(QStringLiteral("SELECT title FROM SettingMaterial WHERE uuid = 'mat1'")).toString(),
        QStringLiteral("Грунт"));
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Project WHERE uuid = 'p1'")).toInt(), 0);
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Income WHERE uuid = 'i1'")).toInt(), 0);
}

// A work the server reports deleted takes its norms and the memberships naming it
// along; the group it leaves loses the member without a save mark.
TEST(CatalogueSyncTest, ARemotelyDeletedWorkTakesItsNormsAndMemberships)
{
    CatalogueRig rig;
    // Stored as 'D', while the page below names 'd', so the delete has to find its work whatever
    // the letter case.
    const qint64 gone = rig.localWork(QStringLiteral("D"), QStringLiteral("Удалённая"));
    const qint64 group = rig.localWork(QStringLiteral("G"), QStringLiteral("Группа"), 0, 4, 0);
    // localWork() writes a plain work, so the group flag and the member count are set by hand. The
    // count starts at 1 to make its drop visible.
    rig.exec(QStringLiteral("UPDATE SettingWork SET isGroup = 1, worksCount = 1 WHERE id = ?"), {group});
    rig.exec(
        QStringLiteral("INSERT INTO SettingWorkGroup(groupId, settingWork, uuid) VALUES(?, ?, 'm1')"), {group, gone});
    rig.exec(QStringLiteral("INSERT INTO SettingWorkMaterial(settingWork, uuid) VALUES(?, 'n1')"), {gone});
    Json page = worksPage(Json::array());
    page["deletes"] = Json::array({Json {{"uuid", "d"}, {"type", "setting_work_delete"}}});
    rig.pages({page});
    await(rig.sync->syncGetSettingWorks(rig.announce()));
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingWork WHERE uuid = 'D'")).toInt(), 0);
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingWorkMaterial WHERE uuid = 'n1'")).toInt(), 0);
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM SettingWorkGroup WHERE uuid = 'm1'")).toInt(), 0);
    // "004" reads as worksCount 0, isEdited 0 and version 4. The count follows the lost member,
    // but the group must not look edited here, or a delete that came from the server would be sent
    // back up as a local change.
    EXPECT_EQ(
        rig.value(QStringLiteral("SELECT worksCount || isEdited || version FROM SettingWork WHERE id = ?"), {group})
            .toString(),
        QStringLiteral("004"));
}
