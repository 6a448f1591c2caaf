// Sets larger than one request, accounts with more devices than the server keeps, and
// pictures a stopped download left behind: devices with their own databases against
// the local server's real routes in this process, as the two-device table runs them.
#include "noise_bytes.h"
#include "sync_device_rig.h"

#include "routes/server_secrets.h"
#include "routes/sync_store.h"

#include "bloc/sync/bloc/project_sync.h"
#include "core/services/interface_texts.h"
#include "ground/outside_json.h"
#include "l10n/app_localizations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

// A namespace of its own: in a unity build the other sync tests' helpers share the unit.
namespace LargeSetsTest {
namespace {

const QString kUpload = QStringLiteral("sync/project");

QString projectUuid(int i)
{
    return QStringLiteral("5a1e0000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

QString digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(12));
}

// Projects numbered from `first`, edited here, each with one room; with `pictureBytes`
// each gets a picture of its own of that size.
void createProjects(DeviceRig& d, int first, int count, const QString& title, int pictureBytes = 0)
{
    for (int i = first; i < first + count; ++i) {
        const QString uuid = projectUuid(i);
        QString photo;
        if (pictureBytes > 0) {
            photo = uuid + QStringLiteral(" - 1.jpg");
            QFile file(QDir(d.documents()).filePath(photo));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(noiseBytes(pictureBytes, quint32(i)));
        }
        d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, "
                              "projectSquare, projectSum, status, dateCreate, dateUpdate, photo) VALUES(?, ?, 1, 1, "
                              "0, 0, 0, 0, 0, '2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000', ?)"),
            {uuid, QStringLiteral("%1 %2").arg(title).arg(i), photo});
        const qint64 id = d.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {uuid}).toLongLong();
        d.exec(QStringLiteral("INSERT INTO Room(project, projectUUID, uuid, title) VALUES(?, ?, ?, 'Кухня')"),
            {id, uuid, uuid + QStringLiteral("-room")});
    }
}

// The account and its devices, made on demand.
struct Account {
    FakeServer server;
    QString token = server.addAccount(QStringLiteral("a@example.com"));
    std::vector<std::unique_ptr<DeviceRig>> devices;

    DeviceRig& device(std::size_t i)
    {
        while (devices.size() <= i)
            devices.push_back(
                std::make_unique<DeviceRig>(server, token, QStringLiteral("device-%1").arg(devices.size())));
        return *devices[i];
    }
    qint64 id() { return server.store->userByToken(ServerSecrets::digest(token))->id; }
    QList<SyncStore::Record> projects()
    {
        return SyncStore(server.store->connection())
            .slice(id(), QStringLiteral("projects"), 0, std::numeric_limits<int>::max())
            .records;
    }
    // The server's projects: "uuid=title" sorted.
    QStringList serverTitles()
    {
        QStringList lines;
        for (const SyncStore::Record& record : projects())
            lines << record.uuid + QLatin1Char('=')
                    + QString::fromStdString(OutsideJson::parse(record.body).value("title", std::string()));
        lines.sort();
        return lines;
    }
};

// The device's projects: "uuid=title" sorted.
QStringList titles(DeviceRig& d)
{
    const QString all = d.value(QStringLiteral("SELECT group_concat(line, '|') FROM (SELECT uuid || '=' || title AS "
                                               "line FROM Project ORDER BY uuid)"))
                            .toString();
    return all.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

int edited(DeviceRig& d)
{
    return d.value(QStringLiteral("SELECT COUNT(*) FROM Project WHERE isEdited > 0")).toInt();
}

// A sync of a large set: the rig's own wait is for small ones.
[[nodiscard]] bool runLong(DeviceRig& d, SyncEvent event)
{
    d.enter();
    d.bloc->add(std::move(event));
    return TestAwait::idleWithin(240000, d.bloc);
}

const SyncErrorState* lastError(DeviceRig& d)
{
    return d.states.isEmpty() ? nullptr : std::get_if<SyncErrorState>(&d.states.last());
}

bool everComplete(DeviceRig& d, qsizetype from)
{
    for (qsizetype i = from; i < d.states.size(); ++i)
        if (std::get_if<SyncCompleteState>(&d.states[i]))
            return true;
    return false;
}

// The upload requests from `from` on, and the largest body among them.
struct Uploads {
    int requests = 0;
    qint64 bytes = 0;
    qint64 largest = 0;
};
Uploads uploadsFrom(Account& account, qsizetype from)
{
    Uploads seen;
    for (qsizetype i = from; i < account.server.requests.size(); ++i) {
        const FakeServer::Request& request = account.server.requests[i];
        if (request.method != "POST" || !request.path.endsWith(QStringLiteral("/api/") + kUpload))
            continue;
        ++seen.requests;
        seen.bytes += request.body.size();
        seen.largest = std::max<qint64>(seen.largest, request.body.size());
    }
    return seen;
}

} // namespace

TEST(LargeSets, UploadsGoInBoundedRequests)
{
    struct Scenario {
        const char* name;
        std::function<void(Account&)> run;
        // Under the address sanitizer a 17 MB request takes longer to write and to read
        // than the rig's 10 s a request: the smaller rows hold the batching there.
        bool tooSlowSanitized = false;
    };
    const Scenario scenarios[] = {
        {"a 130 MB set (ten 13 MB pictures) reaches the server in requests under 64 MB, every picture whole",
            [](Account& account) {
                DeviceRig& a = account.device(0);
                createProjects(a, 1, 10, QStringLiteral("Объект"), 13 * 1000 * 1000);
                const qsizetype from = account.server.requests.size();
                const qsizetype states = a.states.size();
                ASSERT_TRUE(runLong(a, SyncAllEvent {}));
                EXPECT_TRUE(everComplete(a, states));
                const Uploads uploads = uploadsFrom(account, from);
                EXPECT_GE(uploads.requests, 9);
                EXPECT_LT(uploads.largest, 64LL * 1024 * 1024);
                EXPECT_GT(uploads.bytes, 130LL * 1000 * 1000);
                EXPECT_EQ(edited(a), 0);
                const QList<SyncStore::Record> stored = account.projects();
                ASSERT_EQ(stored.size(), 10);
                for (const SyncStore::Record& record : stored) {
                    const OutsideJson::Json json = OutsideJson::parse(record.body);
                    const QByteArray picture
                        = QByteArray::fromBase64(QByteArray::fromStdString(json.value("photo", std::string())));
                    QFile file(QDir(a.documents()).filePath(record.uuid + QStringLiteral(" - 1.jpg")));
                    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                    EXPECT_EQ(digest(picture), digest(file.readAll())) << record.uuid.toStdString();
                }
            },
            true},
        {"a batch whose answer is lost is sent again by the retry; the run ends complete with every project",
            [](Account& account) {
                DeviceRig& a = account.device(0);
                createProjects(a, 1, 60, QStringLiteral("Объект"));
                FakeServer::Fault lost {FakeServer::Fault::Kind::Lost};
                lost.onCall = 2;
                account.server.faults[kUpload] = lost;
                const qsizetype from = account.server.requests.size();
                const qsizetype states = a.states.size();
                ASSERT_TRUE(a.fullSync());
                EXPECT_TRUE(everComplete(a, states));
                // 50 and 10, the 10 once more.
                EXPECT_EQ(uploadsFrom(account, from).requests, 3);
                EXPECT_EQ(account.projects().size(), 60);
                EXPECT_EQ(edited(a), 0);
            }},
        {"a batch the server refuses for good goes again one project at a time: the run completes with every "
         "project",
            [](Account& account) {
                DeviceRig& a = account.device(0);
                createProjects(a, 1, 60, QStringLiteral("Объект"));
                FakeServer::Fault refused {FakeServer::Fault::Kind::Status, 413};
                refused.onCall = 2;
                account.server.faults[kUpload] = refused;
                const qsizetype from = account.server.requests.size();
                const qsizetype states = a.states.size();
                ASSERT_TRUE(a.fullSync());
                EXPECT_TRUE(everComplete(a, states));
                EXPECT_EQ(lastError(a), nullptr);
                // 50, the refused 10, then those 10 one by one.
                EXPECT_EQ(uploadsFrom(account, from).requests, 12);
                EXPECT_EQ(account.projects().size(), 60);
                EXPECT_EQ(edited(a), 0);
                EXPECT_EQ(a.value(QStringLiteral("SELECT COUNT(*) FROM ProjectUploadRefusal")).toInt(), 0);
            }},
        {"the sync screen's upload with replace in two parts ends with exactly A's set; cut short, it loses "
         "nothing",
            [](Account& account) {
                DeviceRig& a = account.device(0);
                DeviceRig& b = account.device(1);
                createProjects(b, 101, 3, QStringLiteral("Объект B"));
                ASSERT_TRUE(b.fullSync());
                createProjects(a, 1, 60, QStringLiteral("Объект A"));
                // The second part is refused: the server keeps B's projects and the
                // first part of A's.
                FakeServer::Fault refused {FakeServer::Fault::Kind::Status, 503};
                refused.onCall = account.server.callCounts[kUpload] + 2;
                account.server.faults[kUpload] = refused;
                ASSERT_TRUE(a.run(SyncProjectsEvent {true}));
                const SyncErrorState* error = lastError(a);
                ASSERT_NE(error, nullptr);
                EXPECT_EQ(error->message,
                    interfaceTexts()->sync_server_refused_plain(interfaceTexts()->sync_kind_projects(), 503));
                EXPECT_EQ(account.projects().size(), 53);
                ASSERT_TRUE(b.fullSync());
                EXPECT_EQ(titles(b).size(), 53);
                account.server.faults.clear();
                const qsizetype from = account.server.requests.size();
                ASSERT_TRUE(a.run(SyncProjectsEvent {true}));
                EXPECT_NE(std::get_if<SyncCompleteState>(&a.states.last()), nullptr);
                EXPECT_EQ(uploadsFrom(account, from).requests, 2);
                EXPECT_EQ(account.serverTitles(), titles(a));
                EXPECT_EQ(account.projects().size(), 60);
                // B follows: its own projects, which A's set replaced, go there too,
                // as a delete would take them.
                ASSERT_TRUE(b.fullSync());
                EXPECT_EQ(titles(b), account.serverTitles());
            }},
        {"a project no request can carry stops the replacing upload, named, and is not sent again unchanged",
            [](Account& account) {
                DeviceRig& a = account.device(0);
                createProjects(a, 1, 1, QStringLiteral("Объект"), 50 * 1000 * 1000);
                const auto l = interfaceTexts();
                const QString stopped = l->sync_replace_stopped(l->sync_projects_too_large(QStringLiteral("Объект 1")));
                // The upload announces its sending once it sends its first request.
                const auto sent = [&a](qsizetype from) {
                    for (qsizetype i = from; i < a.states.size(); ++i)
                        if (const auto* loading = std::get_if<SyncLoadingState>(&a.states[i]);
                            loading && loading->message == QStringLiteral("Выгрузка проектов на сервер..."))
                            return true;
                    return false;
                };
                for (int attempt = 1; attempt <= 2; ++attempt) {
                    SCOPED_TRACE(attempt);
                    const qsizetype from = account.server.requests.size();
                    const qsizetype states = a.states.size();
                    ASSERT_TRUE(runLong(a, SyncProjectsEvent {true}));
                    const SyncErrorState* error = lastError(a);
                    ASSERT_NE(error, nullptr);
                    EXPECT_EQ(error->message, stopped);
                    EXPECT_FALSE(error->isRetryable);
                    // Sent once (refused by its head, before its body was read); the second
                    // time it is known before anything is sent.
                    EXPECT_LE(uploadsFrom(account, from).requests, 1);
                    EXPECT_EQ(sent(states), attempt == 1);
                    EXPECT_EQ(edited(a), 1);
                    EXPECT_EQ(account.projects().size(), 0);
                }
            }},
        {"a failed download on the sync screen names the download",
            [](Account& account) {
                DeviceRig& a = account.device(0);
                createProjects(a, 1, 2, QStringLiteral("Объект"));
                account.server.faults[QStringLiteral("sync/projects/get")]
                    = FakeServer::Fault {FakeServer::Fault::Kind::Status, 503};
                ASSERT_TRUE(a.run(SyncProjectsEvent {false}));
                const SyncErrorState* error = lastError(a);
                ASSERT_NE(error, nullptr);
                EXPECT_EQ(error->message,
                    interfaceTexts()->sync_download_failed_once(interfaceTexts()->sync_kind_projects()));
                EXPECT_EQ(account.projects().size(), 0);
            }},
    };
    for (const Scenario& s : scenarios) {
#if defined(__SANITIZE_ADDRESS__)
        if (s.tooSlowSanitized)
            continue;
#endif
        SCOPED_TRACE(s.name);
        Account account;
        s.run(account);
    }
}

// More devices than the server keeps: every device that comes back forgotten is handed
// every delete, so nothing deleted stays or comes back, and an edit of a deleted
// project lives on as a copy.
TEST(LargeSets, DeletesReachEveryOneOfTwentyFiveDevices)
{
    Account account;
    constexpr int kDevices = 25;
    DeviceRig& first = account.device(0);
    createProjects(first, 1, 5, QStringLiteral("Объект"));
    ASSERT_TRUE(first.fullSync());
    for (int i = 1; i < kDevices; ++i) {
        ASSERT_TRUE(account.device(std::size_t(i)).fullSync());
        ASSERT_EQ(titles(account.device(std::size_t(i))).size(), 5) << i;
    }
    // Device 7 edits project 3 offline; device 0 (forgotten by now) deletes 1 to 3.
    DeviceRig& editor = account.device(7);
    editor.exec(QStringLiteral("UPDATE Project SET title = 'Правка устройства 7', isEdited = 1, version = version + 1 "
                               "WHERE uuid = ?"),
        {projectUuid(3)});
    for (int i = 1; i <= 3; ++i) {
        first.exec(QStringLiteral("DELETE FROM Room WHERE projectUUID = ?"), {projectUuid(i)});
        first.exec(QStringLiteral("DELETE FROM Project WHERE uuid = ?"), {projectUuid(i)});
        ASSERT_TRUE(first.run(SyncProjectDeleteEvent {projectUuid(i)}));
    }
    ASSERT_TRUE(first.fullSync());
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i < kDevices; ++i)
            ASSERT_TRUE(account.device(std::size_t(i)).fullSync());
    ASSERT_TRUE(first.fullSync());
    const QStringList deleted {projectUuid(1), projectUuid(2), projectUuid(3)};
    const QStringList server = account.serverTitles();
    for (const QString& uuid : deleted)
        for (const QString& line : server)
            EXPECT_FALSE(line.startsWith(uuid)) << line.toStdString();
    // The edit lives on, under a new uuid, on the server and on every device.
    const QStringList kept = server.filter(QStringLiteral("Правка устройства 7"));
    ASSERT_EQ(kept.size(), 1) << server.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(server.size(), 3);
    for (int i = 0; i < kDevices; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(titles(account.device(std::size_t(i))), server);
    }
}

// Picture files a download stopped before its page was stored left behind go at the
// next full sync; every other file stays.
TEST(LargeSets, PicturesNamedByNoRecordGoAtTheNextSync)
{
    Account account;
    DeviceRig& a = account.device(0);
    createProjects(a, 1, 1, QStringLiteral("Объект"), 1000);
    const QDir folder(a.documents());
    // A file written before this program started, as a killed run leaves it.
    const auto age = [&folder](const QString& name) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::Append));
        EXPECT_TRUE(
            file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC), QFileDevice::FileModificationTime));
    };
    const auto write = [&folder, &age](const QString& name, bool old) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bytes");
        file.close();
        if (old)
            age(name);
    };
    const QString named = projectUuid(1) + QStringLiteral(" - 1.jpg");
    age(named);
    const QString orphan = projectUuid(77) + QStringLiteral(" - 1702900000000.png");
    const QString orphanRoom = projectUuid(78) + QStringLiteral(" - 5.jpeg");
    const QString fresh = projectUuid(79) + QStringLiteral(" - 1702900000001.png");
    const QString foreign = QStringLiteral("holiday.jpg");
    write(orphan, true);
    write(orphanRoom, true);
    write(fresh, false);
    write(foreign, true);
    ASSERT_TRUE(a.fullSync());
    EXPECT_TRUE(folder.exists(named));
    EXPECT_FALSE(folder.exists(orphan));
    EXPECT_FALSE(folder.exists(orphanRoom));
    // Written since this program started: a picture being saved may not be named yet.
    EXPECT_TRUE(folder.exists(fresh));
    EXPECT_TRUE(folder.exists(foreign));
}

} // namespace LargeSetsTest
