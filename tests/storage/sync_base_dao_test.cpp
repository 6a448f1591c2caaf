// The versions of the server's copies the records here were last level with.
#include "await_task.h"
#include "storage_fixtures.h"

#include "data/dao/sync_base_dao.h"
#include "data/internet_storage_impl/helpers_sync/sync_setting_works.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"
#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_page_entities.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The lower-case letters matter: toUpper() changes them, so the tests get two texts that differ
// byte for byte and still name one record.
const QString kBaseUuid = QStringLiteral("4f1c2a8e-9b3d-4e5f-a6b7-c8d9e0f1a2b3");

} // namespace

// One row per record whatever the letters it was noted under; a version noted again
// is not written again.
TEST(SyncBase, OneRowPerRecordInAnyLetterCase)
{
    const std::unique_ptr<DatabaseProvider> provider = TestDatabase::freshProvider();
    const auto exec
        = [&](const QString& sql, const QVariantList& args = {}) { TestDatabase::exec(*provider, sql, args); };
    const auto value
        = [&](const QString& sql) { return TestDatabase::query(*provider, sql).front().values().front().second; };
    // Runs the job with the provider's Connection, waits for it and hands back what the job
    // returned. The generic parameter lets one helper serve both the change count and the optional
    // version.
    const auto onConnection = [&](auto job) { return TestAwait::await(provider->run(std::move(job))); };
    struct Case {
        const char* what;
        QStringList stored; // uuids noted before, at version 3
        QString noted;
        qint64 version;
        // Equal to the noted spelling in these cases: a row stored in upper case gives way to the
        // new spelling and is not kept beside it.
        QString row; // the one row left
        // True as well when the version stays 3 and just the letters differ, because the stored
        // uuid has to change then.
        bool written; // the table changed
    };
    const QString upper = kBaseUuid.toUpper();
    const Case cases[] = {
        {"first note", {}, kBaseUuid, 3, kBaseUuid, true},
        {"the same version again", {kBaseUuid}, kBaseUuid, 3, kBaseUuid, false},
        {"a new version", {kBaseUuid}, kBaseUuid, 7, kBaseUuid, true},
        {"noted before in other letters", {upper}, kBaseUuid, 3, kBaseUuid, true},
        {"noted before in both", {upper, kBaseUuid}, kBaseUuid, 7, kBaseUuid, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so rows left by the case before would spoil the count of
        // one below.
        exec(QStringLiteral("DELETE FROM SettingWorkSyncBase"));
        for (const QString& uuid : c.stored)
            exec(QStringLiteral("INSERT INTO SettingWorkSyncBase(uuid, version) VALUES(?, 3)"), {uuid});
        // Both stamps are taken inside one job on one connection, after the INSERTs above, so the
        // difference holds what set() itself changed. Noting version 3 over a stored 3 in the same
        // letters has to give 0.
        const qint64 changes = onConnection([c](Connection& db) {
            const Connection::ContentStamp before = db.contentStamp();
            SyncBaseDao::set(db, SyncBaseDao::Kind::settingWork, c.noted, c.version);
            return db.contentStamp().changes - before.changes;
        });
        EXPECT_EQ(changes > 0, c.written);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SettingWorkSyncBase")).toInt(), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT uuid FROM SettingWorkSyncBase")).toString(), c.row);
        // Asks with the upper-case spelling while the row holds the lower-case one, so the lookup
        // has to ignore case as the write does.
        const std::optional<qint64> read = onConnection(
            [upper](Connection& db) { return SyncBaseDao::version(db, SyncBaseDao::Kind::settingWork, upper); });
        // An empty optional never equals a number, so a base that was not found fails here too.
        EXPECT_EQ(read, c.version);
    }
}

// A downloaded page notes the base of every record it stored, once however often the
// page names it, and none of an entry it undid: a material whose first norm failed
// after the material was stored comes again with a later norm and keeps its base.
TEST(SyncBase, APageNotesTheBasesOfWhatItStored)
{
    const QString material = QStringLiteral("6a0b1c2d-3e4f-4a5b-8c6d-7e8f9a0b1c2d");
    // n goes into both the uuid and the title, so the works of one page are separate records and
    // cannot be merged by an equal title: n = 2 gives a uuid ending in 2 and "Грунтовка 2".
    const auto workJson = [&](int n, const QJsonArray& norms) {
        return QJsonObject {{QStringLiteral("uuid"), QStringLiteral("6a0b1c2d-3e4f-4a5b-8c6d-00000000000%1").arg(n)},
            {QStringLiteral("title"), QStringLiteral("Грунтовка %1").arg(n)}, {QStringLiteral("version"), 2},
            {QStringLiteral("isGroup"), 0}, {QStringLiteral("materials"), norms},
            {QStringLiteral("groups"), QJsonArray {}}};
    };
    // Each norm carries the same material at version 4, while the works carry version 2, so a base
    // noted from the wrong record would show in its number.
    const auto norm = [&](const QString& uuid) {
        QJsonObject n {{QStringLiteral("settingMaterial"),
                           QJsonObject {{QStringLiteral("uuid"), material},
                               {QStringLiteral("title"), QStringLiteral("Грунт")}, {QStringLiteral("version"), 4}}},
            {QStringLiteral("consumption"), 1.5}, {QStringLiteral("unit"), 1}};
        // Without a uuid the key is left out altogether, not sent as an empty text.
        if (!uuid.isEmpty())
            n.insert(QStringLiteral("uuid"), uuid);
        return n;
    };
    struct Case {
        const char* what;
        QStringList norms; // of the page's works in turn, one norm each; empty: a norm without uuid (fails)
    };
    const Case cases[] = {
        {"named by three norms", {QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3")}},
        {"its first norm undone", {QString(), QStringLiteral("n2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new database for each case: the checks below count whole tables without a WHERE.
        const std::unique_ptr<DatabaseProvider> provider = TestDatabase::freshProvider();
        QJsonArray works;
        for (int i = 0; i < c.norms.size(); ++i)
            works.append(workJson(i + 1, QJsonArray {norm(c.norms[i])}));
        const QByteArray text = QJsonDocument(
            QJsonObject {{QStringLiteral("works"), works}, {QStringLiteral("steps"), QJsonArray {}},
                {QStringLiteral("deletes"), QJsonArray {}},
                {QStringLiteral("total"),
                    0}}).toJson(QJsonDocument::Compact);
        const WorksEntity page = WorksEntity::fromJson(SyncJson::Json::parse(text.constData()));
        // The whole page merges in one transaction with one Download object, so a failing norm has
        // to be undone by itself while the rest of the page goes on to be stored.
        TestAwait::await(provider->run([page](Connection& db) {
            db.transaction([&](Connection& t) {
                SyncSettingWorks::Download download;
                SyncSettingWorks::sync(t, page, download);
            });
        }));
        const SqlRows bases
            = TestDatabase::query(*provider, QStringLiteral("SELECT uuid, version FROM SettingMaterialSyncBase"));
        // Three norms naming the material still leave one row. In the second case the row can come
        // from "n2" alone, since the first norm was undone with the material it had stored.
        ASSERT_EQ(bases.size(), 1u);
        EXPECT_EQ(bases.front().value(QStringLiteral("uuid")).toString(), material);
        EXPECT_EQ(bases.front().value(QStringLiteral("version")).toLongLong(), 4);
        // One base per work, also for the work whose norm failed: with the norms {"", "n2"} two
        // rows are expected, so undoing a norm does not undo its work.
        EXPECT_EQ(TestDatabase::query(*provider, QStringLiteral("SELECT COUNT(*) AS n FROM SettingWorkSyncBase"))
                      .front()
                      .value(QStringLiteral("n"))
                      .toInt(),
            c.norms.size());
    }
}
