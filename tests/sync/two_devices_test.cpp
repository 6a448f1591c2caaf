// Two devices of one account against one fake server, each with its own database,
// preference file, credential store and device id, real repositories, clients and
// engines; only full syncs (and the events a screen would send) move the data. Each
// scenario ends by comparing what it touched on both devices and on the server.
// Each device keeps its pictures in its own documents folder: a picture is compared
// by its bytes, never by its file name.
#include "sync_device_rig.h"

#include "routes/server_secrets.h"
#include "routes/sync_store.h"

#include "bloc/finance/finance_bloc.h"
#include "bloc/project/project_bloc.h"
#include "bloc/room_edit/room_edit_bloc.h"
#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "bloc/sync/bloc/project_sync.h"
#include "core/services/interface_texts.h"
#include "data/dao/estimate_documents_dao.h"
#include "data/internet_storage_impl/restore_upload.h"
#include "data/repository/project_repository.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_work_repository.h"
#include "domain/repositories/main_data_provider.h"
#include "ground/date_time_value.h"
#include "ground/outside_json.h"
#include "ground/photo_file.h"
#include "l10n/app_localizations.h"
#include "room_rectangle.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using TestAwait::await;

namespace {

// The fixed uuid that createProject() inserts and that summary(), pictures(), wireOf() and
// editProject() look up. It stands for one project on both devices and on the server, so a
// scenario creates it on one device and lets the sync carry it to the other.
const QString kProject = QStringLiteral("0b3c4c1e-6f1a-4f7e-9a43-2a8f5d1c0a11");

// Room uuids of the plain form: a downloaded room picture is named after its room.
QString roomUuid(int r)
{
    // The number is padded to two digits, so r = 1 gives a last group ending in "0b01" and the
    // uuid keeps its standard length. The equal length also matters to serverPictures(), which
    // sorts whole "uuid=digest" strings and relies on that being uuid order.
    return QStringLiteral("0b3c4c1e-6f1a-4f7e-9a43-2a8f5d1c0b%1").arg(r, 2, 10, QLatin1Char('0'));
}

// A small picture of one colour, as PNG bytes.
QByteArray picture(Qt::GlobalColor colour)
{
    // The same colour gives the same bytes within a run and another colour gives others, so a
    // scenario can keep the returned bytes and later recognise the picture by digest() on the
    // other device or on the server.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

// Writes the bytes under the name in the device's documents folder; gives the name.
QString storePicture(DeviceRig& d, const QString& name, const QByteArray& bytes)
{
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return the name. The file is flushed and closed when `file` goes out of
    // scope, so a sync started after the call reads it whole. The name is returned so the call can
    // stand directly in the parameter list of an UPDATE.
    QFile file(QDir(d.documents()).filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return name;
}

// The bytes of a stored picture name's file in the device's documents folder, empty
// when none.
QByteArray storedPicture(DeviceRig& d, const QString& photo)
{
    // A column with no usable name and a name whose file cannot be opened both give empty bytes,
    // and digest() prints both as "-". A check that an old file is gone must therefore first make
    // sure that it had a name at all, as the first scenario does with oldCopy.
    const QString name = PhotoFile::safeShortName(photo);
    if (name.isEmpty())
        return {};
    QFile file(QDir(d.documents()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture told by its bytes: the start of their digest, or "-" for none.
QString digest(const QByteArray& bytes)
{
    // Twelve hex digits are the first six bytes of the SHA-256. That is enough to tell the few
    // test pictures apart and short enough to read in a failure message. No picture needs its own
    // mark, since the hash of empty input would look like any other digest.
    if (bytes.isEmpty())
        return QStringLiteral("-");
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(12));
}

QByteArray fromWire(const OutsideJson::Json& record, const char* key)
{
    // On the wire a picture is base64 text inside the record. A key that is absent, null or not a
    // string gives empty bytes, so digest() shows "-" for it exactly as it does for a device
    // without that picture.
    const auto found = record.find(key);
    if (found == record.end() || !found->is_string())
        return {};
    return QByteArray::fromBase64(QByteArray::fromStdString(found->get<std::string>()));
}

// The account's two devices and its server.
struct Pair {
    // The order of these members matters. C++ initialises them from top to bottom, so the server
    // exists before the account is added and the token exists before the two rigs take it. They
    // are destroyed in reverse, so the devices go before the server they refer to.
    FakeServer server;
    QString token = server.addAccount(QStringLiteral("a@example.com"));
    DeviceRig a {server, token, QStringLiteral("A")};
    DeviceRig b {server, token, QStringLiteral("B")};

    // The store is asked with the token's digest, not with the token itself. The result is
    // dereferenced without a check because the member initialiser of `token` has already added
    // this account.
    qint64 account() { return server.store->userByToken(ServerSecrets::digest(token))->id; }
    // The server's record of the kind, or a discarded value when it holds none.
    OutsideJson::Json serverRecord(const QString& kind, const QString& uuid)
    {
        // Reads the database directly instead of going through the routes, so a look at the server
        // adds no request to the log that the scenarios count and does not count as a page served
        // to a device. The discarded value lets callers test is_discarded() rather than handle an
        // optional.
        const auto record = SyncStore(server.store->connection()).record(account(), kind, uuid);
        return record ? OutsideJson::parse(record->body) : OutsideJson::Json(OutsideJson::Json::value_t::discarded);
    }
};

// A project of the device with two rooms of two works each and an income, as edited.
void createProject(DeviceRig& d, const QString& title)
{
    // The project and its income are inserted with isEdited = 1, which makes the next full sync of
    // the device send them. The version starts at 1, the base from which the scenarios count their
    // edits: one edit gives 2, two give 3.
    d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, projectSquare, "
                          "projectSum, status, dateCreate, dateUpdate) VALUES(?, ?, 1, 1, 0, 0, 0, 0, 0, "
                          "'2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000')"),
        {kProject, title});
    // The local row id is read back because child rows carry both links: the id, which differs
    // between devices, and the uuid, which they share. Both must be filled for the device's own
    // queries and for the sync to find them.
    const qint64 id = d.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {kProject}).toLongLong();
    for (int r = 1; r <= 2; ++r) {
        const QString room = roomUuid(r);
        d.exec(QStringLiteral("INSERT INTO Room(project, projectUUID, uuid, title) VALUES(?, ?, ?, ?)"),
            {id, kProject, room, QStringLiteral("Комната %1").arg(r)});
        const qint64 roomId = d.value(QStringLiteral("SELECT id FROM Room WHERE uuid = ?"), {room}).toLongLong();
        // Two rooms of two works each are what the expected strings call "rooms=2 works=4". The
        // work uuids are built from both numbers, for example work-2-1 for the first work of the
        // second room, so none repeats.
        for (int w = 1; w <= 2; ++w)
            d.exec(QStringLiteral("INSERT INTO Work(room, uuid, title, count, price, roomUUID, projectUUID) "
                                  "VALUES(?, ?, 'Покраска', 2.5, 100.0, ?, ?)"),
                {roomId, QStringLiteral("work-%1-%2").arg(r).arg(w), room, kProject});
    }
    // The income has a fixed uuid and an update time of 12:00 on a past day, so that scenarios can
    // set later times such as 12:01 and 12:02 and decide which device's change of it is the newer
    // one. Its sum is the 5000 of "incomes=income-1:5000".
    d.exec(QStringLiteral("INSERT INTO Income(uuid, projectUUID, date, sourceType, groupType, sum, paidSum, "
                          "paymentMethod, status, dateCreate, dateUpdate, isEdited) VALUES('income-1', ?, "
                          "'2024-03-09T12:00:00.000', 1, 0, 5000, 0, 1, 0, '2024-03-09T12:00:00.000', "
                          "'2024-03-09T12:00:00.000', 1)"),
        {kProject});
}

// What both devices must agree on about the project: its title, rooms, works,
// incomes, invoices and acts (local ids and picture names aside).
QString summary(DeviceRig& d)
{
    // The helper binds kProject to the single placeholder of the statement it is given. A NULL
    // answer, such as group_concat over no incomes, becomes empty text. The cast to INTEGER makes
    // a stored 5000.0 read as "5000", the way serverSummary() prints the same sum.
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
    // Builds the same text as summary(), field for field, from the stored JSON, so one expected
    // string serves for both devices and the server. A change to the format of one has to be made
    // in the other too. A project the server does not hold reads as "none".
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

// The project's and its rooms' pictures, by their bytes: "project=<digest>
// <room uuid>=<digest> …" in room uuid order.
QString pictures(DeviceRig& d)
{
    QStringList parts {QStringLiteral("project=")
        + digest(storedPicture(
            d, d.value(QStringLiteral("SELECT photo FROM Project WHERE uuid = ?"), {kProject}).toString()))};
    // Ordering by uuid rather than by row id is needed, because the two devices may have stored
    // the rooms in a different order and so under different ids.
    const SqlRows rooms = TestDatabase::query(
        *d.provider, QStringLiteral("SELECT uuid, photo FROM Room WHERE projectUUID = ? ORDER BY uuid"), {kProject});
    for (const SqlRow& room : rooms)
        parts << room.value(QStringLiteral("uuid")).toString() + QLatin1Char('=')
                + digest(storedPicture(d, room.value(QStringLiteral("photo")).toString()));
    return parts.join(QLatin1Char(' '));
}

QString serverPictures(Pair& p)
{
    const OutsideJson::Json record = p.serverRecord(QStringLiteral("projects"), kProject);
    if (record.is_discarded())
        return QStringLiteral("none");
    QStringList parts {QStringLiteral("project=") + digest(fromWire(record, "photo"))};
    QStringList rooms;
    for (const auto& room : record.value("rooms", OutsideJson::Json::array()))
        if (room.is_object())
            rooms << QString::fromStdString(room.value("uuid", std::string())) + QLatin1Char('=')
                    + digest(fromWire(room, "photo"));
    // The record lists rooms in its own order, so they are sorted here to line up with the ORDER
    // BY uuid of pictures(). The project's part is added after the sort and stays in front.
    rooms.sort();
    return (parts + rooms).join(QLatin1Char(' '));
}

// A wire record without what only one device knows: row ids, links by row id and
// the edited mark.
OutsideJson::Json withoutLocal(OutsideJson::Json json)
{
    // These keys are dropped at each depth, as the function calls itself on nested values. The
    // record is taken by value, so the caller's copy is not changed. A key added here is no longer
    // compared anywhere, in a project, room, work, income or document.
    static const char* const local[]
        = {"id", "project", "room", "account", "report", "reportExec", "settingWork", "settingMaterial", "isEdited"};
    if (json.is_object()) {
        for (const char* key : local)
            json.erase(key);
        // A room's section headings keep the date of the device that stored them: the
        // download copies every field of a heading but that one.
        if (const auto headings = json.find("workApplicabilities"); headings != json.end() && headings->is_array())
            for (auto& heading : *headings)
                if (heading.is_object())
                    heading.erase("dateUpdate");
        // The local keys are erased before the recursion, so it runs only over what remains and no
        // entry is removed from the object while it is being iterated.
        for (auto& [key, value] : json.items())
            value = withoutLocal(value);
    } else if (json.is_array()) {
        for (auto& value : json)
            value = withoutLocal(value);
    }
    return json;
}

// The project as the device would send it now (pictures as their bytes).
OutsideJson::Json wireOf(DeviceRig& d)
{
    d.enter();
    // A project that is not there gives an empty JSON value. Two empty values would compare as
    // equal, so it is the summary checks in expectSameProject(), not the wire comparison, that
    // notice a project missing on both sides.
    const std::optional<ProjectEntity> project = await(ProjectRepository(*d.provider).getByUUID(kProject));
    if (!project)
        return {};
    return withoutLocal(await(d.operations->projects().GetSyncProjectByProjectEntity(*project)).toJson());
}

// The server's copy, read and written back by the same wire record.
OutsideJson::Json serverWire(Pair& p)
{
    const OutsideJson::Json record = p.serverRecord(QStringLiteral("projects"), kProject);
    if (record.is_discarded())
        return {};
    // The server's body is read into the entity and written out again, so it passes through the
    // same toJson() as a device's project in wireOf(). What then differs is a value and not the
    // way a default or an absent field happens to be written.
    return withoutLocal(SyncProjectEntity::fromJson(record).toJson());
}

// Both devices and the server hold the same project: the same summary, the same
// pictures by their bytes, and the same record in the wire form, row ids aside.
void expectSameProject(Pair& p, const QString& expected)
{
    // The strings are compared as std::string so that gtest prints the text itself when they
    // differ.
    EXPECT_EQ(summary(p.a).toStdString(), expected.toStdString());
    EXPECT_EQ(summary(p.b).toStdString(), expected.toStdString());
    EXPECT_EQ(serverSummary(p).toStdString(), expected.toStdString());
    // Device A's pictures serve as the reference for B and the server. This proves that the three
    // agree but not which pictures they hold. A scenario that cares, like the first one, compares
    // pictures() with known digests as well.
    const QString seen = pictures(p.a);
    EXPECT_EQ(pictures(p.b).toStdString(), seen.toStdString());
    EXPECT_EQ(serverPictures(p).toStdString(), seen.toStdString());
    const auto a = wireOf(p.a), b = wireOf(p.b), server = serverWire(p);
    // Json::diff gives a JSON Patch, which is an empty array when both sides are equal. Dumping it
    // makes a failure list the paths that differ instead of two whole records. B is compared with
    // A and the server with A, which also settles B against the server.
    EXPECT_EQ(OutsideJson::Json::diff(a, b).dump(1), "[]");
    EXPECT_EQ(OutsideJson::Json::diff(server, a).dump(1), "[]");
}

// The company details both devices and the server hold: title and logo by its bytes.
QString company(DeviceRig& d)
{
    // Details that were never filled in read as an empty title and "logo=-". The logo goes through
    // storedPicture(), so a device that has the name but not the file shows "-" too, and a logo is
    // not counted as arrived before its bytes are on the disk.
    d.enter();
    const SettingsEntity details = await(d.storage->getSettings());
    return details.title.value_or(QString()) + QStringLiteral(" logo=")
        + digest(storedPicture(d, details.logo.value_or(QString())));
}

QString serverCompany(Pair& p)
{
    // The company details are a single record of their kind, kept under the fixed key "company"
    // instead of a uuid.
    const OutsideJson::Json record = p.serverRecord(QStringLiteral("company"), QStringLiteral("company"));
    if (record.is_discarded())
        return QStringLiteral("none");
    return QString::fromStdString(record.value("title", std::string())) + QStringLiteral(" logo=")
        + digest(fromWire(record, "logo"));
}

void expectSameCompany(Pair& p, const QString& expected)
{
    EXPECT_EQ(company(p.a).toStdString(), expected.toStdString());
    EXPECT_EQ(company(p.b).toStdString(), expected.toStdString());
    EXPECT_EQ(serverCompany(p).toStdString(), expected.toStdString());
}

} // namespace

// Each row describes one story and the loop at the end gives it a new Pair, so rows share no data
// and their order has no meaning. An ASSERT inside a row leaves only that row's lambda, so the
// following rows still run. SCOPED_TRACE adds the row's name to its failures.
TEST(TwoDevices, Scenarios)
{
    struct Scenario {
        const char* name;
        std::function<void(Pair&)> run;
    };
    const Scenario scenarios[] = {
        {"a project created on A reaches B whole with its pictures; its invoice and act follow",
            [](Pair& p) {
                // The upload on A comes from the edited mark set by createProject(), so setting
                // the photo columns afterwards needs no further mark or version before the first
                // sync.
                createProject(p.a, QStringLiteral("Квартира на Ленина"));
                // Two different colours, so that a front picture delivered to the kitchen, or the
                // other way round, changes the digests and is noticed.
                const QByteArray front = picture(Qt::red);
                const QByteArray kitchen = picture(Qt::blue);
                p.a.exec(QStringLiteral("UPDATE Project SET photo = ? WHERE uuid = ?"),
                    {storePicture(p.a, QStringLiteral("a-front.png"), front), kProject});
                p.a.exec(QStringLiteral("UPDATE Room SET photo = ? WHERE uuid = ?"),
                    {storePicture(p.a, QStringLiteral("a-kitchen.png"), kitchen), roomUuid(1)});
                // A true result of fullSync() does not mean that the sync succeeded: runs that end
                // in SyncErrorState pass this same check further down. The outcome has to be read
                // from the device's states or from the data.
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                // The second room never got a picture, so its part is "-" on both devices. This
                // also checks that the download does not give a room its neighbour's picture.
                const QString both = QStringLiteral("project=%1 %2=%3 %4=-")
                                         .arg(digest(front), roomUuid(1), digest(kitchen), roomUuid(2));
                EXPECT_EQ(pictures(p.a), both);
                expectSameProject(p,
                    QStringLiteral("title=Квартира на Ленина rooms=2 works=4 incomes=income-1:5000 accounts=0 "
                                   "reports=0"));
                // Account and Report rows link by A's own row id as well as by the uuid, as rooms
                // do, so the id is looked up before they are inserted.
                const qint64 id
                    = p.a.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {kProject}).toLongLong();
                p.a.exec(QStringLiteral("INSERT INTO Account(project, uuid, number, projectUUID, dateCreate, "
                                        "dateUpdate) VALUES(?, 'account-1', 1, ?, '2024-03-09', '2024-03-09')"),
                    {id, kProject});
                p.a.exec(QStringLiteral("INSERT INTO Report(project, uuid, number, projectUUID, isExec, dateCreate, "
                                        "dateUpdate) VALUES(?, 'report-1', 1, ?, 0, '2024-03-09', '2024-03-09')"),
                    {id, kProject});
                // And a new picture of the kitchen: B's copy of the old one goes.
                const QByteArray newKitchen = picture(Qt::green);
                // The new picture is stored under another file name, so the old file remains in
                // A's folder. What the server and B must notice is the changed bytes and not a
                // changed name.
                p.a.exec(QStringLiteral("UPDATE Room SET photo = ? WHERE uuid = ?"),
                    {storePicture(p.a, QStringLiteral("a-kitchen-2.png"), newKitchen), roomUuid(1)});
                // B's file name is read before the sync replaces it in the row. Afterwards there
                // would be no way to ask whether the file of the old picture was removed.
                const QString oldCopy
                    = p.b.value(QStringLiteral("SELECT photo FROM Room WHERE uuid = ?"), {roomUuid(1)}).toString();
                // The invoice, the act and the new photo were written without any mark of their
                // own. They go up as parts of the project, so it is the project that is marked and
                // raised from version 1 to 2. Without this A would have nothing to send.
                p.a.exec(QStringLiteral("UPDATE Project SET isEdited = 1, version = version + 1 WHERE uuid = ?"),
                    {kProject});
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                expectSameProject(p,
                    QStringLiteral("title=Квартира на Ленина rooms=2 works=4 incomes=income-1:5000 accounts=1 "
                                   "reports=1"));
                EXPECT_EQ(pictures(p.b),
                    QStringLiteral("project=%1 %2=%3 %4=-")
                        .arg(digest(front), roomUuid(1), digest(newKitchen), roomUuid(2)));
                // Makes the next check mean something: with an empty name storedPicture() gives
                // empty bytes at once, and the old file would seem to be gone although there never
                // was one.
                EXPECT_FALSE(oldCopy.isEmpty());
                EXPECT_TRUE(storedPicture(p.b, oldCopy).isEmpty());
            }},
        {"B's edit reaches A through full syncs only; an edit made on B during its upload follows at the next run",
            [](Pair& p) {
                createProject(p.a, QStringLiteral("Дача"));
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                // The title changes together with the mark and the version, which goes from 1 to 2
                // on B. A keeps version 1 until it downloads.
                p.b.exec(QStringLiteral("UPDATE Project SET title = 'Дача у озера', isEdited = 1, version = version + "
                                        "1 WHERE uuid = ?"),
                    {kProject});
                // While B's upload is on its way, B's user renames the project again and
                // changes the income, as the screens store such edits.
                auto edited = std::make_shared<bool>(false);
                // A scripted handler stands in for the server's route on this path. The flag is a
                // shared pointer because the handler is kept by the server while the scenario
                // reads the same flag after the sync. It also limits the extra edit to the first
                // POST; otherwise each later upload would be overtaken again and B would never
                // come to rest.
                p.server.scripted[QStringLiteral("sync/project")] = [&p, edited](const FakeServer::Request& call) {
                    if (call.method == "POST" && !*edited) {
                        *edited = true;
                        // The request was already built when the handler runs, so it carries the
                        // title "Дача у озера" at version 2 while B's row moves on to version 3.
                        // Clearing the mark after the answer without comparing would lose this
                        // second title, and that is what the scenario guards against.
                        p.b.exec(QStringLiteral("UPDATE Project SET title = 'Дача у озера с баней', isEdited = 1, "
                                                "version = version + 1 WHERE uuid = ?"),
                            {kProject});
                        // The update time is the present moment and therefore later than the
                        // income's first date, which lets the 5500 win over the 5000 that the
                        // server has just stored.
                        p.b.exec(QStringLiteral("UPDATE Income SET sum = 5500, isEdited = 1, dateUpdate = ? WHERE "
                                                "uuid = 'income-1'"),
                            {dateTimeToText(DateTimeValue::now())});
                    }
                    // The call still goes to the real routes and their answer is passed back
                    // unchanged, so the server stores the upload and B is told of a normal
                    // success. Only the moment of the local edit is staged.
                    const ServerAnswer answer = p.server.routes->handle(call);
                    return FakeServer::Reply {answer.status, answer.body, answer.contentType};
                };
                ASSERT_TRUE(p.b.fullSync());
                // Without this check the scenario could pass without the race having happened, for
                // instance if the upload went to another path and the handler was never called.
                ASSERT_TRUE(*edited);
                // The server took what was sent; the later edit stays marked on B.
                EXPECT_EQ(serverSummary(p),
                    QStringLiteral("title=Дача у озера rooms=2 works=4 incomes=income-1:5000 accounts=0 reports=0"));
                EXPECT_EQ(
                    p.b.value(QStringLiteral("SELECT isEdited FROM Project WHERE uuid = ?"), {kProject}).toInt(), 1);
                EXPECT_EQ(p.b.value(QStringLiteral("SELECT isEdited FROM Income WHERE uuid = 'income-1'")).toInt(), 1);
                // A must get exactly what the server took. It cannot know of B's second edit yet,
                // so it shows the first new title and the old income.
                ASSERT_TRUE(p.a.fullSync());
                EXPECT_EQ(summary(p.a),
                    QStringLiteral("title=Дача у озера rooms=2 works=4 incomes=income-1:5000 accounts=0 reports=0"));
                // B sends what is still marked and A then fetches it. The marks on B's project and
                // income are expected to be cleared only now, after the newest values have gone
                // up.
                ASSERT_TRUE(p.b.fullSync());
                ASSERT_TRUE(p.a.fullSync());
                expectSameProject(p,
                    QStringLiteral(
                        "title=Дача у озера с баней rooms=2 works=4 incomes=income-1:5500 accounts=0 reports=0"));
                EXPECT_EQ(
                    p.b.value(QStringLiteral("SELECT isEdited FROM Project WHERE uuid = ?"), {kProject}).toInt(), 0);
                EXPECT_EQ(p.b.value(QStringLiteral("SELECT isEdited FROM Income WHERE uuid = 'income-1'")).toInt(), 0);
            }},
        {"both edit: the higher version's project edit wins, the income by its update time",
            [](Pair& p) {
                createProject(p.a, QStringLiteral("Дом"));
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                // Both devices go from version 1 to 2, so the version alone does not decide and
                // the order of arrival does. A syncs first below and its title therefore becomes
                // the server's.
                p.a.exec(QStringLiteral("UPDATE Project SET title = 'Дом A', isEdited = 1, version = version + 1 "
                                        "WHERE uuid = ?"),
                    {kProject});
                // The incomes are told apart by dateUpdate, not by the project's version: A's 6000
                // is of 12:01 and B's 7000 of 12:02. The expected end is thus mixed, the title
                // from A and the income from B.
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
                // A fetches the income that B has just sent, and B runs once more to show that
                // nothing moves back. The final comparison looks at this project alone and does
                // not search for other projects that B may hold.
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
                // The failing probe puts the device offline. The calls on it still return true,
                // but nothing reaches the server until the flag is cleared.
                p.a.probe.fails = true;
                // The rows are removed from the children up to the project, as a delete on the
                // device would leave the database. The event that follows carries only the uuid,
                // so the sync does not need the deleted rows any more.
                p.a.exec(QStringLiteral("DELETE FROM Work WHERE projectUUID = ?"), {kProject});
                p.a.exec(QStringLiteral("DELETE FROM Room WHERE projectUUID = ?"), {kProject});
                p.a.exec(QStringLiteral("DELETE FROM Income WHERE projectUUID = ?"), {kProject});
                p.a.exec(QStringLiteral("DELETE FROM Project WHERE uuid = ?"), {kProject});
                ASSERT_TRUE(p.a.run(SyncProjectDeleteEvent {kProject}));
                ASSERT_TRUE(p.a.fullSync());
                // Offline: the notice waits.
                EXPECT_EQ(
                    p.a.value(QStringLiteral("SELECT COUNT(*) FROM Deletes WHERE uuid = ?"), {kProject}).toInt(), 1);
                // Back online, the waiting notice goes out with an ordinary full sync. The Deletes
                // table must be empty afterwards, or the device would go on sending the same
                // notice.
                p.a.probe.fails = false;
                ASSERT_TRUE(p.a.fullSync());
                EXPECT_EQ(p.a.value(QStringLiteral("SELECT COUNT(*) FROM Deletes")), 0);
                ASSERT_TRUE(p.b.fullSync());
                // The project and its rooms are counted separately on B, because rooms left behind
                // without their project would not show in any list of projects.
                EXPECT_EQ(
                    p.b.value(QStringLiteral("SELECT COUNT(*) FROM Project WHERE uuid = ?"), {kProject}).toInt(), 0);
                EXPECT_EQ(
                    p.b.value(QStringLiteral("SELECT COUNT(*) FROM Room WHERE projectUUID = ?"), {kProject}).toInt(),
                    0);
                EXPECT_EQ(serverSummary(p), QStringLiteral("none"));
            }},
        {"a section added and a default work's price changed on A survive a fresh device joining",
            [](Pair& p) {
                p.a.exec(
                    QStringLiteral("INSERT INTO SettingApplicability(uuid, title, sort) VALUES('sec-a', 'Фасад', 99)"));
                // Takes the first catalogue work that is no group and has a uuid from A's new
                // database. B's database has to show the changed price under that same uuid, so a
                // row without one would be of no use here.
                const QString work = p.a.value(QStringLiteral("SELECT uuid FROM SettingWork WHERE isGroup = 0 AND "
                                                              "uuid IS NOT NULL AND uuid != '' ORDER BY id LIMIT 1"))
                                         .toString();
                ASSERT_FALSE(work.isEmpty());
                // The mark makes the works step send the row, and the raised version tells the
                // server and B that this price is newer than the default they have.
                p.a.exec(QStringLiteral("UPDATE SettingWork SET price = 777, isEdited = 1, version = version + 1 "
                                        "WHERE uuid = ?"),
                    {work});
                // The works step belongs to every third run. Setting the counter to 2 makes the
                // next full sync number 3, so the scenario does not have to run two syncs only to
                // reach it. The same device's counter is set again wherever a later works run is
                // needed.
                p.a.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.a.fullSync()); // run 3 uploads the edited works
                p.b.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.b.fullSync());
                // A syncs again after B has joined. If B's own default catalogue had overwritten
                // the section or the price on the server, A would now bring the damage home and
                // the checks on A would fail.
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
                // The links are local row ids, so they are looked up by uuid inside the statement.
                // After the sync B has its own ids for the same work and material, and the norm
                // has to be attached to those.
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
                // The query joins through B's row ids and returns the uuid and the amount.
                // "material-a:0.8" can appear only if the norm was stored with links to B's own
                // work and material rows and not with the ids it had on A.
                EXPECT_EQ(
                    p.b.value(QStringLiteral(
                                  "SELECT sm.uuid || ':' || swm.consumption FROM SettingWorkMaterial swm JOIN "
                                  "SettingMaterial "
                                  "sm ON sm.id = swm.settingMaterial JOIN SettingWork sw ON sw.id = swm.settingWork "
                                  "WHERE sw.uuid = 'work-a'"))
                        .toString(),
                    QStringLiteral("material-a:0.8"));
                // The same proof for the group: both ends of the membership are reached through
                // B's local ids, and the member is named by its uuid.
                EXPECT_EQ(
                    p.b.value(QStringLiteral("SELECT m.uuid FROM SettingWorkGroup swg JOIN SettingWork g ON g.id = "
                                             "swg.groupId JOIN SettingWork m ON m.id = swg.settingWork WHERE "
                                             "g.uuid = 'group-a'"))
                        .toString(),
                    QStringLiteral("work-a"));
                // The row is deleted first and the event then reports the delete by uuid. The
                // following full sync needs no works run on A for it: the server's record is gone
                // after an ordinary one.
                p.a.exec(QStringLiteral("DELETE FROM SettingWork WHERE uuid = 'work-a'"));
                ASSERT_TRUE(p.a.run(SyncSettingWorkDeleteEvent {QStringLiteral("work-a")}));
                ASSERT_TRUE(p.a.fullSync());
                EXPECT_TRUE(p.serverRecord(QStringLiteral("works"), QStringLiteral("work-a")).is_discarded());
                // B's last works run was number 3, so the counter is set to 5 to make the next one
                // number 6, a works run again, which brings the delete.
                p.b.bloc->setSyncCounter(5);
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_EQ(p.b.value(count), 0);
                EXPECT_EQ(p.a.value(count), 0);
            }},
        {"A's company details with logo reach B; a change B made offline, logo too, is not lost",
            [](Pair& p) {
                const QByteArray logo = picture(Qt::darkGreen);
                CompanyValues details;
                details.title = QStringLiteral("Ремонт под ключ");
                details.logo = storePicture(p.a, QStringLiteral("a-logo.png"), logo);
                // saveCompany() only stores the details on A; the event after it sends them. The
                // logo's file is written before that, because the upload sends the picture's bytes
                // and not its name.
                await(MainDataProvider(p.a.storage).saveCompany(details));
                ASSERT_TRUE(p.a.run(SyncSettingsEvent {}));
                ASSERT_TRUE(p.b.fullSync());
                expectSameCompany(p, QStringLiteral("Ремонт под ключ logo=") + digest(logo));
                p.b.probe.fails = true;
                const QByteArray newLogo = picture(Qt::magenta);
                CompanyValues changed;
                changed.title = QStringLiteral("Ремонт и отделка");
                changed.logo = storePicture(p.b, QStringLiteral("b-logo.png"), newLogo);
                await(MainDataProvider(p.b.storage).saveCompany(changed));
                // B is offline, so this event cannot deliver the change. It has to stay pending on
                // B and must not be taken as sent.
                ASSERT_TRUE(p.b.run(SyncSettingsEvent {}));
                p.b.probe.fails = false;
                // Forgets when the settings were last synced, so that the full sync below deals
                // with the company details now instead of treating them as recent enough.
                p.b.bloc->setLastSettingsSyncTime(std::nullopt);
                ASSERT_TRUE(p.b.fullSync());
                // Checked before A takes part. B's comeback run meets the older details on the
                // server, and B's own title and logo must survive that meeting. Only after this is
                // it of interest whether A receives them.
                EXPECT_EQ(company(p.b), QStringLiteral("Ремонт и отделка logo=") + digest(newLogo));
                p.a.bloc->setLastSettingsSyncTime(std::nullopt);
                ASSERT_TRUE(p.a.fullSync());
                expectSameCompany(p, QStringLiteral("Ремонт и отделка logo=") + digest(newLogo));
            }},
        {"B's pending restore breaks on a 500, resumes at the next run, and A then sees all of B's data",
            [](Pair& p) {
                DeviceRig& device = p.b;
                createProject(device, QStringLiteral("Квартира до восстановления"));
                // These projects are not marked as edited, and the catalogue work below is not
                // either. A restore has to send everything the device holds, while an ordinary
                // upload would pass over them.
                for (int i = 1; i <= 3; ++i)
                    device.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, "
                                               "materialSum, projectSquare, projectSum, status) VALUES(?, ?, 1, 0, "
                                               "0, 0, 0, 0, 0)"),
                        {QStringLiteral("p-%1").arg(i), QStringLiteral("Квартира %1").arg(i)});
                // A project without uuid gets one, raised and marked as edited.
                device.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, "
                                           "projectSquare, projectSum, status) VALUES('', 'Дача', 1, 0, 0, 0, 0, "
                                           "0, 0)"));
                device.exec(QStringLiteral("INSERT INTO SettingWork(uuid, title, type, isGroup, isTop, version, "
                                           "isEdited) VALUES('work-b', 'Грунтовка', 0, 0, 0, 1, 0)"));
                // The job is made on the device's own preference store and with its token, so the
                // progress it reads is the same that the full sync writes. begin() comes before
                // the restore flag is set, so the next run finds an upload already opened.
                RestoreUpload job(*device.preferences.store, p.token);
                await(job.begin());
                device.user.restore = true;

                const auto batches = [&device](const char* table) {
                    // Rounds up to whole batches of 40 rows: 0 rows need no call, 1 to 40 need
                    // one, 41 need two. The catalogue already holds default rows, so the number of
                    // calls is computed from the tables and not written as a constant.
                    const int rows
                        = device.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
                    return (rows + 39) / 40;
                };
                // One call for each batch of each of the four catalogue tables. They go up before
                // the projects, so this sum is also the number of calls made before the first
                // project.
                const int catalogueCalls = batches("SettingMaterial") + batches("Steps")
                    + batches("SettingApplicability") + batches("SettingWork");
                const int projects = device.value(QStringLiteral("SELECT COUNT(*) FROM Project")).toInt();
                FakeServer::Fault fault {FakeServer::Fault::Kind::Status, 500};
                // The catalogue calls and the first project pass and the second project gets the
                // 500. This relies on each project being a call of its own. With 6 catalogue
                // calls, for example, the fault would strike at call 8.
                fault.onCall = catalogueCalls + 2;
                p.server.faults[QStringLiteral("user/restore/data")] = fault;

                ASSERT_TRUE(device.fullSync());
                const auto* error = std::get_if<SyncErrorState>(&device.states.last());
                ASSERT_NE(error, nullptr);
                EXPECT_EQ(error->message, interfaceTexts()->sync_restore_paused());
                // The broken restore reports itself with no particular sync type, unlike the
                // completed run below, which reports SyncType::all. The list of finished restores
                // must stay empty, as the restore is still to be resumed.
                EXPECT_EQ(error->syncType, SyncType::unknown);
                EXPECT_TRUE(device.user.finishedRestores.isEmpty());
                // Shows that the progress was written before the run broke: exactly the one
                // project that went through is remembered, and the next run starts from there.
                EXPECT_EQ(job.acceptedList(QStringLiteral("project")).size(), 1);

                p.server.faults.clear();
                const qsizetype before = p.server.requests.size();
                ASSERT_TRUE(device.fullSync());
                // Only the projects not yet accepted go up.
                EXPECT_EQ(device.requestsFrom(before).size(), projects - 1);
                const auto* done = std::get_if<SyncCompleteState>(&device.states.last());
                ASSERT_NE(done, nullptr);
                EXPECT_EQ(done->syncType, SyncType::all);
                EXPECT_EQ(device.user.finishedRestores, QStringList({p.token}));
                // The upload's notes about its progress are deleted once it is complete. If some
                // stayed, a later restore of the same account would take those records as already
                // sent and leave them out.
                for (const QString& key : device.preferences.store->keys())
                    EXPECT_FALSE(key.startsWith(QLatin1String("restore.upload.v1."))) << key.toStdString();
                const QString given
                    = device.value(QStringLiteral("SELECT uuid FROM Project WHERE title = 'Дача'")).toString();
                EXPECT_FALSE(given.isEmpty());
                EXPECT_EQ(device.value(QStringLiteral("SELECT isEdited FROM Project WHERE title = 'Дача'")), 1);
                EXPECT_EQ(device.value(QStringLiteral("SELECT version FROM Project WHERE title = 'Дача'")), 2);

                // From here B is an ordinary device again, so its later syncs exchange changes
                // instead of uploading the whole database.
                device.user.restore = false;
                p.a.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.a.fullSync()); // a works run: the catalogue comes down too
                const QString ours = QStringLiteral("SELECT COUNT(*) FROM Project WHERE uuid IN ('p-1', 'p-2', "
                                                    "'p-3', ?)");
                // The three numbered projects and the one that was given a uuid make four. A is
                // asked with the uuid B generated, which proves that the same uuid went to the
                // server and was not made anew on the way.
                EXPECT_EQ(p.a.value(ours, {given}), 4);
                EXPECT_EQ(device.value(ours, {given}), 4);
                const QString work = QStringLiteral("SELECT title FROM SettingWork WHERE uuid = 'work-b'");
                EXPECT_EQ(p.a.value(work).toString(), QStringLiteral("Грунтовка"));
                EXPECT_FALSE(p.serverRecord(QStringLiteral("works"), QStringLiteral("work-b")).is_discarded());
                expectSameProject(p,
                    QStringLiteral("title=Квартира до восстановления rooms=2 works=4 incomes=income-1:5000 "
                                   "accounts=0 reports=0"));
            }},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Pair pair;
        s.run(pair);
    }
}

// ---- Edits neither device loses ------------------------------------------------------

namespace {

// What the devices and the server must agree on about one project: its fields that
// the scenarios edit and the counts of what hangs below it.
QString facts(DeviceRig& d, const QString& uuid)
{
    // The list holds one value and each statement below has one placeholder, including those that
    // contain the nested lookup of the project's id. A second placeholder in any of them would
    // need a list of its own.
    const QVariantList key {uuid};
    const QString project = QStringLiteral("(SELECT id FROM Project WHERE uuid = ?)");
    const QStringList fields {d.value(QStringLiteral("SELECT title FROM Project WHERE uuid = ?"), key).toString(),
        d.value(QStringLiteral("SELECT house FROM Project WHERE uuid = ?"), key).toString(),
        d.value(QStringLiteral("SELECT clientPhone FROM Project WHERE uuid = ?"), key).toString()};
    // Rooms and works are counted through local row ids, not through projectUUID, so a copied
    // project whose rooms still hang on the original would show "rooms=0". The incomes are given
    // by their sums in rising order and without uuids, because a kept copy is compared by content
    // and the scenario does not know its children's uuids.
    return QStringLiteral("title=%1 house=%2 phone=%3 rooms=%4 works=%5 acts=%6 invoices=%7 incomes=%8")
        .arg(fields[0], fields[1], fields[2],
            d.value(QStringLiteral("SELECT COUNT(*) FROM Room WHERE project = ") + project, key).toString(),
            d.value(QStringLiteral("SELECT COUNT(*) FROM Work WHERE room IN (SELECT id FROM Room WHERE project = ")
                     + project + QLatin1Char(')'),
                 key)
                .toString(),
            d.value(QStringLiteral("SELECT COUNT(*) FROM Report WHERE projectUUID = ?"), key).toString(),
            d.value(QStringLiteral("SELECT COUNT(*) FROM Account WHERE projectUUID = ?"), key).toString(),
            d.value(QStringLiteral("SELECT group_concat(s) FROM (SELECT CAST(sum AS INTEGER) AS s FROM Income "
                                   "WHERE projectUUID = ? ORDER BY s)"),
                 key)
                .toString());
}

QString serverFacts(Pair& p, const QString& uuid)
{
    const OutsideJson::Json record = p.serverRecord(QStringLiteral("projects"), uuid);
    if (record.is_discarded())
        return QStringLiteral("none");
    // An absent or null field becomes empty text, the same as a NULL column gives in facts(). A
    // project without a house therefore reads "house=" on the devices and on the server alike.
    const auto text = [&record](const char* key) {
        const auto found = record.find(key);
        return found != record.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                           : QString();
    };
    // A missing list, or one that is null, counts as empty, so the sizes and loops below need no
    // checks of their own.
    const auto list = [&record](const char* key) {
        const auto found = record.find(key);
        return found != record.end() && found->is_array() ? *found : OutsideJson::Json::array();
    };
    int works = 0;
    for (const auto& room : list("rooms"))
        if (room.is_object())
            works += int(room.value("works", OutsideJson::Json::array()).size());
    QList<int> sums;
    for (const auto& income : list("incomes"))
        if (income.is_object())
            sums << int(income.value("sum", 0.0));
    // The sums are sorted as numbers to match the ORDER BY in facts(). Sorted as text, 1000 would
    // come before 500 and equal projects would seem to differ.
    std::sort(sums.begin(), sums.end());
    QStringList incomes;
    for (int sum : sums)
        incomes << QString::number(sum);
    return QStringLiteral("title=%1 house=%2 phone=%3 rooms=%4 works=%5 acts=%6 invoices=%7 incomes=%8")
        .arg(text("title"), text("house"), text("clientPhone"))
        .arg(list("rooms").size())
        .arg(works)
        .arg(list("reports").size())
        .arg(list("accounts").size())
        .arg(incomes.join(QLatin1Char(',')));
}

// Both devices and the server hold the project alike: the same facts and the same
// record in the wire form, row ids aside.
void expectSameEverywhere(Pair& p, const QString& uuid, const QString& expected)
{
    // Scenarios call this for the original and then for the copy, so the uuid in the trace tells
    // which of the two failed.
    SCOPED_TRACE(uuid.toStdString());
    EXPECT_EQ(facts(p.a, uuid).toStdString(), expected.toStdString());
    EXPECT_EQ(facts(p.b, uuid).toStdString(), expected.toStdString());
    EXPECT_EQ(serverFacts(p, uuid).toStdString(), expected.toStdString());
    // The same steps as wireOf(), but for any uuid, since the copies have uuids that are known
    // only at run time.
    const auto wire = [uuid](DeviceRig& d) {
        d.enter();
        const std::optional<ProjectEntity> project = await(ProjectRepository(*d.provider).getByUUID(uuid));
        return project ? withoutLocal(await(d.operations->projects().GetSyncProjectByProjectEntity(*project)).toJson())
                       : OutsideJson::Json();
    };
    const OutsideJson::Json record = p.serverRecord(QStringLiteral("projects"), uuid);
    const OutsideJson::Json server
        = record.is_discarded() ? OutsideJson::Json() : withoutLocal(SyncProjectEntity::fromJson(record).toJson());
    const OutsideJson::Json a = wire(p.a);
    EXPECT_EQ(OutsideJson::Json::diff(a, wire(p.b)).dump(1), "[]");
    EXPECT_EQ(OutsideJson::Json::diff(server, a).dump(1), "[]");
}

// The projects of the device other than `uuid`.
QStringList otherProjects(DeviceRig& d, const QString& uuid)
{
    // The scenarios use this to find the copies that a conflict left. They first require that
    // there is exactly one and then compare B's list with A's, which shows that both devices hold
    // the copy under the same uuid and not one each.
    QStringList uuids;
    for (const SqlRow& row : TestDatabase::query(
             *d.provider, QStringLiteral("SELECT uuid FROM Project WHERE uuid <> ? ORDER BY id"), {uuid}))
        uuids << row.value(QStringLiteral("uuid")).toString();
    return uuids;
}

// A change of the project's form, stored as its page stores it (marked, version + 1).
void editProject(DeviceRig& d, const std::function<void(ProjectEntity&)>& change)
{
    d.enter();
    ProjectRepository projects(*d.provider);
    // The entity is read anew for each edit, so two calls in a row build on each other: from
    // version 1 the first leaves 2 and the second 3. The change itself sets only fields; the mark
    // and the version come from save().
    std::optional<ProjectEntity> project = await(projects.getByUUID(kProject));
    ASSERT_TRUE(project);
    change(*project);
    project->save();
    await(projects.updateProject(*project));
}

// The states of the download that told of copies kept, by their copies' titles.
QList<QStringList> keptCopiesTold(const DeviceRig& d)
{
    // Keeps one list for each state and does not join them. The expected value is a list holding
    // one list, so a copy that is told of twice fails the check even when the titles are the same.
    QList<QStringList> told;
    for (const SyncState& state : d.states)
        if (const auto* merged = std::get_if<SyncProjectState>(&state); merged && !merged->keptCopies.isEmpty())
            told << merged->keptCopies;
    return told;
}

// B edits offline, A edits online; B comes back. The server's copy stays the project
// on every device; B's edit lives on, whole, in a new project on every device.
// `twoSaves`: B saves the house and the phone one after the other, so that B's
// project counts a higher version than A's.
void offlineEditAgainstOnlineEdit(Pair& p, bool sameField, bool twoSaves = false)
{
    createProject(p.a, QStringLiteral("Дача"));
    ASSERT_TRUE(p.a.fullSync());
    ASSERT_TRUE(p.b.fullSync());
    p.b.probe.fails = true;
    // Two separate saves bring B to version 3 while A's single save brings it to 2. In the other
    // cases both stand at 2. The result must be the same each time: a higher count on B does not
    // give it the right to overwrite what A has already sent.
    if (twoSaves) {
        editProject(p.b, [](ProjectEntity& project) { project.house = QStringLiteral("12"); });
        editProject(p.b, [](ProjectEntity& project) { project.clientPhone = QStringLiteral("+7 900 000-00-00"); });
    } else {
        editProject(p.b, [sameField](ProjectEntity& project) {
            if (sameField) {
                project.title = QStringLiteral("Дача B");
            } else {
                project.house = QStringLiteral("12");
                project.clientPhone = QStringLiteral("+7 900 000-00-00");
            }
        });
    }
    // This run must neither send B's edit nor clear its mark. A's edit is made and sent after it,
    // so the two edits really are made in ignorance of each other.
    ASSERT_TRUE(p.b.fullSync()); // offline: nothing moves
    editProject(p.a, [](ProjectEntity& project) { project.title = QStringLiteral("Дача A"); });
    ASSERT_TRUE(p.a.fullSync());

    p.b.probe.fails = false;
    // Only what B says after coming back is of interest, so the states of the earlier runs are
    // dropped before keptCopiesTold() reads them.
    p.b.states.clear();
    ASSERT_TRUE(p.b.fullSync());
    ASSERT_TRUE(p.a.fullSync());

    // The original must be A's alone. B's house or phone mixed into it would differ from A's
    // record and appear in the wire comparison, though the summary does not show those fields.
    expectSameProject(p, QStringLiteral("title=Дача A rooms=2 works=4 incomes=income-1:5000 accounts=0 reports=0"));
    const QStringList copies = otherProjects(p.b, kProject);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(otherProjects(p.a, kProject), copies);
    // The copy's name is made from the title as B had it, the device's name and today's date. When
    // both changed the title it starts with "Дача B", otherwise with the untouched "Дача".
    const QString title
        = interfaceTexts()->sync_local_copy_title(sameField ? QStringLiteral("Дача B") : QStringLiteral("Дача"),
            syncDeviceName(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // The copy holds B's whole project and not only the changed fields: its two rooms, four works
    // and the income of 5000 are all expected below it, next to the house and phone of the edit.
    expectSameEverywhere(p, copies.front(),
        QStringLiteral("title=%1 house=%2 phone=%3 rooms=2 works=4 acts=0 invoices=0 incomes=5000")
            .arg(title, sameField ? QString() : QStringLiteral("12"),
                sameField ? QString() : QStringLiteral("+7 900 000-00-00")));
    // Told once; the copy went up with the same run.
    EXPECT_EQ(keptCopiesTold(p.b), QList<QStringList> {QStringList {title}});
    EXPECT_EQ(p.b.value(QStringLiteral("SELECT isEdited FROM Project WHERE uuid = ?"), {copies.front()}), 0);
}

// The catalogue work of that uuid changed through the works editor's holder, as its
// form saves it.
void editWork(DeviceRig& d, const QString& uuid, const std::function<void(SettingWorkEntity&)>& change)
{
    d.enter();
    std::optional<SettingWorkEntity> work = await(SettingWorkRepository(*d.provider).getByUUID(uuid));
    ASSERT_TRUE(work);
    // The edit goes through the editor's own state holder and not through the repository, so the
    // scenarios rely on the mark and the version that the real form produces.
    auto editor = makeStateHolder<SettingWorkBloc>(*d.provider);
    bool saved = false;
    // The saved state is caught in a flag while the events are handled, since the holder may have
    // moved on to another state by the time it is idle. The lambda takes the raw pointer, because
    // a shared one kept in the editor's own connection would hold the editor alive.
    QObject::connect(editor.get(), &StateHolder::changed,
        [&saved, raw = editor.get()] { saved = saved || std::holds_alternative<SettingWorkSaveState>(raw->state()); });
    editor->add(SettingWorkEditInitEvent {*work});
    // Events are handled asynchronously. Saving before the editor has finished loading the work
    // would act on an editor without its data, so each event is waited for before the next is
    // added.
    ASSERT_TRUE(TestAwait::idle(editor));
    change(*work);
    editor->add(SettingWorkSaveEvent {*work});
    ASSERT_TRUE(TestAwait::idle(editor));
    ASSERT_TRUE(saved);
}

// A catalogue work as the devices and the server hold it: title, price, version.
QString workFacts(DeviceRig& d, const QString& uuid)
{
    // A price without a fraction prints without one, so 333.0 gives "Шпаклёвка 333 v3". The
    // version is part of the text because the conflicts are decided by it, and a right price under
    // a wrong version would cause trouble at a later sync.
    const SqlRows rows = TestDatabase::query(
        *d.provider, QStringLiteral("SELECT title, price, version FROM SettingWork WHERE uuid = ?"), {uuid});
    if (rows.empty())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 v%3")
        .arg(rows.front().value(QStringLiteral("title")).toString())
        .arg(rows.front().value(QStringLiteral("price")).toDouble())
        .arg(rows.front().value(QStringLiteral("version")).toLongLong());
}

QString serverWorkFacts(Pair& p, const QString& uuid)
{
    const OutsideJson::Json record = p.serverRecord(QStringLiteral("works"), uuid);
    if (record.is_discarded())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 v%3")
        .arg(QString::fromStdString(record.value("title", std::string())))
        .arg(record.value("price", 0.0))
        .arg(record.value("version", qint64(0)));
}

void expectSameWork(Pair& p, const QString& uuid, const QString& expected)
{
    SCOPED_TRACE(uuid.toStdString());
    EXPECT_EQ(workFacts(p.a, uuid), expected);
    EXPECT_EQ(workFacts(p.b, uuid), expected);
    EXPECT_EQ(serverWorkFacts(p, uuid), expected);
}

// A holder's event, waited for.
template <typename Holder, typename Event>
void deliver(const std::shared_ptr<Holder>& holder, Event event)
{
    // Waits until the holder has nothing left to do, so the caller may read its state or the
    // database on the next line. An ASSERT that fails here ends only this helper, not the scenario
    // that called it.
    holder->add(std::move(event));
    ASSERT_TRUE(TestAwait::idle(holder));
}

} // namespace

// The rows here produce conflicts, and the common rule they check is that the server's record
// keeps its uuid while the losing edit continues under a new one. The first three rows are one
// helper with different flags. As above, each row gets its own Pair.
TEST(TwoDevices, EditsNeitherDeviceLoses)
{
    struct Scenario {
        const char* name;
        std::function<void(Pair&)> run;
    };
    const Scenario scenarios[] = {
        {"B's offline edit of other fields than A's online edit is kept as a copy on every device",
            [](Pair& p) { offlineEditAgainstOnlineEdit(p, false); }},
        {"B's offline edit of the field A edited online is kept as a copy on every device",
            [](Pair& p) { offlineEditAgainstOnlineEdit(p, true); }},
        {"B's two offline saves (house, then phone) against A's one online save of the title: both kept",
            [](Pair& p) { offlineEditAgainstOnlineEdit(p, false, true); }},
        {"a project B edited offline and A deleted is kept on every device as B's copy",
            [](Pair& p) {
                createProject(p.a, QStringLiteral("Офис"));
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                p.b.probe.fails = true;
                // The edit is made after B went offline and before A deletes, so B comes back with
                // a marked project that the server no longer knows.
                editProject(p.b, [](ProjectEntity& project) { project.house = QStringLiteral("7"); });
                ASSERT_TRUE(p.b.fullSync()); // offline: nothing moves
                p.a.exec(QStringLiteral("DELETE FROM Work WHERE projectUUID = ?"), {kProject});
                p.a.exec(QStringLiteral("DELETE FROM Room WHERE projectUUID = ?"), {kProject});
                p.a.exec(QStringLiteral("DELETE FROM Income WHERE projectUUID = ?"), {kProject});
                p.a.exec(QStringLiteral("DELETE FROM Project WHERE uuid = ?"), {kProject});
                ASSERT_TRUE(p.a.run(SyncProjectDeleteEvent {kProject}));
                ASSERT_TRUE(p.a.fullSync());
                // The delete has to be complete on the server before B returns. Otherwise B's
                // upload could simply find the old record and the case would be another one.
                ASSERT_EQ(serverSummary(p), QStringLiteral("none"));

                p.b.probe.fails = false;
                p.b.states.clear();
                ASSERT_TRUE(p.b.fullSync());
                ASSERT_TRUE(p.a.fullSync());
                // The old uuid must be gone on all three sides. B's comeback may not revive the
                // deleted project under it; the edit continues only in the copy, which has a uuid
                // of its own.
                const QString gone = QStringLiteral("SELECT COUNT(*) FROM Project WHERE uuid = ?");
                EXPECT_EQ(p.a.value(gone, {kProject}), 0);
                EXPECT_EQ(p.b.value(gone, {kProject}), 0);
                EXPECT_EQ(serverSummary(p), QStringLiteral("none"));
                const QStringList copies = otherProjects(p.b, kProject);
                ASSERT_EQ(copies.size(), 1);
                EXPECT_EQ(otherProjects(p.a, kProject), copies);
                const QString title = interfaceTexts()->sync_local_copy_title(QStringLiteral("Офис"), syncDeviceName(),
                    QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
                expectSameEverywhere(p, copies.front(),
                    QStringLiteral("title=%1 house=7 phone= rooms=2 works=4 acts=0 invoices=0 incomes=5000")
                        .arg(title));
                EXPECT_EQ(keptCopiesTold(p.b), QList<QStringList> {QStringList {title}});
                EXPECT_EQ(
                    p.b.value(QStringLiteral("SELECT isEdited FROM Project WHERE uuid = ?"), {copies.front()}), 0);
            }},
        {"B's single-project upload refused for A's higher version takes A's copy and keeps B's edit as a copy",
            [](Pair& p) {
                createProject(p.a, QStringLiteral("Склад"));
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                // Two saves bring A to version 3, and B's one save below brings it to 2, so the
                // server has a newer version when B's upload arrives.
                editProject(p.a, [](ProjectEntity& project) { project.title = QStringLiteral("Склад A"); });
                editProject(p.a, [](ProjectEntity& project) { project.house = QStringLiteral("3"); });
                ASSERT_TRUE(p.a.fullSync());
                // B's room page saves and asks for the project's upload at once.
                editProject(p.b, [](ProjectEntity& project) { project.clientPhone = QStringLiteral("+7 911"); });
                // The event takes B's local row id and not the uuid, so the id has to be looked up
                // on B.
                const qint64 id
                    = p.b.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {kProject}).toLongLong();
                p.b.states.clear();
                ASSERT_TRUE(p.b.run(SyncProjectEvent {int(id)}));
                // Compared before any full sync, which shows that the refused single upload alone
                // was enough to bring A's copy to B. The mark on the original is cleared as well,
                // or B would try to send it again.
                EXPECT_EQ(facts(p.b, kProject), facts(p.a, kProject));
                EXPECT_EQ(p.b.value(QStringLiteral("SELECT isEdited FROM Project WHERE uuid = ?"), {kProject}), 0);
                const QStringList copies = otherProjects(p.b, kProject);
                ASSERT_EQ(copies.size(), 1);
                const QString title = interfaceTexts()->sync_local_copy_title(QStringLiteral("Склад"), syncDeviceName(),
                    QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
                EXPECT_EQ(keptCopiesTold(p.b), QList<QStringList> {QStringList {title}});
                // B's full sync sends the copy and A's then fetches it. Before these two runs the
                // copy exists on B only.
                ASSERT_TRUE(p.b.fullSync());
                ASSERT_TRUE(p.a.fullSync());
                expectSameEverywhere(p, kProject,
                    QStringLiteral("title=Склад A house=3 phone= rooms=2 works=4 acts=0 invoices=0 incomes=5000"));
                expectSameEverywhere(p, copies.front(),
                    QStringLiteral("title=%1 house= phone=+7 911 rooms=2 works=4 acts=0 invoices=0 incomes=5000")
                        .arg(title));
            }},
        {"B's single-project upload of two offline saves keeps A's one save: B's edit lives on as a copy",
            [](Pair& p) {
                createProject(p.a, QStringLiteral("Дача"));
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                // A sends version 2 while B still stands at 1. B then saves twice without having
                // seen this and reaches 3, so comparing the numbers alone would let B overwrite
                // A's title.
                editProject(p.a, [](ProjectEntity& project) { project.title = QStringLiteral("Дача A"); });
                ASSERT_TRUE(p.a.fullSync());
                // B saved twice meanwhile, so its version is above the server's; its
                // form then asks for the project's upload at once.
                editProject(p.b, [](ProjectEntity& project) { project.house = QStringLiteral("5"); });
                editProject(p.b, [](ProjectEntity& project) { project.clientPhone = QStringLiteral("+7 922"); });
                const qint64 id
                    = p.b.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {kProject}).toLongLong();
                p.b.states.clear();
                ASSERT_TRUE(p.b.run(SyncProjectEvent {int(id)}));
                const QString title = interfaceTexts()->sync_local_copy_title(QStringLiteral("Дача"), syncDeviceName(),
                    QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
                // The conflict is recognised and told in the single-project upload itself, before
                // any full sync could compare the two projects.
                EXPECT_EQ(keptCopiesTold(p.b), QList<QStringList> {QStringList {title}});
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                expectSameEverywhere(p, kProject,
                    QStringLiteral("title=Дача A house= phone= rooms=2 works=4 acts=0 invoices=0 incomes=5000"));
                const QStringList copies = otherProjects(p.b, kProject);
                ASSERT_EQ(copies.size(), 1);
                expectSameEverywhere(p, copies.front(),
                    QStringLiteral("title=%1 house=5 phone=+7 922 rooms=2 works=4 acts=0 invoices=0 incomes=5000")
                        .arg(title));
            }},
        {"a work priced on both devices: B's refused upload takes the server's price, B's price lives on as a copy",
            [](Pair& p) {
                // The work has a section, given both as a number and as a uuid, because the end of
                // the scenario checks that the copy stays in the section of its original.
                p.a.exec(QStringLiteral("INSERT INTO SettingWork(uuid, title, type, applicability, applicability_uuid, "
                                        "isGroup, isTop, price, version, isEdited) VALUES('work-a', 'Шпаклёвка', 0, "
                                        "1, 'b48ceecb-8e2c-41d5-addc-c998aab56601', 0, 0, 100, 1, 1)"));
                p.a.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.a.fullSync()); // run 3 uploads the edited works
                p.b.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.b.fullSync()); // and B's run 3 takes them in
                expectSameWork(p, QStringLiteral("work-a"), QStringLiteral("Шпаклёвка 100 v1"));

                // A prices the work twice and sends it; B prices it once after.
                editWork(p.a, QStringLiteral("work-a"), [](SettingWorkEntity& work) { work.price = 300.0; });
                // A goes 100, 300, 333 and its versions 1, 2, 3. B's single save to 210 gives
                // version 2, so the server refuses B's upload as the older one.
                editWork(p.a, QStringLiteral("work-a"), [](SettingWorkEntity& work) { work.price = 333.0; });
                p.a.bloc->setSyncCounter(5);
                ASSERT_TRUE(p.a.fullSync());
                editWork(p.b, QStringLiteral("work-a"), [](SettingWorkEntity& work) { work.price = 210.0; });
                p.b.states.clear();
                p.b.bloc->setSyncCounter(5);
                ASSERT_TRUE(p.b.fullSync()); // run 6: the server refuses B's lower version
                // The copy is a new marked work on B and waits for the next works run, number 9.
                // The counter is set to 8 for that.
                p.b.bloc->setSyncCounter(8);
                ASSERT_TRUE(p.b.fullSync()); // run 9: the copy goes up
                p.a.bloc->setSyncCounter(8);
                ASSERT_TRUE(p.a.fullSync());

                // The version is still 3, the number that A's own saves reached. Taking the
                // server's copy on B may not count as another edit.
                expectSameWork(p, QStringLiteral("work-a"), QStringLiteral("Шпаклёвка 333 v3"));
                const QString title = interfaceTexts()->sync_local_copy_title(QStringLiteral("Шпаклёвка"),
                    syncDeviceName(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
                const QString copy = QStringLiteral("SELECT uuid FROM SettingWork WHERE title = ?");
                const QString uuid = p.b.value(copy, {title}).toString();
                ASSERT_FALSE(uuid.isEmpty());
                EXPECT_EQ(p.a.value(copy, {title}).toString(), uuid);
                // The copy begins its own history at version 1 with B's price of 210, whatever
                // version B's edit had.
                expectSameWork(p, uuid, title + QStringLiteral(" 210 v1"));
                const QString section = QStringLiteral("SELECT applicability || ' ' || applicability_uuid FROM "
                                                       "SettingWork WHERE uuid = ?");
                // The section is compared with the original's on the same device, because the
                // number in `applicability` is local while the uuid is shared.
                EXPECT_EQ(p.a.value(section, {uuid}), p.a.value(section, {QStringLiteral("work-a")}));
                EXPECT_EQ(p.b.value(section, {uuid}), p.b.value(section, {QStringLiteral("work-a")}));
                EXPECT_EQ(p.b.value(QStringLiteral("SELECT isEdited FROM SettingWork WHERE uuid = ?"), {uuid}), 0);
                // Told once.
                QList<QStringList> told;
                // The states were cleared before run 6 and not since, so this covers both of B's
                // runs. The copy is told of when it is made and not again when it goes up.
                for (const SyncState& state : p.b.states)
                    if (const auto* done = std::get_if<SyncSettingWorkCompleteState>(&state);
                        done && !done->keptCopies.isEmpty())
                        told << done->keptCopies;
                EXPECT_EQ(told, QList<QStringList> {QStringList {title}});
            }},
        {"a catalogue work and a group work edited in the works editor reach the other device, above version 1 and "
         "during an upload",
            [](Pair& p) {
                // Works with a history: the group at version 3, the work at version 2.
                p.a.exec(QStringLiteral("INSERT INTO SettingWork(uuid, title, type, isGroup, isTop, price, version, "
                                        "isEdited) VALUES('work-a', 'Шпаклёвка', 0, 0, 0, 300, 2, 1)"));
                p.a.exec(QStringLiteral("INSERT INTO SettingWork(uuid, title, type, isGroup, isTop, price, version, "
                                        "isEdited) VALUES('group-a', 'Стены под покраску', 0, 1, 0, 0, 3, 1)"));
                p.a.exec(QStringLiteral("INSERT INTO SettingWorkGroup(groupId, settingWork, uuid) VALUES((SELECT id "
                                        "FROM SettingWork WHERE uuid = 'group-a'), (SELECT id FROM SettingWork "
                                        "WHERE uuid = 'work-a'), 'member-a')"));
                p.a.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.a.fullSync()); // run 3 uploads the edited works
                p.b.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.b.fullSync()); // and B's run 3 takes them in
                expectSameWork(p, QStringLiteral("group-a"), QStringLiteral("Стены под покраску 0 v3"));

                // B renames the group and prices the work; while they go up, B prices the
                // work again.
                editWork(p.b, QStringLiteral("group-a"),
                    [](SettingWorkEntity& work) { work.title = QStringLiteral("Стены под обои"); });
                // Each edit adds one to the version that was downloaded: the group goes from 3 to
                // 4 and the work from 2 to 3. Starting above 1 shows that the editor raises the
                // stored version and does not begin again at 1.
                editWork(p.b, QStringLiteral("work-a"), [](SettingWorkEntity& work) { work.price = 320.0; });
                auto edited = std::make_shared<bool>(false);
                // As in the project scenario, the price is changed once while the first POST is
                // being answered, this time through the works editor. The work then stands at
                // version 4 on B while the request still carries an earlier one.
                p.server.scripted[QStringLiteral("sync/work")] = [&p, edited](const FakeServer::Request& call) {
                    if (call.method == "POST" && !*edited) {
                        *edited = true;
                        editWork(p.b, QStringLiteral("work-a"), [](SettingWorkEntity& work) { work.price = 350.0; });
                    }
                    const ServerAnswer answer = p.server.routes->handle(call);
                    return FakeServer::Reply {answer.status, answer.body, answer.contentType};
                };
                p.b.bloc->setSyncCounter(5);
                ASSERT_TRUE(p.b.fullSync()); // run 6: both go up
                ASSERT_TRUE(*edited);
                // The upload was answered with success, yet the mark must remain, since the 350
                // has not been sent. Run 9 finds the row by this mark.
                EXPECT_EQ(p.b.value(QStringLiteral("SELECT isEdited FROM SettingWork WHERE uuid = 'work-a'")), 1);
                p.b.bloc->setSyncCounter(8);
                ASSERT_TRUE(p.b.fullSync()); // run 9: the later price follows
                p.a.bloc->setSyncCounter(5);
                ASSERT_TRUE(p.a.fullSync());
                expectSameWork(p, QStringLiteral("group-a"), QStringLiteral("Стены под обои 0 v4"));
                // Version 4 comes from the 2 it started with and two saves, 320 and 350. The price
                // in between may have passed through the server but must not be left anywhere.
                expectSameWork(p, QStringLiteral("work-a"), QStringLiteral("Шпаклёвка 350 v4"));
            }},
        {"a device that only opens the settings hub sends nothing over the other device's newer details",
            [](Pair& p) {
                // Stores the details on the given device and sends them at once, like the company
                // page. The title is the only value set, so the logo reads "-" in the comparisons.
                const auto save = [](DeviceRig& d, const QString& title) {
                    d.enter();
                    CompanyValues values;
                    values.title = title;
                    MainDataProvider company(d.storage);
                    await(company.saveCompany(values));
                    ASSERT_TRUE(d.run(SyncSettingsEvent {}));
                };
                save(p.a, QStringLiteral("Ремонт под ключ"));
                ASSERT_TRUE(p.b.fullSync());
                expectSameCompany(p, QStringLiteral("Ремонт под ключ logo=-"));
                // A sends newer details that B has not seen. B still holds the earlier title,
                // which would overwrite the newer one if B sent it merely for being asked to sync.
                save(p.a, QStringLiteral("Ремонт и отделка"));
                // B starts: its project list and its settings hub ask for the details' sync.
                const qsizetype before = p.server.requests.size();
                // The event is run twice, once for each screen that asks. B has no change of its
                // own, so no POST may appear in its requests, whether or not it fetches something.
                ASSERT_TRUE(p.b.run(SyncSettingsEvent {}));
                ASSERT_TRUE(p.b.run(SyncSettingsEvent {}));
                EXPECT_FALSE(p.b.requestsFrom(before).contains(QStringLiteral("POST sync/settings")));
                p.b.bloc->setLastSettingsSyncTime(std::nullopt);
                ASSERT_TRUE(p.b.fullSync());
                p.a.bloc->setLastSettingsSyncTime(std::nullopt);
                ASSERT_TRUE(p.a.fullSync());
                expectSameCompany(p, QStringLiteral("Ремонт и отделка logo=-"));
            }},
        {"a fresh project with two rooms, an act and an income made and synced at once goes up whole",
            [](Pair& p) {
                DeviceRig& d = p.a;
                d.enter();
                // The new project's form, then its page, open on the project holder.
                auto project = makeStateHolder<ProjectBloc>(*d.provider);
                deliver(project, ProjectInitEvent {std::nullopt, 0});
                SaveProjectEvent form;
                form.title = QStringLiteral("Новая квартира");
                deliver(project, form);
                // A project that was not stored has no id and gives 0, which the next check
                // refuses. The id is then used to open the saved project as its page would.
                const qint64 id = project->currentProject()->id.value_or(0);
                ASSERT_GT(id, 0);
                const QString uuid = project->currentProject()->uuid;
                deliver(project, ProjectInitEvent {id, 0});

                // Each room as the room page stores it; then the page asks for the
                // project's upload and its totals.
                auto room = makeStateHolder<RoomEditBloc>(*d.provider);
                const auto openRoom = [&] { deliver(room, RoomEditInitEvent {id, std::nullopt}); };
                // Follows the page's own order: shape, title, save, then the project's upload,
                // then the new totals. The recalculation comes after the upload and changes the
                // project again, so this also tests that a sync in the middle of the work does no
                // harm.
                const auto saveRoom = [&](const QString& title) {
                    deliver(room, rectangle());
                    deliver(room, RoomEditTitleEvent {title});
                    deliver(room, RoomEditSaveEvent {});
                    ASSERT_TRUE(d.run(SyncProjectEvent {int(id)}));
                    deliver(project, ProjectRecalculateEvent {id});
                };
                openRoom();
                saveRoom(QStringLiteral("Кухня"));
                openRoom(); // the second room's page is open while the act and income are made
                // The act is stored for the project as the open holder has it in memory, and the
                // check after it makes sure that it received a uuid, without which it could not be
                // recognised on the other device.
                const ReportEntity act
                    = await(EstimateDocumentsDao(*d.provider)
                                .storeReport(ReportEntity {}, {}, uuid, false, *project->currentProject()));
                ASSERT_TRUE(act.uuid);
                auto finance = makeStateHolder<FinanceBloc>(*d.provider);
                deliver(finance, FinanceInitEvent {id});
                IncomeEntity income = IncomeEntity::empty(uuid);
                income.sum = 5000.0;
                deliver(finance, FinanceAddIncomeEvent {income});
                // The act and the income go up while the second room is still open and unsaved.
                ASSERT_TRUE(d.run(SyncProjectEvent {int(id)}));
                // The second room's page was opened before the act and the income existed. Saving
                // it must add the room and leave both in place, and the final comparison expects
                // all of them: two rooms, one act and 5000.
                saveRoom(QStringLiteral("Спальня"));

                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                expectSameEverywhere(p, uuid,
                    QStringLiteral(
                        "title=Новая квартира house= phone= rooms=2 works=0 acts=1 invoices=0 incomes=5000"));
                EXPECT_EQ(p.a.value(QStringLiteral("SELECT isEdited FROM Project WHERE uuid = ?"), {uuid}), 0);
            }},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Pair pair;
        s.run(pair);
    }
}

namespace {

// The message in the tests' interface language.
QString diskFullMessage()
{
    return interfaceTexts()->sync_disk_full();
}

QString pagedUuid(int i)
{
    // Three digits complete the last group, so pagedUuid(7) ends in "1c1007". The common start up
    // to "1c1" is the pattern pagedProjects() searches for, and kProject does not match it.
    return QStringLiteral("0b3c4c1e-6f1a-4f7e-9a43-2a8f5d1c1%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Projects of A for a download of several pages: each with one room of `works` works.
void createProjects(DeviceRig& d, int count, int works)
{
    // Each project is marked as edited, so one full sync of the device sends them all. The single
    // room gives a simple line to compare: uuid, title, 1 and the number of works.
    for (int i = 1; i <= count; ++i) {
        const QString uuid = pagedUuid(i);
        d.exec(QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, "
                              "projectSquare, projectSum, status, dateCreate, dateUpdate) VALUES(?, ?, 1, 1, 0, 0, "
                              "0, 0, 0, '2024-03-09T12:00:00.000', '2024-03-09T12:00:00.000')"),
            {uuid, QStringLiteral("Объект %1").arg(i)});
        const qint64 id = d.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {uuid}).toLongLong();
        // The room's uuid is the project's with "-room" added. A scenario below builds the same
        // name to stop the download at a certain room, so the two have to stay alike.
        const QString room = uuid + QStringLiteral("-room");
        d.exec(QStringLiteral("INSERT INTO Room(project, projectUUID, uuid, title) VALUES(?, ?, ?, 'Кухня')"),
            {id, uuid, room});
        const qint64 roomId = d.value(QStringLiteral("SELECT id FROM Room WHERE uuid = ?"), {room}).toLongLong();
        // The number of works decides how much a page has to write. Eight projects of 60 works are
        // 480 rows with long titles, which the full disk scenario needs to run out of its few free
        // pages.
        for (int w = 1; w <= works; ++w)
            d.exec(QStringLiteral("INSERT INTO Work(room, uuid, title, count, price, roomUUID, projectUUID) "
                                  "VALUES(?, ?, ?, 2.5, 100.0, ?, ?)"),
                {roomId, QStringLiteral("%1-work-%2").arg(uuid).arg(w),
                    QStringLiteral("Шпаклёвка стен под покраску в два слоя, позиция %1").arg(w), room, uuid});
    }
}

// The paged projects the device holds: "uuid:title:rooms:works;…" in uuid order.
QString pagedProjects(DeviceRig& d)
{
    // The lines are ordered in the inner query and joined in the outer one. Rooms and works are
    // counted separately for each project, so a project that arrived without its contents shows a
    // lower number and not merely a line of its own.
    return d
        .value(QStringLiteral("SELECT group_concat(line, ';') FROM (SELECT p.uuid || ':' || p.title || ':' || "
                              "(SELECT COUNT(*) FROM Room r WHERE r.projectUUID = p.uuid) || ':' || (SELECT "
                              "COUNT(*) FROM Work w WHERE w.projectUUID = p.uuid) AS line FROM Project p WHERE "
                              "p.uuid LIKE '0b3c4c1e-6f1a-4f7e-9a43-2a8f5d1c1%' ORDER BY p.uuid)"))
        .toString();
}

// The server's projects in the order its pages serve them.
QList<SyncStore::Record> serverProjects(Pair& p)
{
    // Asks for everything from the start with the largest possible limit, so the server's page
    // size plays no part. The records come in serving order, and servedOrder() uses this to tell
    // which project falls on which page.
    return SyncStore(p.server.store->connection())
        .slice(p.account(), QStringLiteral("projects"), 0, std::numeric_limits<int>::max())
        .records;
}

QString serverPagedProjects(Pair& p)
{
    QStringList lines;
    for (const SyncStore::Record& record : serverProjects(p)) {
        const OutsideJson::Json json = OutsideJson::parse(record.body);
        int works = 0;
        const auto rooms = json.value("rooms", OutsideJson::Json::array());
        for (const auto& room : rooms)
            works += int(room.value("works", OutsideJson::Json::array()).size());
        lines << QStringLiteral("%1:%2:%3:%4")
                     .arg(record.uuid, QString::fromStdString(json.value("title", std::string())))
                     .arg(rooms.size())
                     .arg(works);
    }
    // The records arrive in serving order, while the devices list theirs by uuid. Each line begins
    // with a uuid of equal length, so sorting the lines gives uuid order.
    lines.sort();
    return lines.join(QLatin1Char(';'));
}

// Both devices and the server hold the same `count` projects.
void expectAllProjects(Pair& p, int count)
{
    const QString a = pagedProjects(p.a);
    // Empty parts are skipped because splitting an empty string would otherwise give one part, and
    // a device without projects would count as having one.
    EXPECT_EQ(a.split(QLatin1Char(';'), Qt::SkipEmptyParts).size(), count) << a.toStdString();
    EXPECT_EQ(pagedProjects(p.b).toStdString(), a.toStdString());
    EXPECT_EQ(serverPagedProjects(p).toStdString(), a.toStdString());
}

// The uuids of the server's projects in the order its pages serve them.
QStringList servedOrder(Pair& p)
{
    QStringList uuids;
    for (const SyncStore::Record& record : serverProjects(p))
        uuids << record.uuid;
    return uuids;
}

// The device's storage fills up: its database may grow by `headroom` pages, and, with
// a row of `table` under `uuid`, a write that does not fit is asked for at once.
void fillStorage(DeviceRig& d, int headroom, const QString& table = {}, const QString& uuid = {})
{
    // The table gives the trigger something large to write. The trigger adds 16,000,000 bytes when
    // the chosen row is inserted, about 3900 pages at SQLite's default page size of 4096 bytes.
    // That is more than the 2000 pages of headroom the scenarios allow, so the insert fails as on
    // a full disk and exactly at that row.
    d.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS TestFiller(b BLOB)"));
    if (!table.isEmpty())
        d.exec(QStringLiteral("CREATE TRIGGER TestFull AFTER INSERT ON %1 WHEN NEW.uuid = '%2' BEGIN INSERT INTO "
                              "TestFiller VALUES(zeroblob(16000000)); END")
                   .arg(table, uuid));
    // The limit is set relative to the present size, as the database already holds the catalogue.
    // The trigger has to be created before this, because its own definition takes space too.
    // Without a table name there is no trigger and the growth of the download itself meets the
    // limit.
    const qint64 pages = d.value(QStringLiteral("PRAGMA page_count")).toLongLong();
    d.value(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + headroom));
}

void freeStorage(DeviceRig& d)
{
    // Both obstacles are removed, the trigger and the limit, so that the next run is an ordinary
    // one. The filler table may stay, as it is not part of what the sync compares.
    d.exec(QStringLiteral("DROP TRIGGER IF EXISTS TestFull"));
    d.value(QStringLiteral("PRAGMA max_page_count = 2147483646"));
}

const SyncErrorState* lastError(DeviceRig& d)
{
    // The pointer leads into the device's list of states and is good only until the next run adds
    // to the list. Callers ask again after each run. It is null when the last state is anything
    // but an error, even if an error came earlier.
    return d.states.isEmpty() ? nullptr : std::get_if<SyncErrorState>(&d.states.last());
}

} // namespace

// Downloads stopped part-way, as a killed program or a full disk stops them: after the
// next successful run nothing of the server's is missing on the device.
TEST(TwoDevices, DownloadsStoppedPartWay)
{
    static constexpr int kCount = 8; // three pages of 3, 3 and 2
    const QString pages = QStringLiteral("sync/projects/get");
    // A's eight projects are on the server before B does anything. The page size of 3 is set
    // first, so the pages hold the projects at places 0 to 2, 3 to 5, and 6 and 7 of
    // servedOrder().
    const auto start = [](Pair& p, int works = 3) {
        p.server.routes->setSyncPageSize(3);
        createProjects(p.a, kCount, works);
        ASSERT_TRUE(p.a.fullSync());
        ASSERT_EQ(servedOrder(p).size(), kCount);
    };
    struct Scenario {
        const char* name;
        std::function<void(Pair&)> run;
    };
    const Scenario scenarios[] = {
        {"the second page's answer is lost on the way after the server served it",
            [&](Pair& p) {
                start(p);
                FakeServer::Fault lost {FakeServer::Fault::Kind::Lost};
                // A's own sync may have called this path already, so the fault is placed relative
                // to the count so far. If A made one call, the fault is set for call 3, which is
                // B's second.
                lost.onCall = p.server.callCounts[pages] + 2;
                // The server has served the page and could take it as delivered, while B never saw
                // it. The next run must get these projects again, so the server may move on only
                // after the device has shown that a page arrived.
                p.server.faults[pages] = lost;
                ASSERT_TRUE(p.b.fullSync());
                p.server.faults.clear();
                ASSERT_TRUE(p.b.fullSync());
                expectAllProjects(p, kCount);
            }},
        {"the second page stops at its first project, right after its answer",
            [&](Pair& p) {
                start(p);
                // Place 3 is the first project of the second page. The first page fits into the
                // headroom and is stored, and the second fails at its very first insert.
                fillStorage(p.b, 2000, QStringLiteral("Project"), servedOrder(p).at(3));
                ASSERT_TRUE(p.b.fullSync());
                const SyncErrorState* error = lastError(p.b);
                ASSERT_NE(error, nullptr);
                EXPECT_EQ(error->message, diskFullMessage());
                // Nothing of the page stayed, and the first page did.
                EXPECT_EQ(
                    p.b.value(QStringLiteral("SELECT COUNT(*) FROM Project WHERE uuid = ?"), {servedOrder(p).at(4)}),
                    0);
                EXPECT_EQ(
                    p.b.value(QStringLiteral("SELECT COUNT(*) FROM Project WHERE uuid = ?"), {servedOrder(p).at(2)}),
                    1);
                freeStorage(p.b);
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_NE(std::get_if<SyncCompleteState>(&p.b.states.last()), nullptr);
                expectAllProjects(p, kCount);
            }},
        {"the second page stops at the last write of its last project, right before its commit",
            [&](Pair& p) {
                start(p);
                // Place 5 is the last project of the second page, so nearly the whole page is
                // written when the failure comes. All of it has to be undone, and the next run has
                // to bring the page again without doubling anything.
                fillStorage(p.b, 2000, QStringLiteral("Room"), servedOrder(p).at(5) + QStringLiteral("-room"));
                ASSERT_TRUE(p.b.fullSync());
                ASSERT_NE(lastError(p.b), nullptr);
                freeStorage(p.b);
                ASSERT_TRUE(p.b.fullSync());
                expectAllProjects(p, kCount);
            }},
        {"B's disk fills during its first download: an error to read, then space freed and all arrives",
            [&](Pair& p) {
                start(p, 60);
                // Only 12 more pages and no trigger: the failure comes wherever the database
                // happens to need the thirteenth. The scenario therefore checks the message and
                // the final result and not which projects were stored in between.
                fillStorage(p.b, 12);
                ASSERT_TRUE(p.b.fullSync());
                const SyncErrorState* error = lastError(p.b);
                ASSERT_NE(error, nullptr);
                EXPECT_EQ(error->message, diskFullMessage());
                EXPECT_EQ(error->syncType, SyncType::all);
                // A manual merging sync stops with the same message.
                ASSERT_TRUE(p.b.run(SyncProjectsEvent {false}));
                error = lastError(p.b);
                ASSERT_NE(error, nullptr);
                EXPECT_EQ(error->message, diskFullMessage());
                EXPECT_EQ(error->syncType, SyncType::projects);
                freeStorage(p.b);
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_NE(std::get_if<SyncCompleteState>(&p.b.states.last()), nullptr);
                expectAllProjects(p, kCount);
            }},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Pair pair;
        s.run(pair);
    }
}

namespace {

// The catalogue works of A for a works download of two pages: "cat-work-NN".
QString catalogueWork(int i)
{
    // Padded to two digits so that the order of the text is the order of the numbers: without it
    // "cat-work-10" would come before "cat-work-2".
    return QStringLiteral("cat-work-%1").arg(i, 2, 10, QLatin1Char('0'));
}

// The device's "cat-work-" works: "uuid:price;…" in uuid order.
QString catalogueWorks(DeviceRig& d)
{
    // Only works with this prefix are listed, so the default catalogue that both devices start
    // with stays out of the comparison.
    return d
        .value(QStringLiteral("SELECT group_concat(line, ';') FROM (SELECT uuid || ':' || CAST(price AS INTEGER) AS "
                              "line FROM SettingWork WHERE uuid LIKE 'cat-work-%' ORDER BY uuid)"))
        .toString();
}

bool endedComplete(DeviceRig& d)
{
    // Looks at the last state alone. everComplete() is the stricter question for failed runs: it
    // searches all states from a given place, so it also finds a run that first claimed success
    // and then reported an error.
    return !d.states.isEmpty() && std::get_if<SyncCompleteState>(&d.states.last()) != nullptr;
}

bool everComplete(DeviceRig& d, qsizetype from)
{
    for (qsizetype i = from; i < d.states.size(); ++i)
        if (std::get_if<SyncCompleteState>(&d.states[i]))
            return true;
    return false;
}

} // namespace

// Everything one device sends reaches the other through the server's pages, at the
// server's own page size, and a page that does not come fails the run.
TEST(TwoDevices, EveryRecordReachesTheOtherDeviceThroughTheServersPages)
{
    const QString pages = QStringLiteral("GET sync/projects/get");
    struct Scenario {
        const char* name;
        std::function<void(Pair&)> run;
    };
    const Scenario scenarios[] = {
        {"60 projects over three pages reach a new device, in at most four page requests",
            [&](Pair& p) {
                // The page size is left as the server sets it. Sixty projects fill three pages of
                // 20, the size that the 503 scenario below also shows when its first page leaves
                // 20 projects stored.
                createProjects(p.a, 60, 1);
                ASSERT_TRUE(p.a.fullSync());
                const qsizetype before = p.server.requests.size();
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_TRUE(endedComplete(p.b));
                expectAllProjects(p, 60);
                // Three pages; the run's second download acknowledges the third and finds
                // nothing more.
                const QStringList asked = p.b.requestsFrom(before);
                EXPECT_LE(asked.count(pages), 4) << asked.join(QLatin1Char('\n')).toStdString();
                // A run with nothing new may still ask, once for each of its two downloads. More
                // requests would mean that pages already received are being fetched again.
                const qsizetype again = p.server.requests.size();
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_LE(p.b.requestsFrom(again).count(pages), 2);
                expectAllProjects(p, 60);
            }},
        {"25 catalogue works and then three price changes reach the other device",
            [](Pair& p) {
                // Twenty-five works are more than one page, so the second page has to come as
                // well. They are inserted as edited at version 1 and with the same price, against
                // which the three later changes stand out.
                for (int i = 1; i <= 25; ++i)
                    p.a.exec(QStringLiteral("INSERT INTO SettingWork(uuid, title, type, isGroup, isTop, version, "
                                            "isEdited, price) VALUES(?, ?, 0, 0, 0, 1, 1, 100)"),
                        {catalogueWork(i), QStringLiteral("Работа %1").arg(i)});
                p.a.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.a.fullSync()); // run 3 uploads the edited works
                p.b.bloc->setSyncCounter(2);
                ASSERT_TRUE(p.b.fullSync()); // run 3 downloads the works
                const QString first = catalogueWorks(p.a);
                EXPECT_EQ(first.split(QLatin1Char(';')).size(), 25) << first.toStdString();
                EXPECT_EQ(catalogueWorks(p.b).toStdString(), first.toStdString());
                // The changes lie near the start, in the middle and near the end of the list, and
                // give the prices 102, 113 and 124. Comparing the whole list also shows that the
                // other 22 works kept their 100.
                for (int i : {2, 13, 24})
                    p.a.exec(QStringLiteral("UPDATE SettingWork SET price = ?, isEdited = 1, version = version + 1 "
                                            "WHERE uuid = ?"),
                        {100 + i, catalogueWork(i)});
                p.a.bloc->setSyncCounter(5);
                ASSERT_TRUE(p.a.fullSync()); // run 6
                p.b.bloc->setSyncCounter(5);
                ASSERT_TRUE(p.b.fullSync()); // run 6
                const QString changed = catalogueWorks(p.a);
                EXPECT_TRUE(changed.contains(QStringLiteral("cat-work-13:113"))) << changed.toStdString();
                EXPECT_EQ(catalogueWorks(p.b).toStdString(), changed.toStdString());
                EXPECT_TRUE(endedComplete(p.b));
            }},
        {"a section and a stage made on B reach A, whose own uploads keep them on the server",
            [](Pair& p) {
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_TRUE(p.b.fullSync());
                // Sections and stages have their turn on other runs than the works: the counter is
                // set to 4 for run 5, and later to 9 for run 10.
                p.a.bloc->setSyncCounter(4);
                ASSERT_TRUE(p.a.fullSync()); // run 5: A's first stages upload
                p.b.exec(
                    QStringLiteral("INSERT INTO SettingApplicability(uuid, title, sort) VALUES('sec-b', 'Фасад', 99)"));
                p.b.exec(QStringLiteral("INSERT INTO Steps(uuid, title, sort) VALUES('step-b', 'Черновой этап', 99)"));
                p.b.bloc->setSyncCounter(4);
                ASSERT_TRUE(p.b.fullSync()); // run 5: both go up
                EXPECT_FALSE(p.serverRecord(QStringLiteral("applicabilities"), QStringLiteral("sec-b")).is_discarded());
                EXPECT_FALSE(p.serverRecord(QStringLiteral("steps"), QStringLiteral("step-b")).is_discarded());
                // A sends its own sections and stages in this run before it has heard of B's. The
                // server has to merge what A sends into its list. If it replaced the list, B's
                // section and stage would be lost, which the checks on the server after this run
                // would show.
                p.a.bloc->setSyncCounter(9);
                ASSERT_TRUE(p.a.fullSync()); // run 10: A sends its sections and stages, then downloads
                const QString section = QStringLiteral("SELECT title FROM SettingApplicability WHERE uuid = 'sec-b'");
                const QString stage = QStringLiteral("SELECT title FROM Steps WHERE uuid = 'step-b'");
                EXPECT_EQ(p.a.value(section).toString(), QStringLiteral("Фасад"));
                EXPECT_EQ(p.a.value(stage).toString(), QStringLiteral("Черновой этап"));
                EXPECT_FALSE(p.serverRecord(QStringLiteral("applicabilities"), QStringLiteral("sec-b")).is_discarded());
                EXPECT_FALSE(p.serverRecord(QStringLiteral("steps"), QStringLiteral("step-b")).is_discarded());
                // B runs again to make sure that nothing tells it to remove its own section and
                // stage after A's upload.
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_EQ(p.b.value(section).toString(), QStringLiteral("Фасад"));
                EXPECT_EQ(p.b.value(stage).toString(), QStringLiteral("Черновой этап"));
            }},
        {"a 503 on the second page fails the run; the next run brings the rest",
            [&](Pair& p) {
                createProjects(p.a, 30, 1);
                ASSERT_TRUE(p.a.fullSync());
                const QString path = QStringLiteral("sync/projects/get");
                FakeServer::Fault unavailable {FakeServer::Fault::Kind::Status, 503};
                // Counted from the calls made so far, so the fault meets B's second page and not
                // one of A's requests. The 30 projects make a page of 20 and one of 10.
                unavailable.onCall = p.server.callCounts[path] + 2;
                p.server.faults[path] = unavailable;
                // Remembers where this run's states begin, so that everComplete() judges only the
                // failing run.
                const qsizetype from = p.b.states.size();
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_FALSE(everComplete(p.b, from));
                const SyncErrorState* error = lastError(p.b);
                ASSERT_NE(error, nullptr);
                // The failed page is reported as a failure of the whole run and as one that may be
                // tried again. A run that passed over the page and reported success would leave
                // ten projects missing without a word.
                EXPECT_EQ(error->syncType, SyncType::all);
                EXPECT_TRUE(error->isRetryable);
                // The first page stays stored.
                EXPECT_EQ(pagedProjects(p.b).split(QLatin1Char(';'), Qt::SkipEmptyParts).size(), 20);
                p.server.faults.clear();
                ASSERT_TRUE(p.b.fullSync());
                EXPECT_TRUE(endedComplete(p.b));
                expectAllProjects(p, 30);
            }},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Pair pair;
        s.run(pair);
    }
}

namespace {

const QString kConflictSection = QStringLiteral("b48ceecb-8e2c-41d5-addc-c998aab56601");

// A catalogue material changed as its form saves it.
void editMaterial(DeviceRig& d, const QString& uuid, double price)
{
    d.enter();
    std::optional<SettingMaterialEntity> material = await(SettingMaterialRepository(*d.provider).getByUUID(uuid));
    ASSERT_TRUE(material);
    // The price is set on the entity before the editor gets it, and one event saves it. Here the
    // state after the save can be read directly, as it is still the saved one when the editor is
    // idle; editWork() has to watch for it.
    material->price = price;
    auto editor = makeStateHolder<SettingMaterialEditBloc>(*d.provider);
    editor->add(SettingMaterialEditSaveEvent {*material});
    ASSERT_TRUE(TestAwait::idle(editor));
    ASSERT_TRUE(std::holds_alternative<SettingMaterialEditSavedState>(editor->state()));
}

// A catalogue material as the devices and the server hold it: title, price, version.
QString materialFacts(DeviceRig& d, const QString& uuid)
{
    const SqlRows rows = TestDatabase::query(
        *d.provider, QStringLiteral("SELECT title, price, version FROM SettingMaterial WHERE uuid = ?"), {uuid});
    if (rows.empty())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 v%3")
        .arg(rows.front().value(QStringLiteral("title")).toString())
        .arg(rows.front().value(QStringLiteral("price")).toDouble())
        .arg(rows.front().value(QStringLiteral("version")).toLongLong());
}

QString serverMaterialFacts(Pair& p, const QString& uuid)
{
    const OutsideJson::Json record = p.serverRecord(QStringLiteral("materials"), uuid);
    if (record.is_discarded())
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 v%3")
        .arg(QString::fromStdString(record.value("title", std::string())))
        .arg(record.value("price", 0.0))
        .arg(record.value("version", qint64(0)));
}

// One catalogue kind as the conflict rows drive it: its table, its server kind, how a
// device's form saves a price, and how its facts read.
struct CatalogueKind {
    const char* name;
    // The table's name does more than fill in statements: the helpers below compare it with
    // "SettingWork" to choose the events, paths and states that differ between works and
    // materials.
    QString table;
    QString serverKind;
    // create() puts in a marked record at version 1 with the title "Шпаклёвка" and the price 100.
    // save() changes the price through the form and raises the version by one. The conflict rows
    // depend on both, as they compute their expected text from these values.
    std::function<void(DeviceRig&, const QString&)> create;
    std::function<void(DeviceRig&, const QString&, double)> save;
    std::function<QString(DeviceRig&, const QString&)> facts;
    std::function<QString(Pair&, const QString&)> serverFacts;
};

// Works and materials use the same uuid here. They are in different tables and of different kinds
// on the server, so the two do not meet.
const QString kCatalogueRecord = QStringLiteral("cat-conflict");

CatalogueKind worksKind()
{
    return {"work", QStringLiteral("SettingWork"), QStringLiteral("works"),
        [](DeviceRig& d, const QString& uuid) {
            // Inserted as edited, so the next catalogue run of the device sends it. Title, price
            // and version are the same as for the material, which lets both kinds share their
            // expected strings.
            d.exec(QStringLiteral("INSERT INTO SettingWork(uuid, title, type, applicability, applicability_uuid, "
                                  "isGroup, isTop, price, version, isEdited) VALUES(?, 'Шпаклёвка', 0, 1, ?, 0, 0, "
                                  "100, 1, 1)"),
                {uuid, kConflictSection});
        },
        [](DeviceRig& d, const QString& uuid, double price) {
            editWork(d, uuid, [price](SettingWorkEntity& work) { work.price = price; });
        },
        workFacts, serverWorkFacts};
}

CatalogueKind materialsKind()
{
    return {"material", QStringLiteral("SettingMaterial"), QStringLiteral("materials"),
        [](DeviceRig& d, const QString& uuid) {
            d.exec(QStringLiteral("INSERT INTO SettingMaterial(uuid, title, unit, measurement, price, version, "
                                  "isEdited) VALUES(?, 'Шпаклёвка', 'кг', 0, 100, 1, 1)"),
                {uuid});
        },
        [](DeviceRig& d, const QString& uuid, double price) { editMaterial(d, uuid, price); }, materialFacts,
        serverMaterialFacts};
}

// A full sync of the catalogue (the works and materials steps run every third time).
[[nodiscard]] bool catalogueSync(DeviceRig& d)
{
    // Moves the counter to just before the next multiple of three: from 0 to 2, from 3 or 4 to 5,
    // from 5 to 8. The run that follows is then number 3, 6 or 9 and includes the catalogue. It
    // goes forward from any value, so callers need not know how many runs the device has had.
    d.bloc->setSyncCounter((d.bloc->syncCounter() / 3 + 1) * 3 - 1);
    return d.fullSync();
}

// The titles of the copies a run told of, for the kind.
QList<QStringList> catalogueCopiesTold(const DeviceRig& d, const CatalogueKind& kind)
{
    QList<QStringList> told;
    for (const SyncState& state : d.states) {
        // Works tell of their copies in the state that completes the step, materials in the state
        // of a downloaded page. Both are brought into the same form here, one list for each
        // telling, so the callers can check "told once" for either kind.
        if (kind.table == QLatin1String("SettingWork")) {
            if (const auto* done = std::get_if<SyncSettingWorkCompleteState>(&state);
                done && !done->keptCopies.isEmpty())
                told << done->keptCopies;
        } else if (const auto* page = std::get_if<SyncSettingMaterialState>(&state);
                   page && !page->keptCopies.isEmpty()) {
            told << page->keptCopies;
        }
    }
    return told;
}

void expectSameCatalogueRecord(Pair& p, const CatalogueKind& kind, const QString& uuid, const QString& expected)
{
    SCOPED_TRACE(uuid.toStdString());
    EXPECT_EQ(kind.facts(p.a, uuid), expected);
    EXPECT_EQ(kind.facts(p.b, uuid), expected);
    EXPECT_EQ(kind.serverFacts(p, uuid), expected);
}

// Both devices price the record of version 1 while apart: `first` sends its saves
// first (a work's form asking for its upload after each), the other (`second`) saves
// offline and comes back after. Every device and the server end with
// the first's price on the record and the second's in a copy, told once on the second.
void pricedOnBothDevices(Pair& p, const CatalogueKind& kind, bool aFirst, int aSaves, int bSaves)
{
    kind.create(p.a, kCatalogueRecord);
    ASSERT_TRUE(catalogueSync(p.a));
    ASSERT_TRUE(catalogueSync(p.b));
    expectSameCatalogueRecord(p, kind, kCatalogueRecord, QStringLiteral("Шпаклёвка 100 v1"));

    // The roles are chosen once, and what follows speaks of the first and the second device. The
    // prices stay with the device, 150 for A and 202 for B, so the expected text depends on who
    // was first.
    DeviceRig& first = aFirst ? p.a : p.b;
    DeviceRig& second = aFirst ? p.b : p.a;
    const int firstSaves = aFirst ? aSaves : bSaves;
    const int secondSaves = aFirst ? bSaves : aSaves;
    const double firstPrice = aFirst ? 150 : 202;
    const double secondPrice = aFirst ? 202 : 150;
    // The second saves offline; the first saves and sends.
    second.probe.fails = true;
    // Counts down so that the last save is the full price: two saves to 202 store 201 and then
    // 202. The steps differ in value, so an earlier one left somewhere would be seen.
    for (int i = secondSaves; i >= 1; --i)
        kind.save(second, kCatalogueRecord, secondPrice - (i - 1));
    ASSERT_TRUE(catalogueSync(second)); // offline: nothing moves
    // The works form asks for the work's upload after each save.
    for (int i = firstSaves; i >= 1; --i) {
        kind.save(first, kCatalogueRecord, firstPrice - (i - 1));
        // The work's own upload after each save means that the server sees the steps one by one.
        // The materials have no such call here and go up with the catalogue run, all saves at
        // once.
        if (kind.table == QLatin1String("SettingWork")) {
            ASSERT_TRUE(first.run(SyncSettingWorkEvent {kCatalogueRecord}));
        }
    }
    ASSERT_TRUE(catalogueSync(first));
    // The second run has nothing to send and must leave the record alone. If it raised the version
    // or sent the record again, the version expected below would be wrong.
    ASSERT_TRUE(catalogueSync(first)); // and once more, as the works step did every minute

    second.probe.fails = false;
    second.states.clear();
    // In half of the cases the second device has saved more often and has the higher version, 3
    // against the server's 2. It must still take the server's record and put its own price into a
    // copy.
    ASSERT_TRUE(catalogueSync(second));
    ASSERT_TRUE(catalogueSync(first));

    // The version is 1 plus the first device's saves, for example v3 after two. The second
    // device's saves leave no trace on the record itself.
    expectSameCatalogueRecord(
        p, kind, kCatalogueRecord, QStringLiteral("Шпаклёвка %1 v%2").arg(firstPrice).arg(1 + firstSaves));
    const QString title = interfaceTexts()->sync_local_copy_title(
        QStringLiteral("Шпаклёвка"), syncDeviceName(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    const QString copy = QStringLiteral("SELECT uuid FROM %1 WHERE title = ?").arg(kind.table);
    const QString uuid = second.value(copy, {title}).toString();
    ASSERT_FALSE(uuid.isEmpty());
    // The first device has to find the copy under the uuid that the second gave it. The title
    // alone would not prove that it is the same record.
    EXPECT_EQ(first.value(copy, {title}).toString(), uuid);
    expectSameCatalogueRecord(p, kind, uuid, QStringLiteral("%1 %2 v1").arg(title).arg(secondPrice));
    EXPECT_EQ(catalogueCopiesTold(second, kind), QList<QStringList> {QStringList {title}});
    // No marked row may remain in the table on either device. A mark left over would send the
    // record again at each later catalogue run and could start the conflict anew.
    const QString edited = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE isEdited > 0").arg(kind.table);
    EXPECT_EQ(p.a.value(edited), 0);
    EXPECT_EQ(p.b.value(edited), 0);
}

// B saves the record once (202) and A `aSaves` times (ending at 150); A's upload is
// held on its way (A is told the server is busy) and lands after B's download, just
// before B's upload. B's upload is refused, whether A's version is newer or equal: B
// takes A's copy and keeps its own price as a copy, told once; every device and the
// server end with both prices.
void uploadLosesTheRace(Pair& p, const CatalogueKind& kind, int aSaves)
{
    kind.create(p.a, kCatalogueRecord);
    ASSERT_TRUE(catalogueSync(p.a));
    ASSERT_TRUE(catalogueSync(p.b));
    kind.save(p.b, kCatalogueRecord, 202);
    // With two saves A stores 149 and 150 and reaches version 3 against B's 2. With one save both
    // stand at 2, which tests that an equal version with other contents is refused as well.
    for (int i = aSaves; i >= 1; --i)
        kind.save(p.a, kCatalogueRecord, 150 - (i - 1));
    const QString path
        = kind.table == QLatin1String("SettingWork") ? QStringLiteral("sync/work") : QStringLiteral("sync/material");
    // Shared between the two handlers and the scenario: the first handler puts A's request in, the
    // second takes it out, and the check between them makes sure that there is one.
    auto held = std::make_shared<std::optional<FakeServer::Request>>();
    p.server.scripted[path] = [held](const FakeServer::Request& call) {
        *held = call;
        // A is told that the server is busy, so to A the upload has failed, although the request
        // will still arrive. A retry would replace the held request with its latest form.
        return FakeServer::Reply {503, R"({"message":"busy"})"};
    };
    ASSERT_TRUE(catalogueSync(p.a));
    ASSERT_TRUE(held->has_value());
    // B's download has found nothing new when B sends its own price. Only then is A's held request
    // carried out, just before B's. std::exchange empties the holder in the same step, so A's
    // request is carried out once, however many calls follow.
    p.server.scripted[path] = [held, &p](const FakeServer::Request& call) {
        if (*held)
            p.server.routes->handle(*std::exchange(*held, std::nullopt));
        const ServerAnswer answer = p.server.routes->handle(call);
        return FakeServer::Reply {answer.status, answer.body, answer.contentType};
    };
    p.b.states.clear();
    ASSERT_TRUE(catalogueSync(p.b));
    const QString record = QStringLiteral("Шпаклёвка 150 v%1").arg(1 + aSaves);
    // All this has to happen within B's single run: the refusal, the server's record taken over
    // and B's own price put aside.
    EXPECT_EQ(kind.facts(p.b, kCatalogueRecord), record);
    const QString title = interfaceTexts()->sync_local_copy_title(
        QStringLiteral("Шпаклёвка"), syncDeviceName(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(catalogueCopiesTold(p.b, kind), QList<QStringList> {QStringList {title}});
    // The server answers by itself again. A goes first: its last news was the 503, so it still has
    // to learn that its own price is already stored, and that must not be treated as a conflict.
    p.server.scripted.clear();
    ASSERT_TRUE(catalogueSync(p.a));
    ASSERT_TRUE(catalogueSync(p.b));
    ASSERT_TRUE(catalogueSync(p.a));
    const QString copy = QStringLiteral("SELECT uuid FROM %1 WHERE title = ?").arg(kind.table);
    const QString uuid = p.b.value(copy, {title}).toString();
    ASSERT_FALSE(uuid.isEmpty());
    expectSameCatalogueRecord(p, kind, kCatalogueRecord, record);
    expectSameCatalogueRecord(p, kind, uuid, title + QStringLiteral(" 202 v1"));
    // Checked again after the extra runs. B's states were not cleared in between, so this also
    // covers them and shows that sending the copy does not tell of it a second time.
    EXPECT_EQ(catalogueCopiesTold(p.b, kind), QList<QStringList> {QStringList {title}});
    const QString edited = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE isEdited > 0").arg(kind.table);
    EXPECT_EQ(p.a.value(edited), 0);
    EXPECT_EQ(p.b.value(edited), 0);
}

} // namespace

// A catalogue work or material priced on two devices apart keeps both prices on every
// device and on the server, whoever sends first and whoever saved more often.
TEST(TwoDevices, CataloguePricesNeitherDeviceLoses)
{
    struct Scenario {
        std::string name;
        std::function<void(Pair&)> run;
    };
    std::vector<Scenario> scenarios;
    // Two kinds, two orders and two pairs of saves give eight rows. The values are captured by
    // copy, because the rows run only after these loops have ended.
    for (const CatalogueKind& kind : {worksKind(), materialsKind()})
        for (const bool aFirst : {true, false})
            for (const auto& [aSaves, bSaves] : {std::pair {1, 2}, std::pair {2, 1}})
                scenarios.push_back({std::string(kind.name) + (aFirst ? ": A first" : ": B first")
                        + QStringLiteral(", A saves %1, B saves %2").arg(aSaves).arg(bSaves).toStdString(),
                    [kind, aFirst, aSaves, bSaves](Pair& p) { pricedOnBothDevices(p, kind, aFirst, aSaves, bSaves); }});
    scenarios.push_back({"the materials screen's download keeps B's unsent price as a copy", [](Pair& p) {
                             const CatalogueKind kind = materialsKind();
                             kind.create(p.a, kCatalogueRecord);
                             ASSERT_TRUE(catalogueSync(p.a));
                             ASSERT_TRUE(catalogueSync(p.b));
                             // B saves twice and reaches version 3, while A's one save gives 2.
                             // The event below only downloads, so the page brings a record with a
                             // lower version than B's, and B still takes it and keeps its own 202
                             // as a copy.
                             editMaterial(p.b, kCatalogueRecord, 201);
                             editMaterial(p.b, kCatalogueRecord, 202);
                             editMaterial(p.a, kCatalogueRecord, 150);
                             ASSERT_TRUE(catalogueSync(p.a));
                             p.b.states.clear();
                             // The event is the materials screen's own download and not a full
                             // sync. The copy has to be made here too, and it waits on B until the
                             // catalogue run below sends it.
                             ASSERT_TRUE(p.b.run(SyncGetSettingMaterialsEvent {}));
                             EXPECT_EQ(materialFacts(p.b, kCatalogueRecord), QStringLiteral("Шпаклёвка 150 v2"));
                             const QString title = interfaceTexts()->sync_local_copy_title(QStringLiteral("Шпаклёвка"),
                                 syncDeviceName(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
                             EXPECT_EQ(catalogueCopiesTold(p.b, kind), QList<QStringList> {QStringList {title}});
                             ASSERT_TRUE(catalogueSync(p.b));
                             ASSERT_TRUE(catalogueSync(p.a));
                             const QString copy = QStringLiteral("SELECT uuid FROM SettingMaterial WHERE title = ?");
                             const QString uuid = p.b.value(copy, {title}).toString();
                             ASSERT_FALSE(uuid.isEmpty());
                             expectSameCatalogueRecord(p, kind, kCatalogueRecord, QStringLiteral("Шпаклёвка 150 v2"));
                             expectSameCatalogueRecord(p, kind, uuid, title + QStringLiteral(" 202 v1"));
                         }});
    scenarios.push_back(
        {"a works page's norm does not overwrite B's unsent material price, which then reaches A", [](Pair& p) {
             const CatalogueKind works = worksKind();
             const CatalogueKind materials = materialsKind();
             materials.create(p.a, kCatalogueRecord);
             works.create(p.a, QStringLiteral("work-norm"));
             // The norm ties the work to the material that B is going to price. When the work goes
             // up its norm takes the material along, so the material can reach B by a second way.
             p.a.exec(QStringLiteral("INSERT INTO SettingWorkMaterial(settingWork, settingMaterial, consumption, "
                                     "unit, uuid) VALUES((SELECT id FROM SettingWork WHERE uuid = 'work-norm'), "
                                     "(SELECT id FROM SettingMaterial WHERE uuid = ?), 1.5, 0, 'norm-1')"),
                 {kCatalogueRecord});
             ASSERT_TRUE(catalogueSync(p.a));
             ASSERT_TRUE(catalogueSync(p.b));
             editMaterial(p.b, kCatalogueRecord, 202);
             // A's work goes up with its norm, which carries the material as A holds it.
             editWork(p.a, QStringLiteral("work-norm"), [](SettingWorkEntity& work) { work.price = 180.0; });
             ASSERT_TRUE(catalogueSync(p.a));
             // B meets A's work with the older material inside, 100 at version 1, while its own
             // 202 at version 2 is not sent yet. B has to keep its row and then send it. This is
             // no conflict, since A did not edit the material.
             ASSERT_TRUE(catalogueSync(p.b));
             ASSERT_TRUE(catalogueSync(p.a));
             expectSameCatalogueRecord(p, materials, kCatalogueRecord, QStringLiteral("Шпаклёвка 202 v2"));
             expectSameCatalogueRecord(p, works, QStringLiteral("work-norm"), QStringLiteral("Шпаклёвка 180 v2"));
             // Equal counts show that the norm did not create a second material on B and that no
             // copy was made of the price that was never in dispute.
             EXPECT_EQ(p.b.value(QStringLiteral("SELECT COUNT(*) FROM SettingMaterial")),
                 p.a.value(QStringLiteral("SELECT COUNT(*) FROM SettingMaterial")));
         }});
    // The two values are the number of A's saves: two make A's version newer than B's, one makes
    // it equal. With both kinds this adds four rows.
    for (const CatalogueKind& kind : {worksKind(), materialsKind()})
        for (const int aSaves : {2, 1})
            scenarios.push_back({std::string(kind.name)
                    + (aSaves > 1 ? ": B's upload that loses the race to A's newer version"
                                  : ": B's upload that loses the race to A's equal version")
                    + " takes A's copy and keeps B's price as a copy",
                [kind, aSaves](Pair& p) { uploadLosesTheRace(p, kind, aSaves); }});
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Pair pair;
        s.run(pair);
    }
}

// A catalogue page that does not come fails the run, and the next run brings the rest.
TEST(TwoDevices, AFailedCataloguePageFailsTheRun)
{
    struct Scenario {
        const char* name;
        QString path;
        QString table;
        QString insert;
    };
    const Scenario scenarios[] = {
        {"works", QStringLiteral("sync/works/get"), QStringLiteral("SettingWork"),
            QStringLiteral("INSERT INTO SettingWork(uuid, title, type, isGroup, isTop, version, isEdited, price) "
                           "VALUES(?, ?, 0, 0, 0, 1, 1, 100)")},
        {"materials", QStringLiteral("sync/materials/get"), QStringLiteral("SettingMaterial"),
            QStringLiteral("INSERT INTO SettingMaterial(uuid, title, unit, measurement, price, version, isEdited) "
                           "VALUES(?, ?, 'кг', 0, 100, 1, 1)")},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Pair p;
        // Works and materials get the same "cat-work-" uuids, so the one LIKE pattern below counts
        // either table without the default rows.
        for (int i = 1; i <= 25; ++i)
            p.a.exec(s.insert, {catalogueWork(i), QStringLiteral("Запись %1").arg(i)});
        ASSERT_TRUE(catalogueSync(p.a));
        // The percent sign before the closing quote is not followed by a digit, so arg() leaves it
        // alone and replaces only the table's name.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uuid LIKE 'cat-work-%'").arg(s.table);
        ASSERT_EQ(p.a.value(count), 25);
        FakeServer::Fault unavailable {FakeServer::Fault::Kind::Status, 503};
        // The fault is counted from the calls made up to now, so A's earlier catalogue run does
        // not use it up. The 25 records make a page of 20 and one of 5, and it is the five that
        // fail to come.
        unavailable.onCall = p.server.callCounts[s.path] + 2;
        p.server.faults[s.path] = unavailable;
        const qsizetype from = p.b.states.size();
        ASSERT_TRUE(catalogueSync(p.b));
        // The failed page belongs to the catalogue step, yet the whole run has to end in an error.
        // A success message in between would be wrong as well, so all states of the run are
        // searched.
        EXPECT_FALSE(everComplete(p.b, from));
        const SyncErrorState* error = lastError(p.b);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->syncType, SyncType::all);
        EXPECT_EQ(p.b.value(count), 20); // the first page stays stored
        p.server.faults.clear();
        ASSERT_TRUE(catalogueSync(p.b));
        EXPECT_TRUE(endedComplete(p.b));
        EXPECT_EQ(p.b.value(count), 25);
    }
}

// A catalogue work or material deleted on A that B edited meanwhile is removed from
// B, its edit kept as a copy on every device and told once on B, whichever page brings
// the delete (the catalogue step's or the projects page); one B did not edit just goes.
TEST(TwoDevices, CatalogueDeletesKeepEditsMadeElsewhere)
{
    // Two kinds, two ways for the delete to arrive and B edited or not give eight cases. Each has
    // its own Pair, so a record or copy of one cannot be found by another.
    for (const CatalogueKind& kind : {worksKind(), materialsKind()}) {
        for (const bool catalogueStep : {true, false}) {
            for (const bool edited : {true, false}) {
                SCOPED_TRACE(std::string(kind.name) + (catalogueStep ? ", catalogue step" : ", projects page")
                    + (edited ? ", edited on B" : ", not edited on B"));
                Pair p;
                kind.create(p.a, kCatalogueRecord);
                ASSERT_TRUE(catalogueSync(p.a));
                ASSERT_TRUE(catalogueSync(p.b));
                expectSameCatalogueRecord(p, kind, kCatalogueRecord, QStringLiteral("Шпаклёвка 100 v1"));
                p.b.probe.fails = true;
                // The edit is made after the probe was set to fail, so the server does not hear of
                // it before the delete. In the other case B stays at the version that A deleted.
                if (edited)
                    kind.save(p.b, kCatalogueRecord, 202);
                ASSERT_TRUE(p.b.fullSync()); // offline: nothing moves

                p.a.exec(QStringLiteral("DELETE FROM %1 WHERE uuid = ?").arg(kind.table), {kCatalogueRecord});
                // Each kind has its own delete event. The ordinary full sync after it is enough to
                // bring the delete to the server, which the check below requires before B comes
                // back.
                if (kind.table == QLatin1String("SettingWork")) {
                    ASSERT_TRUE(p.a.run(SyncSettingWorkDeleteEvent {kCatalogueRecord}));
                } else {
                    ASSERT_TRUE(p.a.run(SyncSettingMaterialDeleteEvent {kCatalogueRecord}));
                }
                ASSERT_TRUE(p.a.fullSync());
                ASSERT_EQ(kind.serverFacts(p, kCatalogueRecord), QStringLiteral("none"));

                p.b.probe.fails = false;
                p.b.states.clear();
                // A run without the catalogue step meets the notice on the projects page.
                if (catalogueStep) {
                    ASSERT_TRUE(catalogueSync(p.b));
                } else {
                    // Rounds the counter down to a multiple of three, so the next run is one past
                    // it: 4 becomes 3 and the run is number 4. That is no catalogue run, and the
                    // projects page is left as the only way for the delete to reach B.
                    p.b.bloc->setSyncCounter((p.b.bloc->syncCounter() / 3) * 3);
                    ASSERT_TRUE(p.b.fullSync());
                }
                // In the second case this is B's first catalogue run since it came back. It may
                // not bring the deleted record back or make another copy of the edit.
                ASSERT_TRUE(catalogueSync(p.b)); // the copy goes up
                ASSERT_TRUE(catalogueSync(p.a));
                // The deleted record has to be gone everywhere, whether B had edited it or not.
                // facts() and serverFacts() both say "none" for that.
                expectSameCatalogueRecord(p, kind, kCatalogueRecord, QStringLiteral("none"));
                const QString title = interfaceTexts()->sync_local_copy_title(QStringLiteral("Шпаклёвка"),
                    syncDeviceName(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
                const QString copy = QStringLiteral("SELECT uuid FROM %1 WHERE title = ?").arg(kind.table);
                const QString uuid = p.b.value(copy, {title}).toString();
                if (!edited) {
                    // Without an edit nothing is worth keeping, so no copy may exist and B must
                    // not tell of one. The remaining checks concern the copy, hence the
                    // `continue`.
                    EXPECT_TRUE(uuid.isEmpty());
                    EXPECT_EQ(catalogueCopiesTold(p.b, kind), QList<QStringList> {});
                    continue;
                }
                ASSERT_FALSE(uuid.isEmpty());
                // The copy has B's price and starts at version 1, on both devices and on the
                // server, although its original no longer exists anywhere.
                expectSameCatalogueRecord(p, kind, uuid, title + QStringLiteral(" 202 v1"));
                EXPECT_EQ(catalogueCopiesTold(p.b, kind), QList<QStringList> {QStringList {title}});
                // The copy was marked until it went up. With no mark left on either device the
                // matter is closed, and later runs have nothing to send for it.
                const QString marked = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE isEdited > 0").arg(kind.table);
                EXPECT_EQ(p.a.value(marked), 0);
                EXPECT_EQ(p.b.value(marked), 0);
            }
        }
    }
}
