// A file of an older server, which kept a copy of every delete notice for each device
// (and, later, the deletes themselves), opened by this one: every device is told what
// still waited for it, once, a device new to the account every delete that stands,
// and no device a delete of a record written again since.
#include "routes/account_store.h"
#include "routes/server_routes.h"
#include "routes/server_secrets.h"

#include "data/sqlite/connection.h"
#include "server_accounts.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <tuple>

namespace upgrade_rows {

// The tables of the older server that this one no longer has, as it created them.
const char* const kOlderNoticeTables = R"(
CREATE TABLE sync_notices(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device_id TEXT NOT NULL,
  page TEXT NOT NULL,
  type TEXT NOT NULL,
  uuid TEXT NOT NULL);
CREATE INDEX sync_notices_device ON sync_notices(user_id, device_id, page, id);
)";
const char* const kOlderTombstones = R"(
CREATE TABLE sync_tombstones(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  type TEXT NOT NULL,
  uuid TEXT NOT NULL,
  pages TEXT NOT NULL,
  UNIQUE(user_id, uuid, type));
)";

struct OlderFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("server.sqlite"));
    QByteArray token;
    qint64 user = 0;

    // The account's desk deleted p-1, p-2, p-3 and the catalogue work w-1, then wrote
    // p-4 again after its delete. The reader had been told of p-1 only; the idle device
    // of everything. `tombstones`: a file of the server that kept the deletes too.
    explicit OlderFile(bool tombstones)
    {
        {
            AccountStore store(path);
            token = addPasswordAccounts(store, QStringLiteral("older"), 1, 1);
            user = store.userByToken(ServerSecrets::digest(QString::fromLatin1(token)))->id;
        }
        auto c = Connection::open(path);
        c->exec(QStringLiteral(
                    "DROP TABLE sync_deletes; DROP TABLE sync_delete_cursors; DROP TABLE IF EXISTS sync_replaces; "
                    "DROP INDEX sync_records_page; ALTER TABLE sync_records DROP COLUMN bytes; "
                    "CREATE INDEX sync_records_seq ON sync_records(user_id, kind, seq, origin);")
            + QString::fromLatin1(kOlderNoticeTables)
            + (tombstones ? QString::fromLatin1(kOlderTombstones) : QString()));
        const QVariant u = QVariant::fromValue(user);
        c->execute(
            QStringLiteral("INSERT INTO sync_records(user_id, kind, uuid, version, body, seq, origin) "
                           "VALUES(?, 'projects', 'p-4', 2, '{\"uuid\":\"p-4\",\"title\":\"Дача\"}', 9, 'desk')"),
            {u});
        c->execute(QStringLiteral("INSERT INTO sync_sequences(user_id, seq) VALUES(?, 9)"), {u});
        for (const char* device : {"desk", "reader", "idle"})
            c->execute(QStringLiteral("INSERT INTO sync_devices(user_id, device_id, seen_at_ms) VALUES(?, ?, ?)"),
                {u, QString::fromLatin1(device), QDateTime::currentMSecsSinceEpoch()});
        if (tombstones)
            for (const auto& [type, uuid, pages] : {std::tuple {"project_delete", "p-1", "projects"},
                     std::tuple {"project_delete", "p-2", "projects"}, std::tuple {"project_delete", "p-3", "projects"},
                     std::tuple {"setting_work_delete", "w-1", "projects,works"}})
                c->execute(QStringLiteral("INSERT INTO sync_tombstones(user_id, type, uuid, pages) VALUES(?, ?, ?, ?)"),
                    {u, QString::fromLatin1(type), QString::fromLatin1(uuid), QString::fromLatin1(pages)});
        for (const auto& [page, type, uuid] :
            {std::tuple {"projects", "project_delete", "p-2"}, std::tuple {"projects", "project_delete", "p-3"},
                std::tuple {"projects", "project_delete", "p-4"}, std::tuple {"projects", "setting_work_delete", "w-1"},
                std::tuple {"works", "setting_work_delete", "w-1"}})
            c->execute(QStringLiteral("INSERT INTO sync_notices(user_id, device_id, page, type, uuid) "
                                      "VALUES(?, 'reader', ?, ?, ?)"),
                {u, QString::fromLatin1(page), QString::fromLatin1(type), QString::fromLatin1(uuid)});
    }

    // The notices of the device's first page of that download, opened by this server.
    QStringList notices(AccountStore& store, const QString& device, const QString& path)
    {
        ServerRoutes routes(store, [](const QString&) {});
        ServerCall call;
        call.method = "GET";
        call.path = path;
        call.query = QStringLiteral("all=false");
        call.headers.append({QByteArray("Authorization"), "Bearer " + token});
        call.headers.append(
            {QByteArray("x-DeviceInfo"), QUrl::toPercentEncoding(QStringLiteral(R"({"deviceId":"%1"})").arg(device))});
        call.headers.append({QByteArray("x-Sync-Ack"), QByteArray("none")});
        const ServerAnswer answer = routes.handle(call);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        QStringList uuids;
        const auto body = nlohmann::json::parse(answer.body.toStdString(), nullptr, false);
        for (const auto& notice : body.value("deletes", nlohmann::json::array()))
            uuids << QString::fromStdString(notice.value("uuid", std::string()));
        return uuids;
    }
};

} // namespace upgrade_rows

using namespace upgrade_rows;

TEST(SyncStoreUpgrade, EachDeviceIsToldWhatWaitedForItAndNoDeleteOfARecordWrittenAgain)
{
    const QStringList none;
    const struct {
        const char* name;
        bool tombstones;
        // The first pages of projects and works of a device new to the account.
        QStringList freshProjects;
    } rows[] = {
        {"a file that kept its deletes", true,
            {QStringLiteral("p-1"), QStringLiteral("p-2"), QStringLiteral("p-3"), QStringLiteral("w-1")}},
        {"a file of queued notices alone", false,
            {QStringLiteral("p-2"), QStringLiteral("p-3"), QStringLiteral("w-1")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OlderFile file(row.tombstones);
        // Opened twice: the second opening finds nothing to bring over, and every device
        // is answered as the first time (no page was acknowledged).
        qint64 deletes = -1;
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            AccountStore store(file.path);
            const qint64 kept = store.connection()
                                    .query(QStringLiteral("SELECT COUNT(*) AS n FROM sync_deletes"))
                                    .front()
                                    .value(QStringLiteral("n"))
                                    .toLongLong();
            EXPECT_TRUE(deletes < 0 || kept == deletes);
            deletes = kept;
            EXPECT_FALSE(store.connection().hasTable(QStringLiteral("sync_notices")));
            EXPECT_FALSE(store.connection().hasTable(QStringLiteral("sync_tombstones")));
            EXPECT_EQ(store.connection()
                          .query(QStringLiteral("SELECT bytes FROM sync_records WHERE uuid = 'p-4'"))
                          .front()
                          .value(QStringLiteral("bytes"))
                          .toLongLong(),
                QByteArray(R"({"uuid":"p-4","title":"Дача"})").size());
            const QString projects = QStringLiteral("sync/projects/get");
            const QString works = QStringLiteral("sync/works/get");
            EXPECT_EQ(file.notices(store, QStringLiteral("reader"), projects),
                QStringList({QStringLiteral("p-2"), QStringLiteral("p-3"), QStringLiteral("w-1")}));
            EXPECT_EQ(file.notices(store, QStringLiteral("reader"), works), QStringList {QStringLiteral("w-1")});
            EXPECT_EQ(file.notices(store, QStringLiteral("idle"), projects), none);
            EXPECT_EQ(file.notices(store, QStringLiteral("idle"), works), none);
            EXPECT_EQ(file.notices(store, QStringLiteral("fresh"), projects), row.freshProjects);
            EXPECT_EQ(file.notices(store, QStringLiteral("fresh"), works), QStringList {QStringLiteral("w-1")});
        }
    }
}
