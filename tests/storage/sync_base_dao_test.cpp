// The versions of the server's copies the records here were last level with.
#include "await_task.h"
#include "storage_fixtures.h"

#include "data/dao/sync_base_dao.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"

#include <gtest/gtest.h>

namespace {

const QString kBaseUuid = QStringLiteral("4f1c2a8e-9b3d-4e5f-a6b7-c8d9e0f1a2b3");

} // namespace

// One row per record whatever the letters it was noted under; a version noted again
// is not written again.
TEST(SyncBase, OneRowPerRecordInAnyLetterCase)
{
    const std::unique_ptr<DatabaseProvider> provider = TestDatabase::freshProvider();
    const auto exec = [&](const QString& sql, const QVariantList& args = {}) {
        TestDatabase::exec(*provider, sql, args);
    };
    const auto value = [&](const QString& sql) {
        return TestDatabase::query(*provider, sql).front().values().front().second;
    };
    const auto onConnection = [&](auto job) { return TestAwait::await(provider->run(std::move(job))); };
    struct Case {
        const char* what;
        QStringList stored; // uuids noted before, at version 3
        QString noted;
        qint64 version;
        QString row; // the one row left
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
        exec(QStringLiteral("DELETE FROM SettingWorkSyncBase"));
        for (const QString& uuid : c.stored)
            exec(QStringLiteral("INSERT INTO SettingWorkSyncBase(uuid, version) VALUES(?, 3)"), {uuid});
        const qint64 changes = onConnection([c](Connection& db) {
            const Connection::ContentStamp before = db.contentStamp();
            SyncBaseDao::set(db, SyncBaseDao::Kind::settingWork, c.noted, c.version);
            return db.contentStamp().changes - before.changes;
        });
        EXPECT_EQ(changes > 0, c.written);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SettingWorkSyncBase")).toInt(), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT uuid FROM SettingWorkSyncBase")).toString(), c.row);
        const std::optional<qint64> read = onConnection(
            [upper](Connection& db) { return SyncBaseDao::version(db, SyncBaseDao::Kind::settingWork, upper); });
        EXPECT_EQ(read, c.version);
    }
}

