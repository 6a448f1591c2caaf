/*
 * Runs the project and room repositories against a real database and checks what they store, list,
 * find and refuse. The fixture gives a test a fresh provider with both repositories built on it,
 * so raw SQL sent through the provider and repository calls act on the same tables. Repository
 * calls return tasks that are awaited one at a time, so a write has finished before the following
 * read starts. Raw SQL sets up rows with NULLs or values of the wrong type, and the next
 * repository read shows how they are mapped or rejected.
 */
#include "await_task.h"
#include "table_checks.h"

#include "data/dao/project_dao.h"
#include "data/repository/project_repository.h"
#include "data/repository/room_repository.h"
#include "data/sqlite/connection.h"

#include <gtest/gtest.h>

namespace {

using TestAwait::await;

class ProjectTreeRepositories : public ::testing::Test {
protected:
    // Runs before each test, so row ids, counts and lists start from an empty project table. The
    // provider has to come first because both repositories are built from it.
    void SetUp() override
    {
        provider = TableChecks::freshProvider();
        projects = std::make_unique<ProjectRepository>(*provider);
        rooms = std::make_unique<RoomRepository>(*provider);
    }

    // Runs raw statements on the test's database.
    void exec(const QString& sql, const QVariantList& args = {})
    {
        // The job captures the statement and its arguments by value, so it does not depend on the
        // caller's references while it waits to run.
        auto db = await(provider->database());
        await(db->run([sql, args](Connection& c) { c.execute(sql, args); }));
    }

    // Returns the new row's id. Times are given in whole seconds and stored in microseconds, so 3
    // becomes 3000000; small numbers are enough to fix the order of a list. An absent status is
    // stored as NULL.
    qint64 addProject(
        const QString& title, std::optional<qint64> status, qint64 createdSeconds, const QString& street = QString())
    {
        ProjectEntity p;
        p.title = title;
        p.street = street;
        p.status = status;
        p.dateCreate = DateTimeValue {createdSeconds * 1000000, false};
        return await(projects->insertProject(p));
    }

    // A project without a title still takes a place in the result, so a comparison notices it
    // instead of seeing a shorter list.
    static QStringList titles(const QList<ProjectEntity>& list)
    {
        QStringList out;
        for (const ProjectEntity& p : list)
            out << p.title.value_or(QStringLiteral("<none>"));
        return out;
    }

    // Declared before the repositories, so it is destroyed after them.
    std::unique_ptr<DatabaseProvider> provider;
    std::unique_ptr<ProjectRepository> projects;
    std::unique_ptr<RoomRepository> rooms;
};

// The creation times run from 1 to 7 in the order of insertion, so newest first is the reverse of
// the order below.
TEST_F(ProjectTreeRepositories, ProjectListSearchAndStatus)
{
    addProject(QStringLiteral("Квартира на Ленина"), 0, 1);
    // The capital in the middle of the word matters: SQLite by itself folds case for ASCII letters
    // only, and the search for the lower-case word is expected to miss this row.
    addProject(QStringLiteral("КвАртира смешанная"), 1, 2);
    addProject(QStringLiteral("Flat renovation"), 2, 3, QStringLiteral("Main street"));
    addProject(QStringLiteral("Дача"), 7, 4, QStringLiteral("Садовая"));
    addProject(QStringLiteral("Офис"), 6, 5);
    addProject(QStringLiteral("Без статуса"), std::nullopt, 6);
    // Holds two characters that are wildcards in LIKE, but no space, so the search for a single
    // space must leave it out.
    addProject(QStringLiteral("50%_off"), 3, 7);

    struct Case {
        // An absent query and a null string both mean no search; the first two cases expect the
        // same list.
        std::optional<QString> query;
        // Absent and -1 both stand for every status but archived, and 7 is the archived one. Any
        // other number used here picks exactly that status.
        std::optional<qint64> status;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        // No search: every status but archived, newest first; a NULL status is in no list.
        {std::nullopt, std::nullopt,
            {"50%_off", "Офис", "Flat renovation", "КвАртира смешанная", "Квартира на Ленина"}},
        {QString(), -1, {"50%_off", "Офис", "Flat renovation", "КвАртира смешанная", "Квартира на Ленина"}},
        {std::nullopt, 7, {"Дача"}},
        {std::nullopt, 2, {"Flat renovation"}},
        // Lower-case Cyrillic finds the capitalised title, not one with mixed case.
        {QStringLiteral("квартира"), -1, {"Квартира на Ленина"}},
        // Latin letters match in any case.
        {QStringLiteral("fLAT"), -1, {"Flat renovation"}},
        {QStringLiteral("main"), -1, {"Flat renovation"}},
        // Archived projects only with their own status.
        {QStringLiteral("садовая"), -1, {}},
        {QStringLiteral("садовая"), 7, {"Дача"}},
        // A search without a status means every status but archived.
        {QStringLiteral("дача"), std::nullopt, {}},
        {QStringLiteral("офис"), std::nullopt, {"Офис"}},
        // One space matches every title or street holding a space.
        {QStringLiteral(" "), -1, {"Flat renovation", "КвАртира смешанная", "Квартира на Ленина"}},
    };
    for (const Case& c : cases) {
        // -99 is only a label for an absent status, chosen to differ from the -1 that some cases
        // really pass.
        SCOPED_TRACE(c.query.value_or("<none>").toStdString() + " / " + std::to_string(c.status.value_or(-99)));
        EXPECT_EQ(titles(await(projects->getAllProjects(c.query, c.status))), c.expected);
    }
}

// A list made of the projects of an earlier read is the list a fresh read gives, in
// the same order also among projects created at the same time; a write, also one
// through another connection, makes the next read a fresh one.
TEST_F(ProjectTreeRepositories, AListReusingKnownProjectsIsTheFreshList)
{
    // Only three creation times are used, so ten projects share each one and the order among
    // equals is put to the test. For example, i = 15 gives "Flat 15" with status 7, time 0 and
    // street Mira. Status 7 falls on 7, 15 and 23, which leaves 27 projects in the plain list.
    for (int i = 0; i < 30; ++i)
        addProject(QStringLiteral("%1 %2").arg(i % 2 ? QStringLiteral("Flat") : QStringLiteral("Дача")).arg(i), i % 8,
            i % 3, i % 5 ? QStringLiteral("Lenina") : QStringLiteral("Mira"));
    const auto ids = [](const QList<ProjectEntity>& list) {
        QList<qint64> out;
        for (const ProjectEntity& p : list)
            out << p.id.value_or(0);
        return out;
    };
    // An empty known list gives nothing to reuse, so this is a full read. Its result, which holds
    // no archived projects, is the base for all the cases below.
    const ProjectDao::StampedList known = await(projects->getAllProjectsReusing(std::nullopt, std::nullopt, {}));
    EXPECT_FALSE(known.reused);
    EXPECT_EQ(ids(known.projects), ids(await(projects->getAllProjects())));

    struct Case {
        std::optional<QString> query;
        std::optional<qint64> status;
        bool reused; // every project of the list is known
    };
    // An empty result counts as reused too, since no project in it is unknown. That covers
    // "nothing", and also "mira" with status 3: the Mira projects are 0, 5, 10, 15, 20 and 25,
    // with statuses 0, 5, 2, 7, 4 and 1.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, true},
        {QStringLiteral("flat"), -1, true},
        {QStringLiteral("дача"), -1, true},
        {QStringLiteral("mira"), 3, true},
        {QStringLiteral("1"), -1, true},
        {std::nullopt, 7, false}, // archived ones were not read
        {QStringLiteral("nothing"), -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.value_or("<none>").toStdString() + " / " + std::to_string(c.status.value_or(-99)));
        // Each case starts from the same first read, not from the previous result. This holds
        // because nothing is written inside the loop.
        const ProjectDao::StampedList read = await(projects->getAllProjectsReusing(c.query, c.status, known));
        const QList<ProjectEntity> fresh = await(projects->getAllProjects(c.query, c.status));
        EXPECT_EQ(read.reused, c.reused);
        EXPECT_EQ(ids(read.projects), ids(fresh));
        // Equal ids alone would not reveal a reused project with outdated contents, so the titles
        // are compared as well.
        EXPECT_EQ(titles(read.projects), titles(fresh));
    }

    // A write of this connection: the title read is the new one.
    ProjectEntity renamed = known.projects.first();
    renamed.title = QStringLiteral("Flat renamed");
    await(projects->updateProject(renamed));
    // The list passed in was read before the rename, so it must be refused as a source even though
    // it holds the same projects.
    ProjectDao::StampedList read = await(projects->getAllProjectsReusing(std::nullopt, std::nullopt, known));
    EXPECT_FALSE(read.reused);
    // Relies on the renamed project still heading the list; its creation time has not changed.
    EXPECT_EQ(read.projects.first().title, QStringLiteral("Flat renamed"));
    // The list just read is a valid base in its turn, because no write came after it.
    EXPECT_TRUE(await(projects->getAllProjectsReusing(std::nullopt, std::nullopt, read)).reused);

    // A write through another connection to the same file.
    const QString path = await(provider->database())->path();
    {
        // The second connection is destroyed at the end of this block, before the repository reads
        // again.
        std::unique_ptr<Connection> other = Connection::open(path);
        // This update passes by the provider and its repositories, so the change can only be
        // noticed from the database itself, not by counting repository calls.
        other->execute(QStringLiteral("UPDATE Project SET title = 'Elsewhere' WHERE id = ?"), {renamed.id.value_or(0)});
    }
    const ProjectDao::StampedList afterOther = await(projects->getAllProjectsReusing(std::nullopt, std::nullopt, read));
    EXPECT_FALSE(afterOther.reused);
    EXPECT_EQ(afterOther.projects.first().title, QStringLiteral("Elsewhere"));
}

// Follows one project through its whole life. Updates and deletes return the number of rows they
// touched, and that number is how a caller learns that nothing matched.
TEST_F(ProjectTreeRepositories, ProjectInsertReadUpdateDelete)
{
    ProjectEntity p;
    p.title = QStringLiteral("Договор");
    p.contractType = QStringLiteral("legal");
    p.contractPrepayment1 = QStringLiteral("30");
    p.contractTerm = QStringLiteral("45");
    p.contractTerminationDate = QStringLiteral("01.01.2025");
    p.contractAdditionalInfo = QStringLiteral("Условия");
    p.dateCreate = DateTimeValue {1700000000123456, false};
    // save() gives the project its uuid before the insert; the value is remembered to show that
    // inserting does not replace it.
    p.save();
    const QString uuid = p.uuid;
    const qint64 id = await(projects->insertProject(p));
    EXPECT_EQ(p.uuid, uuid); // a set uuid is kept
    // The expected row is built from p, so p needs the id that the database assigned.
    p.id = id;

    std::optional<ProjectEntity> read = await(projects->getProject(id));
    ASSERT_TRUE(read);
    // Both sides are turned into rows of named columns, so one loop can compare them all and a
    // failure names the column.
    const SqlRow readRow = RecordStatements::toRow(ProjectModel::definition(), read->deMap(*read));
    // What was written, with absent columns read back as the mapper's defaults.
    const ProjectEntity expected = ProjectMapper().mapOne(p.deMap(p));
    const SqlRow writtenRow = RecordStatements::toRow(ProjectModel::definition(), expected.deMap(expected));
    for (const auto& [column, value] : writtenRow.values())
        EXPECT_EQ(readRow.value(column), value) << column.toStdString();

    read->title = QStringLiteral("Изменён");
    EXPECT_EQ(await(projects->updateProject(*read)), 1);
    EXPECT_EQ(await(projects->getProject(id))->title, QStringLiteral("Изменён"));
    ProjectEntity noId = *read;
    noId.id.reset();
    // Without an id there is no row to address: the call changes nothing and returns 0 instead of
    // throwing.
    EXPECT_EQ(await(projects->updateProject(noId)), 0);

    EXPECT_EQ(await(projects->getProjectsCount()), 1);
    EXPECT_FALSE(await(projects->getProject(id + 100)));
    EXPECT_EQ(await(projects->deleteProjectById(id)), 1);
    // Deleting a row that is already gone is no error either; it reports 0 rows.
    EXPECT_EQ(await(projects->deleteProjectById(id)), 0);
    EXPECT_EQ(await(projects->getProjectsCount()), 0);
}

TEST_F(ProjectTreeRepositories, InsertFillsAnEmptyUuidAndDuplicateIdFails)
{
    ProjectEntity p;
    EXPECT_EQ(p.uuid, QString());
    const qint64 id = await(projects->insertProject(p));
    // The insert writes the generated uuid back into the caller's entity. 36 is the length of a
    // uuid in text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(p.uuid.size(), 36);
    EXPECT_EQ(await(projects->getProject(id))->uuid, p.uuid);
    p.id = id;
    // The entity now carries the id of an existing row. The insert must fail and not overwrite
    // that row.
    EXPECT_THROW(await(projects->insertProject(p)), DbError);
}

// The lookup compares the whole text without regard to case, and the LIKE wildcards % and _ count
// as ordinary characters. The misses below are patterns that would find a row if they were used as
// wildcards.
TEST_F(ProjectTreeRepositories, UuidLookupsIgnoreCaseAndWildcards)
{
    ProjectEntity a;
    a.uuid = QStringLiteral("abcdef01-0000-4000-8000-000000000001");
    await(projects->insertProject(a));
    ProjectEntity b;
    b.uuid = QStringLiteral("x_y%z");
    await(projects->insertProject(b));
    EXPECT_EQ(await(projects->getByUUID(a.uuid.toUpper()))->uuid, a.uuid);
    EXPECT_FALSE(await(projects->getByUUID(QStringLiteral("abcdef01%"))));
    // As a wildcard the final _ would stand for the last digit, 1, and find the first project.
    EXPECT_FALSE(await(projects->getByUUID(QStringLiteral("abcdef01-0000-4000-8000-00000000000_"))));
    // As a wildcard the second _ would stand for the % in the stored uuid.
    EXPECT_FALSE(await(projects->getByUUID(QStringLiteral("x_y_z"))));
    EXPECT_EQ(await(projects->getByUUID(QStringLiteral("X_Y%Z")))->uuid, b.uuid);

    RoomEntity room;
    room.uuid = QStringLiteral("abcdef01-0000-4000-8000-00000000000a");
    await(rooms->insertRoom(room));
    EXPECT_EQ(await(rooms->getByUUID(room.uuid->toUpper()))->uuid, room.uuid);
    EXPECT_FALSE(await(rooms->getByUUID(QStringLiteral("%"))));
}

TEST_F(ProjectTreeRepositories, EditedRestoreAndAbsentColumns)
{
    EXPECT_TRUE(await(projects->getIsEditedProjects()).isEmpty());
    const qint64 first = addProject(QStringLiteral("first"), 0, 10);
    ProjectEntity edited;
    edited.title = QStringLiteral("edited");
    // For a project, save() also marks it as edited. The first project was inserted without
    // save(), so it is missing from the edited list, while the restore list holds both.
    edited.save();
    edited.dateCreate = DateTimeValue {5, false};
    const qint64 second = await(projects->insertProject(edited));
    EXPECT_EQ(titles(await(projects->getIsEditedProjects())), QStringList {"edited"});
    const auto all = await(projects->getAllForRestore());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, first);
    EXPECT_EQ(all[1].id, second);

    // NULL version reads as 1, NULL uuid as empty text, NULL dateUpdate as the time of reading.
    exec(
        QStringLiteral("UPDATE Project SET version = NULL, uuid = NULL, dateUpdate = NULL, isDemo = NULL WHERE id = ?"),
        {first});
    // Fixes the time of reading at 777, so the value put in place of the NULL date can be compared
    // exactly.
    PinnedClock clock(777);
    const auto read = await(projects->getProject(first));
    EXPECT_EQ(read->version, 1);
    EXPECT_EQ(read->uuid, QString());
    EXPECT_EQ(read->isDemo, 0);
    EXPECT_EQ(read->dateUpdate, (DateTimeValue {777, false}));
}

TEST_F(ProjectTreeRepositories, WrongKindInARowFailsTheRead)
{
    const qint64 id = addProject(QStringLiteral("p"), 0, 1);
    // SQLite keeps text in a number column when it cannot convert it, so the insert of such a
    // value succeeds and the mismatch only shows on reading.
    exec(QStringLiteral("UPDATE Project SET version = ? WHERE id = ?"), {QStringLiteral("many"), id});
    EXPECT_THROW(await(projects->getProject(id)), RecordReadError);
    // One unreadable row fails the whole list; it is not skipped.
    EXPECT_THROW(await(projects->getAllProjects()), RecordReadError);
    // The version is readable again, but the date now is not, so the next read still fails. Once
    // the date is cleared, 2.9 is cut to 2.
    exec(QStringLiteral("UPDATE Project SET version = 2.9, dateUpdate = ? WHERE id = ?"),
        {QStringLiteral("bad date"), id});
    EXPECT_THROW(await(projects->getProject(id)), RecordReadError);
    exec(QStringLiteral("UPDATE Project SET dateUpdate = NULL WHERE id = ?"), {id});
    EXPECT_EQ(await(projects->getProject(id))->version, 2);
}

TEST_F(ProjectTreeRepositories, RoomsByProjectAndDeletion)
{
    const qint64 projectId = addProject(QStringLiteral("p"), 0, 1);
    EXPECT_TRUE(await(rooms->getByProjectId(projectId)).isEmpty());
    QList<qint64> ids;
    for (int i = 0; i < 3; ++i) {
        RoomEntity room;
        room.project = projectId;
        room.title = QStringLiteral("room %1").arg(i);
        // Each room gets a different door count, so the check on the third room also shows that
        // the values belong to the right row.
        room.doorCount = i;
        ids << await(rooms->insertRoom(room));
        EXPECT_EQ(room.uuid->size(), 36);
    }
    RoomEntity stray; // right project uuid, wrong row id: in no project's list
    stray.project = 0;
    stray.projectUUID = QStringLiteral("whatever");
    await(rooms->insertRoom(stray));

    auto list = await(rooms->getByProjectId(projectId));
    ASSERT_EQ(list.size(), 3);
    // The list comes back in the order in which the rooms were inserted.
    EXPECT_EQ(list[0].id, ids[0]);
    EXPECT_EQ(list[2].id, ids[2]);
    EXPECT_EQ(list[2].doorCount, 2);

    RoomEntity changed = list[1];
    changed.wallThickness = 0.2;
    EXPECT_EQ(await(rooms->updateRoom(changed)), 1);
    EXPECT_EQ(await(rooms->getRoom(ids[1]))->wallThickness, 0.2);

    // Absent columns read as zeros and the time of reading.
    exec(QStringLiteral("UPDATE Room SET wallThickness = NULL, doorCount = NULL, dateUpdate = NULL WHERE id = ?"),
        {ids[1]});
    PinnedClock clock(31);
    const auto read = await(rooms->getRoom(ids[1]));
    EXPECT_EQ(read->wallThickness, 0.0);
    EXPECT_EQ(read->doorCount, 0);
    EXPECT_EQ(read->dateUpdate, (DateTimeValue {31, false}));

    // A room keeps a uuid it already has.
    RoomEntity named;
    named.uuid = QStringLiteral("given");
    const qint64 namedId = await(rooms->insertRoom(named));
    EXPECT_EQ(await(rooms->getRoom(namedId))->uuid, QStringLiteral("given"));

    // Deleting a project leaves its rooms; deleting a room removes only its row.
    EXPECT_EQ(await(projects->deleteProjectById(projectId)), 1);
    EXPECT_EQ(await(rooms->getByProjectId(projectId)).size(), 3);
    // This row points at the room that is deleted next, so it shows whether the deletion reaches
    // the work lines.
    exec(QStringLiteral("INSERT INTO Work (room, title) VALUES (?, ?)"), {ids[0], QStringLiteral("w")});
    EXPECT_EQ(await(rooms->deleteRoomById(ids[0])), 1);
    EXPECT_FALSE(await(rooms->getRoom(ids[0])));
    auto db = await(provider->database());
    // COUNT(*) gives one row even for an empty table, so taking the first row is valid whatever
    // the deletion did.
    const qint64 works = await(db->run([](Connection& c) {
        return c.query(QStringLiteral("SELECT COUNT(*) AS n FROM Work"))
            .front()
            .value(QStringLiteral("n"))
            .toLongLong();
    }));
    EXPECT_EQ(works, 1);
}

} // namespace
