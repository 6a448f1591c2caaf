// The project sync against the fake application server: the conflict rules of the
// download, incomes and expenses by their update time, the marks an upload clears,
// a merge failing halfway, remote delete notices, the delete step and the pictures.
#include "sync_device_rig.h"

#include "bloc/sync/bloc/project_sync.h"
#include "bloc/sync/bloc/sync_operations_impl.h"
#include "bloc/sync/utils/sync_utils.h"
#include "bloc/sync/utils/transaction_manager.h"
#include "data/dao/estimate_documents_dao.h"
#include "data/internet_storage_impl/helpers_sync/sync_picture.h"
#include "data/internet_storage_impl/helpers_sync/sync_projects.h"
#include "data/internet_storage_impl/repositories_sync/sync_projects_api_impl.h"
#include "data/repository/account_repository.h"
#include "data/repository/delete_repository.h"
#include "data/repository/project_repository.h"
#include "data/repository/report_repository.h"
#include "domain/internet_storage/repositories_sync/sync_push_channel.h"
#include "ground/photo_file.h"
#include "interface_language_scope.h"
#include "seam_fakes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using TestAwait::await;

namespace {

// Both uuids are lower case and differ only in their last digit. The tests rely on this: queries
// compare lower(uuid) with them directly, and uuid.right(1) tells the two projects apart as 1 and
// 2.
const QString kUuid = QStringLiteral("0b3c4c1e-6f1a-4f7e-9a43-2a8f5d1c0a01");
const QString kOther = QStringLiteral("0b3c4c1e-6f1a-4f7e-9a43-2a8f5d1c0a02");

// This device's sync over a fresh database, and a second device of the same account
// that writes the server's copies.
struct ProjectRig {
    // The order of these members matters, because they are initialised as declared: the account is
    // added on the server, the device needs both the server and the token, and the references
    // below bind to members of the device. A reference moved above the device would bind to an
    // object not yet built.
    FakeServer server;
    QString token = server.addAccount(QStringLiteral("a@example.com"));
    DeviceRig device {server, token, QStringLiteral("here")};
    std::unique_ptr<DatabaseProvider>& provider = device.provider;
    std::shared_ptr<PreferenceStorage>& storage = device.storage;
    std::shared_ptr<SyncProjectsApiImpl>& api = device.projectsApi;
    // This client has device facts of its own but no token, which is passed with each call. It
    // shares the rig's account only because the tests hand it the rig's token.
    SyncProjectsApiImpl other {server.url(), [] { return deviceFacts(QStringLiteral("other")); }};
    TransactionManager& transactions = device.transactions;
    SyncUtils& utils = device.bloc->utils();
    std::shared_ptr<SyncOperationsImpl>& operations = device.operations;
    // Holds what announce() was handed, in order. Tests that run two downloads clear it in
    // between, so that what they find belongs to the second one.
    QList<SyncState> states;

    ProjectSync& sync() { return operations->projects(); }
    SyncEmit announce()
    {
        // The callback keeps a pointer to the rig, so the rig has to outlive the sync it is passed
        // to. The tests ensure that by awaiting the sync before the rig leaves scope.
        return [this](SyncState state) { states << state; };
    }

    // The server's copy, written by the other device.
    void serverHas(SyncProjectEntity project)
    {
        // One project goes up per request, so a test that needs a page of two calls this twice.
        // The await means the server holds the copy before the device starts its download.
        SyncProjectRequestEntity request;
        request.projects.push_back(std::move(project));
        await(other.syncProject(token, request));
    }
    qint64 localProject(const QString& uuid, const QString& title, qint64 version, qint64 isEdited)
    {
        // The sums, the square and the status are set to 0, so that a test's outcome rests on the
        // version and the edit mark alone.
        device.exec(
            QStringLiteral("INSERT INTO Project(uuid, title, version, isEdited, workSum, materialSum, projectSquare, "
                           "projectSum, status) VALUES(?, ?, ?, ?, 0, 0, 0, 0, 0)"),
            {uuid, title, version, isEdited});
        // The row id is read back by uuid because child rows such as Room refer to the project by
        // id, while incomes and expenses refer to it by uuid. The uuid must therefore be new to
        // the table.
        return device.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {uuid}).toLongLong();
    }
    QVariant value(const QString& sql, const QVariantList& args = {}) { return device.value(sql, args); }
};

SyncProjectEntity serverProject(const QString& uuid, const QString& title, qint64 version)
{
    SyncProjectEntity project;
    project.uuid = uuid;
    project.title = title;
    project.version = version;
    // An engaged but empty list says the project has no rooms, and a merge that takes this copy
    // removes the local ones. The other lists stay absent, which leaves their local rows alone; a
    // test that wants them emptied must emplace them itself.
    project.rooms.emplace();
    return project;
}

} // namespace

// Each row sets up a local project, optionally the version it was last level with, and a server
// copy, then runs one download. What decides for an edited project is whether the server's version
// equals the stored base, not which version is higher. With local 6, server 6 and base 5 the
// versions match, yet the server has moved on from 5, so its copy is taken and the edit goes into
// a new project.
TEST(ProjectSyncTest, ConflictRulesOfTheDownload)
{
    struct Row {
        qint64 isEdited, localVersion, serverVersion;
        std::optional<qint64> base; // the server's version the project was last level with
        const char* title;
        qint64 isEditedAfter;
        bool overwritten;
        bool keptAsCopy; // the local edit lives on in a new project
    };
    const Row rows[] {
        {0, 6, 5, std::nullopt, "server", 0, true, false}, // not edited: always overwritten
        // Edited, and the server's copy is still the one the project was level with:
        // the edit stays to go up, and the project still counts as merged.
        {1, 6, 5, 5, "local", 1, false, false},
        // The server's copy changed since, whatever the versions: the server's copy
        // wins and the edit lives on in a copy; the same when nothing is known.
        {1, 6, 5, 4, "server", 0, true, true},
        {1, 6, 5, std::nullopt, "server", 0, true, true},
        {1, 6, 6, 5, "server", 0, true, true},
        {1, 5, 7, std::nullopt, "server", 0, true, true},
    };
    for (const Row& row : rows) {
        // The trace reads as digits: 655 is local version 6, server version 5 and base 5. A
        // missing base shows as 0.
        SCOPED_TRACE(row.localVersion * 100 + row.serverVersion * 10 + row.base.value_or(0));
        // A rig for each row gives a fresh database, so the counts below see this row's project
        // and its copy and nothing else.
        ProjectRig rig;
        rig.localProject(kUuid, QStringLiteral("local"), row.localVersion, row.isEdited);
        // Without this row nothing is known of the version the project was level with, and an
        // edited project is then treated as in conflict.
        if (row.base)
            TestDatabase::exec(*rig.provider, QStringLiteral("INSERT INTO ProjectSyncBase(uuid, version) VALUES(?, ?)"),
                {kUuid, *row.base});
        // The server's copy carries the uuid in upper case while the local one is lower case. The
        // merge has to recognise them as one project; if it compared exactly, a second project
        // would appear and the count below would be off.
        rig.serverHas(serverProject(kUuid.toUpper(), QStringLiteral("server"), row.serverVersion));
        const ProjectSync::Received received = await(rig.sync().syncGetProjects(rig.announce()));
        // The project counts as merged in each row, even in the one where the local edit stays.
        // The overwritten list is what tells whether the server's copy was taken.
        EXPECT_EQ(received.merged.size(), 1);
        EXPECT_EQ(received.overwritten.size(), row.overwritten ? 1 : 0);
        EXPECT_EQ(received.keptCopies.size(), row.keptAsCopy ? 1 : 0);
        const QVariantList key {kUuid};
        // The comparison uses lower(uuid) because the test does not fix which spelling the merge
        // leaves in the table.
        EXPECT_EQ(rig.value(QStringLiteral("SELECT title FROM Project WHERE lower(uuid) = ?"), key).toString(),
            QString::fromLatin1(row.title));
        EXPECT_EQ(rig.value(QStringLiteral("SELECT isEdited FROM Project WHERE lower(uuid) = ?"), key).toLongLong(),
            row.isEditedAfter);
        // A kept copy is one project more: the server's under the old uuid and the edit under a
        // new one.
        EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Project")).toInt(), row.keptAsCopy ? 2 : 1);
        // The server's copy taken is the one the project is now level with.
        EXPECT_EQ(rig.value(QStringLiteral("SELECT group_concat(version) FROM ProjectSyncBase")).toLongLong(),
            row.overwritten ? row.serverVersion : row.base.value_or(0));
        if (row.keptAsCopy) {
            // The copy starts as a new project that still has to go up: version 1 and marked
            // edited, whatever version the local project had. The list of kept copies holds
            // titles, not uuids, and so is compared with the title.
            EXPECT_EQ(rig.value(QStringLiteral("SELECT title || ' ' || version || ' ' || isEdited FROM Project "
                                               "WHERE lower(uuid) <> ?"),
                             key)
                          .toString(),
                received.keptCopies.front() + QStringLiteral(" 1 1"));
        }
    }
}

// The copy that keeps a local edit holds the whole local project: its rooms with their
// rows and pictures of their own, its acts and invoices with the copied lines on them,
// its incomes and expenses pointing at the copies. A project whose merge fails keeps
// no copy.
TEST(ProjectSyncTest, AKeptCopyHoldsTheWholeLocalProject)
{
    ProjectRig rig;
    rig.device.enter();
    const QString folder = PhotoFile::documentsFolder();
    // Gives an empty array for a file that cannot be opened. Two missing files would therefore
    // compare as equal, which is why the picture is checked for content before it is compared.
    const auto file = [&folder](const QString& name) {
        QFile f(QDir(folder).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("kitchen.png"))));

    // Both projects get the same set of rows, so that the one whose merge succeeds and the one
    // whose merge fails differ only in what the server sends for them.
    for (const QString& uuid : {kUuid, kOther}) {
        // Edited at version 3, with no base stored. The server's copy of the first project is at
        // version 3 too, but equal versions do not help: without a base this is a conflict, and
        // the edit has to go into a copy.
        const qint64 id = rig.localProject(uuid, QStringLiteral("local ") + uuid.right(1), 3, 1);
        const QString room = uuid.left(35) + QStringLiteral("9");
        // The uuids of the act and the invoice contain the project's uuid. A copied document that
        // kept its old uuid, or one built from it, is then easy to detect further down.
        rig.device.exec(QStringLiteral("INSERT INTO Report(project, uuid, number, projectUUID, isExec, dateCreate, "
                                       "dateUpdate) VALUES(?, ?, 1, ?, 0, '2024-03-09', '2024-03-09')"),
            {id, QStringLiteral("act-") + uuid, uuid});
        rig.device.exec(QStringLiteral("INSERT INTO Account(project, uuid, number, projectUUID, dateCreate, "
                                       "dateUpdate) VALUES(?, ?, 1, ?, '2024-03-09', '2024-03-09')"),
            {id, QStringLiteral("invoice-") + uuid, uuid});
        rig.device.exec(
            QStringLiteral("INSERT INTO Room(project, projectUUID, uuid, title, photo) VALUES(?, ?, ?, 'Кухня', ?)"),
            {id, uuid, room, QStringLiteral("kitchen.png")});
        const qint64 roomId = rig.value(QStringLiteral("SELECT id FROM Room WHERE uuid = ?"), {room}).toLongLong();
        // The line is tied to its act twice, by row id in report and by uuid in reportUUID.
        // Copying has to move both, or the copied line would still point at the original act.
        rig.device.exec(
            QStringLiteral("INSERT INTO Work(room, uuid, title, count, price, roomUUID, projectUUID, report, "
                           "reportUUID) VALUES(?, ?, 'Покраска', 2, 100, ?, ?, (SELECT id FROM Report "
                           "WHERE uuid = ?), ?)"),
            {roomId, QStringLiteral("work-") + uuid, room, uuid, QStringLiteral("act-") + uuid,
                QStringLiteral("act-") + uuid});
        // The material is the invoice's counterpart to the work line above, tied by account and
        // accountUUID in the same double way.
        rig.device.exec(QStringLiteral("INSERT INTO Material(room, project, uuid, title, count, price, account, "
                                       "accountUUID) VALUES(?, ?, ?, 'Краска', 3, 500, (SELECT id FROM Account WHERE "
                                       "uuid = ?), ?)"),
            {roomId, id, QStringLiteral("material-") + uuid, QStringLiteral("invoice-") + uuid,
                QStringLiteral("invoice-") + uuid});
        // The income is stored with isEdited 0. The 1 expected on its copy can therefore only come
        // from the copying, which has to mark the row as new for the next upload.
        rig.device.exec(QStringLiteral("INSERT INTO Income(uuid, projectUUID, date, sourceType, groupType, sum, "
                                       "paidSum, paymentMethod, status, reportUUID, dateCreate, dateUpdate, isEdited) "
                                       "VALUES(?, ?, '2024-03-09', 1, 0, 5000, 0, 1, 0, ?, '2024-03-09', "
                                       "'2024-03-09', 0)"),
            {QStringLiteral("income-") + uuid, uuid, QStringLiteral("act-") + uuid});
        // The expense names a room instead of an act, which covers the other reference that has to
        // be moved to the copy. It is stored unedited as well.
        rig.device.exec(QStringLiteral("INSERT INTO Expense(uuid, projectUUID, date, category, groupType, sum, paid, "
                                       "paymentMethod, roomUUID, dateCreate, dateUpdate, isEdited) VALUES(?, ?, "
                                       "'2024-03-09', 0, 1, 700, 0, 1, ?, '2024-03-09', '2024-03-09', 0)"),
            {QStringLiteral("expense-") + uuid, uuid, room});
    }
    // The server's copies: the first without rooms or documents, the second unreadable.
    SyncProjectEntity plain = serverProject(kUuid, QStringLiteral("server"), 3);
    // Emplaced empty, these lists make the merge remove the local invoices and acts. Left absent,
    // they would leave the originals in place beside the copied ones.
    plain.accounts.emplace();
    plain.reports.emplace();
    rig.serverHas(plain);
    SyncProjectEntity bad = serverProject(kOther, QStringLiteral("bad"), 4);
    // A date that cannot be read makes the merge of this project fail. The project is edited and
    // has no base, so a copy of it is due as well, and that copy must not survive the failure.
    SyncIncomeEntity unreadable;
    unreadable.uuid = QStringLiteral("i1");
    unreadable.date = QStringLiteral("not a date");
    bad.incomes.emplace();
    bad.incomes->push_back(unreadable);
    rig.serverHas(bad);

    // The download itself returns normally although one project failed. The failure shows only in
    // the project's absence from the merged list.
    const ProjectSync::Received received = await(rig.sync().syncGetProjects(rig.announce()));
    EXPECT_EQ(received.merged, QStringList {kUuid});
    ASSERT_EQ(received.keptCopies.size(), 1);
    // The download announces other states too, so the project state is looked up by its type. The
    // check against end() has to come before the iterator is dereferenced.
    const auto told = std::find_if(rig.states.begin(), rig.states.end(),
        [](const SyncState& state) { return std::holds_alternative<SyncProjectState>(state); });
    ASSERT_NE(told, rig.states.end());
    EXPECT_EQ(std::get<SyncProjectState>(*told).keptCopies, received.keptCopies);
    EXPECT_EQ(std::get<SyncProjectState>(*told).changed, QStringList {kUuid});

    // The server's copy is the project; the failed one is as it was, with no copy.
    EXPECT_EQ(rig.value(QStringLiteral("SELECT title FROM Project WHERE uuid = ?"), {kUuid}), QStringLiteral("server"));
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Room WHERE projectUUID = ?"), {kUuid}), 0);
    // Title and mark are read as one text: local 2 followed by the edit mark 1 gives local 21. The
    // edit is still there and still waiting to go up.
    EXPECT_EQ(rig.value(QStringLiteral("SELECT title || isEdited FROM Project WHERE uuid = ?"), {kOther}),
        QStringLiteral("local 21"));
    // The copy's uuid is made during the merge and not known here, so the copy is found as the
    // project that is neither of the two.
    const QString copy
        = rig.value(QStringLiteral("SELECT uuid FROM Project WHERE uuid NOT IN (?, ?)"), {kUuid, kOther}).toString();
    ASSERT_FALSE(copy.isEmpty());
    // Three projects: the server's copy under the first uuid, the second project as it was, and
    // the kept copy of the first.
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Project")), 3);
    EXPECT_EQ(rig.value(QStringLiteral("SELECT title FROM Project WHERE uuid = ?"), {copy}).toString(),
        received.keptCopies.front());
    // Only the start of the title is fixed here. It shows that the copy was made from the first
    // project and not from the one that failed.
    EXPECT_TRUE(received.keptCopies.front().startsWith(QStringLiteral("local 1")));

    // The room is found through the project's row id, the documents through its uuid, so a copy
    // has to set both kinds of link correctly for the lookups below to find anything.
    const qint64 copyId = rig.value(QStringLiteral("SELECT id FROM Project WHERE uuid = ?"), {copy}).toLongLong();
    const QString room = rig.value(QStringLiteral("SELECT uuid FROM Room WHERE project = ?"), {copyId}).toString();
    const QString act = rig.value(QStringLiteral("SELECT uuid FROM Report WHERE projectUUID = ?"), {copy}).toString();
    const QString invoice
        = rig.value(QStringLiteral("SELECT uuid FROM Account WHERE projectUUID = ?"), {copy}).toString();
    for (const QString& uuid : {room, act, invoice}) {
        EXPECT_FALSE(uuid.isEmpty());
        EXPECT_FALSE(uuid.contains(kUuid));
    }
    // The lines on the copied documents, by row id and by uuid.
    EXPECT_EQ(rig.value(QStringLiteral("SELECT w.reportUUID = r.uuid AND w.report = r.id FROM Work w JOIN Room m ON "
                                       "m.id = w.room JOIN Report r ON r.uuid = ? WHERE m.uuid = ?"),
                  {act, room}),
        1);
    EXPECT_EQ(rig.value(QStringLiteral("SELECT a.accountUUID = b.uuid AND a.account = b.id FROM Material a JOIN Room m "
                                       "ON m.id = a.room JOIN Account b ON b.uuid = ? WHERE m.uuid = ?"),
                  {invoice, room}),
        1);
    // The cast keeps the sum from being written as 5000.0 if the column holds it as a real number,
    // since the check compares text. The 1 is the edit mark set by the copying.
    EXPECT_EQ(rig.value(QStringLiteral("SELECT reportUUID || ' ' || isEdited || ' ' || CAST(sum AS INTEGER) FROM "
                                       "Income WHERE projectUUID = ?"),
                  {copy}),
        act + QStringLiteral(" 1 5000"));
    EXPECT_EQ(
        rig.value(QStringLiteral("SELECT roomUUID || ' ' || isEdited FROM Expense WHERE projectUUID = ?"), {copy}),
        room + QStringLiteral(" 1"));
    // Its room's picture is a file of its own, with the same picture.
    const QString photo = rig.value(QStringLiteral("SELECT photo FROM Room WHERE uuid = ?"), {room}).toString();
    // A shared file would tie the two projects together: removing the picture of one would take it
    // from the other.
    EXPECT_NE(photo, QStringLiteral("kitchen.png"));
    EXPECT_FALSE(file(photo).isEmpty());
    EXPECT_EQ(file(photo), file(QStringLiteral("kitchen.png")));
    // Nothing of a copy is left from the merge that failed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

// A project kept for its newer local edit goes up with the same full sync.
TEST(ProjectSyncTest, AKeptEditIsUploadedAndMarkedSynced)
{
    ProjectRig rig;
    rig.localProject(kUuid, QStringLiteral("local"), 6, 1);
    // The server's copy is the one the local edit started from.
    TestDatabase::exec(
        *rig.provider, QStringLiteral("INSERT INTO ProjectSyncBase(uuid, version) VALUES(?, 5)"), {kUuid});
    rig.serverHas(serverProject(kUuid, QStringLiteral("server"), 5));
    // The download half meets server version 5 and base 5 and leaves the edit alone; the upload
    // half then sends version 6. Had the base been missing, the edit would have gone up as a
    // second project.
    await(rig.sync().syncProjectsNew(rig.announce()));
    EXPECT_EQ(rig.value(QStringLiteral("SELECT isEdited FROM Project")).toLongLong(), 0);
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Project")).toInt(), 1);
    // After the upload the base moves from 5 to 6, the version just sent. Left at 5, it would make
    // the next download take the device's own upload for a foreign change.
    EXPECT_EQ(rig.value(QStringLiteral("SELECT version FROM ProjectSyncBase")).toLongLong(), 6);
    // The result is read back through the other device, so the check is on what the server holds
    // and not on what this device believes it sent.
    const auto page = await(rig.other.syncProjectsGet(rig.token));
    ASSERT_TRUE(page && page->projects && page->projects->size() == 1);
    EXPECT_EQ(page->projects->front()->title, QStringLiteral("local"));
    EXPECT_EQ(page->projects->front()->version, 6);
}

// An upload may clear the edit mark only if the stored project is still the one that was sent. The
// marking step is called by hand here, with the project changed in between, as would happen if the
// user went on editing during the request.
TEST(ProjectSyncTest, AnEditDuringTheUploadKeepsItsMark)
{
    ProjectRig rig;
    PinnedClock clock;
    const qint64 id = rig.localProject(kUuid, QStringLiteral("local"), 3, 1);
    // The snapshot holds version 3, the state the upload carried. The changes below go to the
    // table only, so the marking step sees the sent version and the stored one side by side.
    const ProjectEntity sent = *await(ProjectRepository(*rig.provider).getProject(id));
    const SyncProjectEntity record = await(rig.sync().GetSyncProjectByProjectEntity(sent));
    // Stored version 4 against sent version 3: the server does not have the newest edit, so the
    // mark has to stay or that edit would never go up.
    TestDatabase::exec(*rig.provider, QStringLiteral("UPDATE Project SET version = 4"));
    await(rig.sync()._markProjectsUploaded({{sent, record}}, clock.now()));
    EXPECT_EQ(rig.value(QStringLiteral("SELECT isEdited FROM Project")).toLongLong(), 1);
    // With the stored version back at 3, the same call with the same arguments clears the mark,
    // which shows that the version made the difference.
    TestDatabase::exec(*rig.provider, QStringLiteral("UPDATE Project SET version = 3"));
    await(rig.sync()._markProjectsUploaded({{sent, record}}, clock.now()));
    EXPECT_EQ(rig.value(QStringLiteral("SELECT isEdited FROM Project")).toLongLong(), 0);
}

// An edited expense gives way only to a server row with a strictly later update time. Equal times
// keep the local row, one millisecond more on the server replaces it, and if either side has no
// time the local row stays, as there is nothing to compare.
TEST(ProjectSyncTest, IncomesAndExpensesByTheirUpdateTime)
{
    struct Row {
        const char* local; // the local row's dateUpdate (edited), or null
        const char* server;
        bool overwritten;
    };
    const Row rows[] {
        {"2024-03-05T10:00:00.000", "2024-03-05T10:00:00.000", false},
        {"2024-03-05T10:00:00.000", "2024-03-05T10:00:00.001", true},
        {nullptr, "2024-03-05T10:00:00.001", false},
        {"2024-03-05T10:00:00.000", nullptr, false},
    };
    for (const Row& row : rows) {
        ProjectRig rig;
        // The project itself is unedited, at version 1 against the server's 2, so it is
        // overwritten in each row. The expense is judged on its own time and can stay local inside
        // a project that was taken from the server.
        rig.localProject(kUuid, QStringLiteral("p"), 1, 0);
        TestDatabase::exec(*rig.provider,
            QStringLiteral(
                "INSERT INTO Expense(uuid, projectUUID, contractor, isEdited, dateUpdate) VALUES(?, ?, 'local', 1, ?)"),
            {QStringLiteral("e1"), kUuid, row.local ? QVariant(QString::fromLatin1(row.local)) : QVariant()});
        SyncProjectEntity project = serverProject(kUuid, QStringLiteral("p"), 2);
        SyncExpenseEntity expense;
        // The server's row has the same uuid as the local one, so it is a rival version of that
        // expense and not a second one. The contractor field serves as the label that shows which
        // side won.
        expense.uuid = QStringLiteral("e1");
        expense.contractor = QStringLiteral("server");
        if (row.server)
            expense.dateUpdate = QString::fromLatin1(row.server);
        project.expenses.emplace();
        project.expenses->push_back(expense);
        rig.serverHas(project);
        await(rig.sync().syncGetProjects(rig.announce()));
        EXPECT_EQ(rig.value(QStringLiteral("SELECT contractor FROM Expense")).toString(),
            row.overwritten ? QStringLiteral("server") : QStringLiteral("local"))
            << (row.local ? row.local : "null") << " / " << (row.server ? row.server : "null");
        // Taking the server's row also clears the mark, since there is no local edit left to send.
        // A local row that stays keeps its mark and can still go up.
        EXPECT_EQ(rig.value(QStringLiteral("SELECT isEdited FROM Expense")).toLongLong(), row.overwritten ? 0 : 1);
    }
}

// One project whose merge fails leaves nothing of itself behind, and the others of
// the page are merged.
TEST(ProjectSyncTest, AMergeFailingHalfwayUndoesThatProjectOnly)
{
    ProjectRig rig;
    SyncProjectEntity bad = serverProject(kUuid, QStringLiteral("bad"), 1);
    SyncRoomEntity room;
    room.uuid = QStringLiteral("r1");
    room.materialCount = 0;
    room.materialSum = 0;
    // The room is valid, and only the income below is not. The Room count at the end is 0 either
    // way: a room written before the failure has to be undone with the project.
    bad.rooms->push_back(room);
    SyncIncomeEntity income;
    income.uuid = QStringLiteral("i1");
    income.date = QStringLiteral("not a date");
    bad.incomes.emplace();
    bad.incomes->push_back(income);
    rig.serverHas(bad);
    rig.serverHas(serverProject(kOther, QStringLiteral("good"), 1));
    const ProjectSync::Received received = await(rig.sync().syncGetProjects(rig.announce()));
    // Only the readable project is reported as merged, so one bad project does not cost the user
    // the rest of the page.
    EXPECT_EQ(received.merged, QStringList {kOther});
    EXPECT_EQ(rig.value(QStringLiteral("SELECT title FROM Project")).toString(), QStringLiteral("good"));
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Room")).toInt(), 0);
}

// A user's write of an invoice or act marks its project edited in the same transaction,
// so a download of the older server copy (without the document) keeps it; storing the
// values already stored marks nothing.
TEST(ProjectSyncTest, AnInvoiceOrActWrittenAfterTheLastUploadSurvivesADownload)
{
    const auto invoice = [](const QString& uuid) {
        AccountEntity account;
        account.uuid = uuid;
        account.projectUUID = kUuid;
        account.dateCreate = account.dateUpdate = DateTimeValue::now();
        return account;
    };
    const auto act = [](const QString& uuid) {
        ReportEntity report;
        report.uuid = uuid;
        report.projectUUID = kUuid;
        report.isExec = 0;
        report.dateCreate = report.dateUpdate = DateTimeValue::now();
        return report;
    };
    // Each row is one write by the user, whether it should mark the project, and how many invoices
    // and acts remain after the download. The start is one of each, a1 and r1. A new invoice
    // therefore gives 2 and 1, and a deleted one 0 and 1.
    struct Row {
        const char* write;
        std::function<void(ProjectRig&)> run;
        bool marked;
        int invoicesAfterDownload, actsAfterDownload;
    };
    const Row rows[] {
        {"new invoice",
            [&](ProjectRig& r) { await(AccountRepository(*r.provider).insertAccount(invoice(QStringLiteral("a2")))); },
            true, 2, 1},
        {"new act",
            [&](ProjectRig& r) { await(ReportRepository(*r.provider).insertReport(act(QStringLiteral("r2")))); }, true,
            1, 2},
        {"invoice from the estimate",
            [&](ProjectRig& r) {
                await(EstimateDocumentsDao(*r.provider).storeAccount(invoice(QStringLiteral("a2")), {}, kUuid));
            },
            true, 2, 1},
        {"act re-stored unchanged",
            [&](ProjectRig& r) {
                ReportRepository reports(*r.provider);
                // The act is read and written back as it is. No mark is set, so the project counts
                // as unedited, the server's copy replaces it, and its empty lists remove both
                // documents: 0 and 0.
                await(reports.updateReport(*await(reports.getByUUID(QStringLiteral("r1")))));
            },
            false, 0, 0},
        {"act status changed",
            [&](ProjectRig& r) {
                ReportRepository reports(*r.provider);
                ReportEntity stored = *await(reports.getByUUID(QStringLiteral("r1")));
                // A single changed field is enough to mark the project, in contrast to the row
                // above, which goes through the same update call.
                stored.status = 3;
                await(reports.updateReport(stored));
            },
            true, 1, 1},
        {"invoice deleted",
            [&](ProjectRig& r) { await(AccountRepository(*r.provider).deleteAccountByUUID(QStringLiteral("a1"))); },
            true, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.write);
        ProjectRig rig;
        rig.localProject(kUuid, QStringLiteral("p"), 3, 0);
        // Both inserts go through the repositories and so mark the project edited themselves. The
        // update that follows sets the mark and the version back; without it each row would begin
        // as already edited.
        await(AccountRepository(*rig.provider).insertAccount(invoice(QStringLiteral("a1"))));
        await(ReportRepository(*rig.provider).insertReport(act(QStringLiteral("r1"))));
        // As the last upload left it: the server holds version 3 without documents.
        TestDatabase::exec(*rig.provider, QStringLiteral("UPDATE Project SET isEdited = 0, version = 3"));
        SyncProjectEntity server = serverProject(kUuid, QStringLiteral("p"), 3);
        // Empty lists, not absent ones: if the download took this copy as it is, the local
        // invoices and acts would go. Absent lists would keep them in any case and the test would
        // prove nothing.
        server.accounts.emplace();
        server.reports.emplace();
        rig.serverHas(server);

        row.run(rig);
        EXPECT_EQ(rig.value(QStringLiteral("SELECT isEdited FROM Project")).toLongLong(), row.marked ? 1 : 0);
        // Marking also raises the version, from 3 to 4. The upload later compares versions to see
        // whether the project changed while it was being sent.
        EXPECT_EQ(rig.value(QStringLiteral("SELECT version FROM Project")).toLongLong(), row.marked ? 4 : 3);
        await(rig.sync().syncGetProjects(rig.announce()));
        // The count runs over the whole table and not over one project, so a document that lives
        // on in a kept copy counts as having survived.
        EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Account")).toInt(), row.invoicesAfterDownload);
        EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Report")).toInt(), row.actsAfterDownload);
    }
}

// An absent list leaves the local rows alone; an empty one removes them (a room with
// its rows).
TEST(ProjectSyncTest, AbsentListsKeepLocalRows)
{
    // In the first pass the rooms list is reset and the accounts list was never set, so both are
    // absent. In the second the rooms list is engaged and empty from serverProject, and the
    // accounts list is made so.
    for (bool absent : {true, false}) {
        ProjectRig rig;
        // The project is unedited, so the server's copy is taken in both passes, and the fate of
        // the child rows depends on the lists alone.
        const qint64 id = rig.localProject(kUuid, QStringLiteral("p"), 1, 0);
        TestDatabase::exec(
            *rig.provider, QStringLiteral("INSERT INTO Room(project, uuid, title) VALUES(?, 'r1', 'room')"), {id});
        TestDatabase::exec(*rig.provider,
            QStringLiteral("INSERT INTO Account(projectUUID, uuid, number) VALUES(?, 'a1', 1)"), {kUuid});
        const qint64 room = rig.value(QStringLiteral("SELECT id FROM Room")).toLongLong();
        // The hole hangs on the room by row id and has no list of its own in the server's copy. It
        // has to go with its room, or it would stay as a row that belongs to nothing.
        TestDatabase::exec(*rig.provider, QStringLiteral("INSERT INTO Hole(room, uuid) VALUES(?, 'h1')"), {room});
        SyncProjectEntity project = serverProject(kUuid, QStringLiteral("p"), 2);
        if (absent)
            project.rooms.reset();
        else
            project.accounts.emplace();
        rig.serverHas(project);
        await(rig.sync().syncGetProjects(rig.announce()));
        EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Room")).toInt(), absent ? 1 : 0);
        EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Hole")).toInt(), absent ? 1 : 0);
        EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Account")).toInt(), absent ? 1 : 0);
    }
}

// A page of delete notices is merged directly, without the server, which allows notices with odd
// or missing uuids. The edited project is the case with something to lose: its uuid disappears as
// the notice demands, and the edit goes on under a new one. Rework rows stay with the old uuid in
// both passes.
TEST(ProjectSyncTest, RemoteDeleteNoticesKeepReworksAndIgnoreBadUuids)
{
    for (const qint64 edited : {0, 1}) {
        SCOPED_TRACE(edited);
        ProjectRig rig;
        const qint64 id = rig.localProject(kUuid, QStringLiteral("p"), 1, edited);
        // This project's uuid is a pattern character. If a notice were matched as an SQL pattern,
        // the underscore sent below would match this one-character uuid and delete a project
        // nobody removed.
        rig.localProject(QStringLiteral("%"), QStringLiteral("percent"), 1, 0);
        TestDatabase::exec(*rig.provider, QStringLiteral("INSERT INTO Room(project, uuid) VALUES(?, 'r1')"), {id});
        TestDatabase::exec(
            *rig.provider, QStringLiteral("INSERT INTO Rework(projectUUID, uuid) VALUES(?, 'rw1')"), {kUuid});
        ProjectsEntity page;
        page.deletes.emplace();
        // In upper case, so the delete has to find the project whatever the spelling of its uuid.
        page.deletes->push_back(SyncSyncEntity {kUuid.toUpper(), QStringLiteral("project_delete")});
        page.deletes->push_back(SyncSyncEntity {QStringLiteral("_"), QStringLiteral("project_delete")});
        // A notice of another kind and one without a uuid complete the page. Neither may remove a
        // project, and neither may stop the notices that are valid.
        page.deletes->push_back(SyncSyncEntity {QStringLiteral("x"), QStringLiteral("setting_step_delete")});
        page.deletes->push_back(SyncSyncEntity {std::nullopt, QStringLiteral("project_delete")});
        SyncProjects merge(*rig.provider, page, QString());
        const SyncProjects::Result result = await(merge.sync());
        // An edit made here and not sent outlives the delete in a copy of the project
        // (a new project, its room with it), and the result names the copy.
        EXPECT_EQ(rig.value(QStringLiteral("SELECT group_concat(title) FROM (SELECT title FROM Project ORDER BY id)"))
                      .toString(),
            edited ? QStringLiteral("percent,p") : QStringLiteral("percent"));
        EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Project WHERE lower(uuid) = ?"), {kUuid}).toInt(), 0);
        // Nothing may be left under the old project's row id, nor may the old room's uuid return.
        // The one room counted next for the edited case is a new row in the copy.
        EXPECT_EQ(
            rig.value(QStringLiteral("SELECT COUNT(*) FROM Room WHERE project = ? OR uuid = 'r1'"), {id}).toInt(), 0);
        EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Room")).toInt(), edited ? 1 : 0);
        EXPECT_EQ(result.keptCopies, edited ? QStringList {QStringLiteral("p")} : QStringList {});
        // The rework row still carries the uuid of the project that is gone, so deleting a project
        // must not clear everything that refers to it.
        EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Rework WHERE projectUUID = ?"), {kUuid}).toInt(), 1);
    }
}

// A download whose pages only delete projects still tells the list and the open
// pages which projects left the device: the merged state names them.
TEST(ProjectSyncTest, ADownloadThatOnlyDeletesAnnouncesTheRemovedProjects)
{
    ProjectRig rig;
    rig.serverHas(serverProject(kUuid, QStringLiteral("p"), 1));
    rig.serverHas(serverProject(kOther, QStringLiteral("q"), 1));
    // The first download brings both projects to the device, since a delete notice can only remove
    // what is there.
    await(rig.sync().syncGetProjects(rig.announce()));
    ASSERT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Project")).toInt(), 2);
    ASSERT_TRUE(await(rig.other.syncProjectDelete(rig.token, kUuid)));
    // The first download announced a project state as well. Without the clearing, the search below
    // would find that one, with its changed projects, instead of the second.
    rig.states.clear();
    await(rig.sync().syncGetProjects(rig.announce()));
    EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Project WHERE uuid = ?"), {kUuid}).toInt(), 0);
    const auto told = std::find_if(rig.states.cbegin(), rig.states.cend(),
        [](const SyncState& state) { return std::holds_alternative<SyncProjectState>(state); });
    ASSERT_NE(told, rig.states.cend());
    // The removed uuid comes in a list of its own. The project that stayed is not named as
    // changed, as the second download brought nothing new for it.
    EXPECT_EQ(std::get<SyncProjectState>(*told).removed, QStringList {kUuid});
    EXPECT_TRUE(std::get<SyncProjectState>(*told).changed.isEmpty());
}

// Deletes are kept on the device as notices and sent by the delete step. Four are recorded, one of
// them twice, and the server refuses one. A refusal must neither stop the step nor drop its
// notice, so that it can be sent again later.
TEST(ProjectSyncTest, DeleteStepProgressAndARefusedNotice)
{
    ProjectRig rig;
    DeleteRepository deletes(*rig.provider);
    await(rig.operations->syncProjectDelete(QStringLiteral("p1"), rig.announce()));
    await(rig.operations->syncSettingWorkDelete(QStringLiteral("w1"), rig.announce()));
    await(rig.operations->syncSettingWorkDelete(QStringLiteral("w1"), rig.announce()));
    await(rig.operations->syncSettingStepDelete(QStringLiteral("s1"), rig.announce()));
    // The fault is set for the path of this one notice, so the other three are answered as usual.
    rig.server.faults[QStringLiteral("sync/step/s1")] = {FakeServer::Fault::Kind::Status, 404};
    const int confirmed = await(rig.operations->deleteStep(rig.utils, rig.announce()));
    EXPECT_EQ(confirmed, 3); // both notices of w1 were sent; the refused one stays
    // What remains in the table shows which notices were confirmed: those are removed, and only
    // the refused s1 is still there.
    const QList<DeleteEntity> left = await(deletes.getDeletes());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.front().uuid, QStringLiteral("s1"));
    ASSERT_FALSE(rig.states.isEmpty());
    const auto* progress = std::get_if<SyncProgressState>(&rig.states.last());
    ASSERT_TRUE(progress);
    // The message counts notices handled, not confirmed: 4/4 although the step returned 3. A
    // progress that counted only successes would stop short of its end.
    EXPECT_EQ(progress->message, QStringLiteral("Обработано удалений: 4/4"));
    EXPECT_DOUBLE_EQ(progress->progress, 0.3);
}

// The longer side is brought down to 500 and the other follows in proportion. 1000 by 600 is
// halved to 500 by 300. For 501 by 10 the height comes to 10 * 500 / 501, about 9.98, and is cut
// to 9, not rounded to 10. A side of exactly 500 is still within the limit.
TEST(ProjectSyncTest, PicturesAboveFiveHundredPixelsFitProportionally)
{
    struct Row {
        int width, height;
        bool resized;
        QSize sent;
    };
    const Row rows[] {{400, 300, false, {400, 300}}, {500, 500, false, {500, 500}}, {1000, 600, true, {500, 300}},
        {501, 10, true, {500, 9}}};
    for (const Row& row : rows) {
        QImage image(row.width, row.height, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QByteArray sent = SyncPicture::uploadForm(png);
        // A picture within the limit has to come back byte for byte and not encoded anew, so the
        // bytes are compared and not only the size.
        EXPECT_EQ(sent == png, !row.resized) << row.width << "x" << row.height;
        EXPECT_EQ(QImage::fromData(sent).size(), row.sent) << row.width << "x" << row.height;
    }
    // Bytes that cannot be read as a picture pass through unchanged, so the caller gets neither an
    // error nor an empty result.
    EXPECT_EQ(SyncPicture::uploadForm("not a picture"), QByteArray("not a picture"));
}

// A downloaded picture replaces the local file only when it differs from the file and
// from the form the file was uploaded in; the new file is written before the old goes.
TEST(ProjectSyncTest, ADownloadedPictureReplacesOnlyADifferentOne)
{
    auto png = [](QSize size, Qt::GlobalColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    // At 1000 by 600 this picture is above the limit, so its upload form differs from the file. A
    // smaller one would make the first two rows the same case.
    const QByteArray original = png({1000, 600}, Qt::red);
    const QByteArray other = png({40, 40}, Qt::blue);
    struct Row {
        const char* name;
        QByteArray server;
        bool replaced;
    };
    // The second row is the device's own upload coming back: smaller than the file, but the same
    // picture. Replacing the file with it would lose the full size. Text that does not decode is
    // ignored, and the file stays too.
    const Row rows[] {{"the file itself", original.toBase64(), false},
        {"its upload form", SyncPicture::uploadForm(original).toBase64(), false},
        {"not base64", QByteArray("%%%"), false}, {"another picture", other.toBase64(), true}};
    for (const Row& row : rows) {
        ProjectRig rig;
        const QString folder = rig.device.documents();
        QFile file(QDir(folder).filePath(QStringLiteral("old.png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
        // Closing flushes the bytes to the disk. The sync compares the file's content with the
        // download, so it has to be complete by then.
        file.close();
        const qint64 id = rig.localProject(kUuid, QStringLiteral("p"), 1, 0);
        // The project stores the bare file name, relative to the documents folder. The update
        // bypasses the repositories, and the project was inserted unedited, so the download takes
        // the server's copy.
        TestDatabase::exec(*rig.provider, QStringLiteral("UPDATE Project SET photo = 'old.png' WHERE id = ?"), {id});
        SyncProjectEntity project = serverProject(kUuid, QStringLiteral("p"), 2);
        project.photo = QString::fromLatin1(row.server);
        rig.serverHas(project);
        await(rig.sync().syncGetProjects(rig.announce()));
        const QString stored = rig.value(QStringLiteral("SELECT photo FROM Project")).toString();
        const QString expected = kUuid + QStringLiteral(" - 2.png");
        EXPECT_EQ(stored, row.replaced ? expected : QStringLiteral("old.png")) << row.name;
        // The old file goes only if another took its place. In the other rows the project still
        // points at it, and removing it would leave the project without its picture.
        EXPECT_EQ(QFile::exists(QDir(folder).filePath(QStringLiteral("old.png"))), !row.replaced) << row.name;
        if (row.replaced) {
            QFile written(QDir(folder).filePath(expected));
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            // The file has to hold exactly the decoded bytes that the server sent, not a picture
            // encoded again on arrival.
            EXPECT_EQ(written.readAll(), other);
            written.remove();
        }
    }
}

// A picture that cannot be written on a volume without room is a full disk, whatever
// error the write itself gave; with room left the user reads that nothing was stored.
// Neither names the file or repeats the file system's words.
TEST(ProjectSyncTest, APictureThatCannotBeWrittenOnAFullVolumeSaysTheDiskIsFull)
{
    // The messages below are compared word for word in Russian, so the language is fixed for the
    // whole test and does not depend on the machine it runs on.
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString full = QStringLiteral(
        "Недостаточно места на устройстве: данные с сервера не сохранены. Освободите место и синхронизируйте снова.");
    const QString notStored = QStringLiteral("Данные с сервера не удалось сохранить на устройстве; данные на "
                                             "устройстве не изменились. Синхронизируйте снова.");
    struct Row {
        const char* name;
        // The free space in bytes that the device is told, or nothing if it cannot be determined.
        std::optional<qint64> available;
        SyncEvent event;
        QString message;
    };
    // Less than a megabyte counts as full and not only zero: 200 * 1024 is 204800 bytes. Unknown
    // space is not taken for a full disk. In the third row the cast to qint64 is needed, because
    // 10 shifted by 30 is 10737418240, more than a 32-bit int can hold.
    const Row rows[] {
        {"no byte left, the full sync", 0, SyncAllEvent {}, full},
        {"less than a megabyte left, the manual sync", 200 * 1024, SyncProjectsEvent {false}, full},
        {"room left, the full sync", qint64(10) << 30, SyncAllEvent {}, notStored},
        {"free space unknown, the manual sync", std::nullopt, SyncProjectsEvent {false}, notStored},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectRig rig;
        rig.device.space->available = row.available;
        SyncProjectEntity project = serverProject(kUuid, QStringLiteral("p"), 2);
        project.photo = QString::fromLatin1(picture.toBase64());
        rig.serverHas(project);
        // A folder holds the picture's name: its write fails, and not for want of room.
        const QString name = kUuid + QStringLiteral(" - 2.png");
        ASSERT_TRUE(QDir(rig.device.documents()).mkpath(name));
        // The event goes through the whole device and not just the project sync, because the text
        // the user reads is what is being checked here.
        ASSERT_TRUE(rig.device.run(row.event));
        ASSERT_FALSE(rig.device.states.isEmpty());
        const auto* error = std::get_if<SyncErrorState>(&rig.device.states.last());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, row.message);
        // The error is not offered for a retry: repeating the sync at once would meet the same
        // obstacle.
        EXPECT_FALSE(error->isRetryable);
        // The space was asked of the picture's own volume, and nothing of the page stayed.
        const QStringList asked = rig.device.space->asked;
        EXPECT_TRUE(std::any_of(asked.cbegin(), asked.cend(), [&name](const QString& path) {
            return path.endsWith(QLatin1Char('/') + name);
        })) << asked.join(QLatin1Char(' ')).toStdString();
        // The project came down with the picture, but its row must not stay when the picture could
        // not be stored. This is what makes the message that the data on the device is unchanged
        // true.
        EXPECT_EQ(rig.value(QStringLiteral("SELECT COUNT(*) FROM Project WHERE uuid = ?"), {kUuid}).toInt(), 0);
    }
}

// The server refuses the projects upload (503): the refusal is not retried, and the
// user reads that the server did not take the data, with its status, and that nothing
// on the device was lost; the project stays here, still marked for the next upload.
TEST(ProjectSyncTest, ARefusedUploadSaysWhatFailedAfterTheAttemptsMade)
{
    const InterfaceLanguageScope russian(QStringLiteral("ru"));
    ProjectRig rig;
    rig.localProject(kUuid, QStringLiteral("p"), 3, 1);
    FakeServer::Fault refused;
    refused.status = 503;
    rig.server.faults[QStringLiteral("sync/project")] = refused;
    // The count is taken before the run and subtracted afterwards, so only the requests of this
    // sync are counted.
    const int before = rig.server.callCounts[QStringLiteral("sync/project")];
    // A true result does not mean that the sync succeeded: the run here ends in an error state,
    // which is read from the last state announced.
    ASSERT_TRUE(rig.device.run(SyncProjectsEvent {false}));
    ASSERT_FALSE(rig.device.states.isEmpty());
    const auto* error = std::get_if<SyncErrorState>(&rig.device.states.last());
    ASSERT_NE(error, nullptr);
    // The server's status (its own words, in its language, go to the log); tried once,
    // as the same request would be refused again.
    EXPECT_EQ(error->message,
        QStringLiteral("Сервер не принял данные (Проекты), HTTP 503. Данные на устройстве не потеряны."));
    EXPECT_EQ(rig.server.callCounts[QStringLiteral("sync/project")] - before, 1);
    // The mark is cleared only after an upload the server accepted. Cleared on a refusal, the edit
    // would be left out of the next upload.
    EXPECT_EQ(rig.value(QStringLiteral("SELECT isEdited FROM Project WHERE uuid = ?"), {kUuid}).toInt(), 1);
}

namespace {
// The push client and store of the push subsystem, as the engine sees them.
struct FakePushChannel : SyncPushChannel {
    // The engine passes the download on as a plain Downloaded; this type adds the uuids that only
    // the channel itself looks at.
    struct List : Downloaded {
        QStringList uuids;
    };
    QStringList stored;
    QStringList receipts;
    bool answers = true;
    QCoro::Task<std::shared_ptr<Downloaded>> syncPushGet(QString) override
    {
        if (!answers)
            co_return std::shared_ptr<Downloaded>();
        auto list = std::make_shared<List>();
        // The same three messages come with each download, so whether one is new depends only on
        // what is already stored.
        list->uuids = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        std::shared_ptr<Downloaded> downloaded = list;
        co_return downloaded;
    }
    QCoro::Task<QStringList> sync(std::shared_ptr<Downloaded> list) override
    {
        QStringList fresh;
        // The cast is unchecked and holds because the list passed in is one that syncPushGet made.
        // Only uuids not yet stored are returned, so a second call with the same list returns
        // none.
        for (const QString& uuid : static_cast<List&>(*list).uuids)
            if (!stored.contains(uuid))
                fresh << uuid;
        stored << fresh;
        co_return fresh;
    }
    QCoro::Task<> markOlderThanLatestAsRead() override { co_return; }
    // Records only the uuid of the message confirmed, which is enough to see that a receipt goes
    // out for new messages alone.
    void pushReceived(QString, QString uuid) override { receipts << uuid; }
};
} // namespace

// Three runs of the push download: one with a single new message, one with nothing new, and one
// without a user. Of a, b and c the first two are already stored, so only c may be returned and
// confirmed.
TEST(ProjectSyncTest, PushDownloadStatesAndReceipts)
{
    ProjectRig rig;
    auto channel = std::make_shared<FakePushChannel>();
    channel->stored = {QStringLiteral("a"), QStringLiteral("b")};
    // The services are given by position, and the channel is the ninth of ten. The null ones are
    // parts the push download does not touch, so another operation run on this object could meet a
    // null pointer.
    SyncOperationsImpl::Services services {
        *rig.provider, rig.storage, rig.transactions, rig.api, nullptr, nullptr, nullptr, nullptr, channel, nullptr};
    SyncOperationsImpl operations(std::move(services));
    EXPECT_EQ(await(operations.pushDownload(rig.announce())), QStringList {QStringLiteral("c")});
    EXPECT_EQ(channel->receipts, QStringList {QStringLiteral("c")});
    QStringList names;
    for (const SyncState& state : rig.states)
        names << syncStateName(state);
    EXPECT_EQ(names,
        (QStringList {QStringLiteral("SyncLoadingState"), QStringLiteral("SyncLoadingState"),
            QStringLiteral("SyncPushState"), QStringLiteral("SyncPushCompleteState")}));

    // The first run stored c, so the same download now brings nothing new. It still ends with a
    // complete state, with a total of 0, so that whoever waits for the end is told.
    rig.states.clear();
    EXPECT_TRUE(await(operations.pushDownload(rig.announce())).isEmpty());
    ASSERT_EQ(rig.states.size(), 3);
    EXPECT_EQ(syncCompleteOf(rig.states.last())->totalProcessed, 0);

    // Without a user the download returns before it announces anything. A loading state sent here
    // would have no complete state to end it.
    await(rig.storage->setUser(std::nullopt));
    rig.states.clear();
    EXPECT_TRUE(await(operations.pushDownload(rig.announce())).isEmpty());
    EXPECT_TRUE(rig.states.isEmpty());
}

// An act goes up with its project's uuid; one that comes down without it (as older
// uploads sent it) is taken into the project it came in, where its list finds it.
TEST(ProjectSyncTest, AnActTravelsWithItsProjectsUuid)
{
    ProjectRig rig;
    const qint64 id = rig.localProject(kUuid, QStringLiteral("local"), 1, 1);
    ReportEntity report;
    report.uuid = QStringLiteral("r1");
    report.projectUUID = kUuid;
    report.isExec = 0;
    report.dateCreate = report.dateUpdate = DateTimeValue::now();
    // The repository writes the act, and the project is read only afterwards, so the record built
    // below is made from a project that already has its act.
    await(ReportRepository(*rig.provider).insertReport(report));
    const ProjectEntity project = *await(ProjectRepository(*rig.provider).getProject(id));
    const SyncProjectEntity sent = await(rig.sync().GetSyncProjectByProjectEntity(project));
    ASSERT_TRUE(sent.reports && sent.reports->size() == 1);
    EXPECT_EQ((*sent.reports)[0]->projectUUID, kUuid);

    SyncProjectEntity fromServer = serverProject(kOther, QStringLiteral("server"), 3);
    // The orphan is made from the act that was just built for upload, so it is complete apart from
    // the missing project uuid. Its own uuid is changed so that it does not collide with r1 on
    // this device.
    SyncReportEntity orphan = *(*sent.reports)[0];
    orphan.uuid = QStringLiteral("r2");
    orphan.projectUUID.clear();
    fromServer.reports.emplace();
    fromServer.reports->push_back(orphan);
    rig.serverHas(fromServer);
    await(rig.sync().syncGetProjects(rig.announce()));
    // The act takes the uuid of the project it arrived in, kOther, and not that of the project it
    // was copied from in this test.
    EXPECT_EQ(rig.value(QStringLiteral("SELECT projectUUID FROM Report WHERE uuid = 'r2'")).toString(), kOther);
}
