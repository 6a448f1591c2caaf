/*
 * Exercises the copying and deleting of whole projects and rooms directly on ProjectTreeDao, with
 * no state holder in between. Tests seed a project, usually dump the tables, run an operation and
 * then compare: by SQL conditions on the new or removed rows, and by a second dump for the rows
 * that must stay as they were. A project copy takes two steps before it is stored, since the
 * entity is prepared with copyOf and marked with save() first. The last test makes each operation
 * fail partway and expects no trace of it.
 */
#include "await_task.h"
#include "project_fixture.h"

#include "data/dao/project_tree_dao.h"

#include <gtest/gtest.h>

namespace {

using ProjectFixture::count;
using ProjectFixture::dump;
using TestAwait::await;

// A condition every copied row must meet: ?1 is the copy's project id, ?2 its uuid.
struct RowRule {
    // Both members point to string literals, and the condition is pasted into the query as SQL.
    const char* table;
    const char* condition;
};

class ProjectTree : public ::testing::Test {
protected:
    // Rows of the table in the project's rooms, and how many of them meet the condition.
    std::pair<qint64, qint64> rowsOf(const RowRule& rule, qint64 projectId, const QString& projectUUID)
    {
        const QString table = QLatin1String(rule.table);
        // A room names its project directly. The other tables are reached through their room, so a
        // row attached to the wrong room is not counted for this project.
        const QString inRooms = table == QLatin1String("Room")
            ? QStringLiteral("project = ?1")
            : QStringLiteral("room IN (SELECT id FROM Room WHERE project = ?1)");
        const QVariantList args {QVariant::fromValue(projectId), projectUUID};
        // ?2 is named once so that both arguments always bind.
        const QString base
            = QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2 AND ?2 IS NOT NULL").arg(table, inRooms);
        // The condition is put in brackets so that an OR inside it could not widen the filter on
        // the project's rooms.
        return {count(*provider, base, args),
            count(*provider, base + QStringLiteral(" AND (%1)").arg(QLatin1String(rule.condition)), args)};
    }

    static bool contains(const QStringList& all, const QStringList& part)
    {
        // Checks for a subset: extra rows in all are fine and an empty part passes. Copying adds
        // rows, so comparing two dumps for equality would not work there.
        for (const QString& row : part)
            if (!all.contains(row))
                return false;
        return true;
    }

    PinnedClock clock;
    std::unique_ptr<DatabaseProvider> provider = TestDatabase::freshProvider();
    // Declared after the provider it refers to, so it is built later and destroyed earlier.
    ProjectTreeDao tree {*provider};
};

TEST_F(ProjectTree, StoringACopyCopiesEveryRowWithNewIdentitiesAndNoDocumentLinks)
{
    const ProjectFixture::SeededProject source = ProjectFixture::seedProject(*provider, QStringLiteral("Flat"), 2);
    const QStringList before = dump(*provider);
    ProjectEntity copy = ProjectBloc::copyOf(*await(ProjectRepository(*provider).getProject(source.id)));
    // The entity is marked before it is stored; the rooms and their contents are not part of it
    // and come from the source id in the next call.
    copy.save();
    const qint64 copyId = await(tree.storeProjectCopy(copy, source.id));

    // Each rule compares the copy's uuids with those of rows outside the copy, so a reused uuid
    // fails it. In SQL a null in a NOT IN list also keeps the condition from being true, so every
    // row outside needs a uuid. In the roomUUID checks, room is the column of the outer row: its
    // id and uuid must lead to the same room.
    const std::vector<RowRule> rules = {
        {"Room",
            "projectUUID = ?2 AND uuid NOT IN (SELECT uuid FROM Room WHERE project <> ?1) AND title LIKE 'Room %'"
            " AND squareFloor = 12.5 AND workSum = 200 AND photo = 'room.jpg'"},
        {"Hole",
            "uuid NOT IN (SELECT uuid FROM Hole WHERE room NOT IN (SELECT id FROM Room WHERE project = ?1)) AND type = "
            "1 AND width = 0.9"},
        {"Complex",
            "uuid NOT IN (SELECT uuid FROM Complex WHERE room NOT IN (SELECT id FROM Room WHERE project = ?1)) AND "
            "data = '[]'"},
        {"WorkApplicability",
            "roomUUID = (SELECT uuid FROM Room r WHERE r.id = room) AND title = 'Walls'"
            " AND uuid NOT IN (SELECT uuid FROM WorkApplicability WHERE room NOT IN (SELECT id FROM Room WHERE project "
            "= ?1))"},
        {"Work",
            "roomUUID = (SELECT uuid FROM Room r WHERE r.id = room) AND projectUUID = ?2 AND report = 0 AND reportExec "
            "= 0"
            " AND reportUUID = '' AND reportUUIDExec = '' AND count = 2 AND price = 100 AND priceExec = 80"
            " AND uuid NOT IN (SELECT uuid FROM Work WHERE room NOT IN (SELECT id FROM Room WHERE project = ?1))"},
        {"Material",
            "project = ?1 AND account = 0 AND accountUUID = '' AND title = 'Glue' AND count = 1.5 AND price = 300"
            " AND uuid NOT IN (SELECT uuid FROM Material WHERE room NOT IN (SELECT id FROM Room WHERE project = ?1))"},
    };
    for (const RowRule& rule : rules) {
        SCOPED_TRACE(rule.table);
        // The condition "1" holds for every row, so this simply counts the source's rows: two per
        // table, one for each room.
        const auto [sourceRows, sourceMatching] = rowsOf({rule.table, "1"}, source.id, source.uuid);
        const auto [copyRows, copyMatching] = rowsOf(rule, copyId, copy.uuid);
        EXPECT_EQ(copyRows, sourceRows);
        // All copied rows have to meet the rule, not just some of them.
        EXPECT_EQ(copyMatching, copyRows);
        // Without this, a table that was empty on both sides would pass with 0 equal to 0.
        EXPECT_GT(copyRows, 0);
    }
    const ProjectEntity stored = *await(ProjectRepository(*provider).getProject(copyId));
    EXPECT_EQ(stored.uuid, copy.uuid);
    EXPECT_NE(stored.uuid, source.uuid);
    EXPECT_EQ(stored.photo, QStringLiteral("project.jpg"));
    EXPECT_TRUE(contains(dump(*provider), before)); // the source is untouched
}

TEST_F(ProjectTree, CopyingARoomKeepsItsProjectAndClearsDocumentLinks)
{
    const ProjectFixture::SeededProject source = ProjectFixture::seedProject(*provider, QStringLiteral("Flat"), 1);
    const QStringList before = dump(*provider);
    const std::optional<qint64> copied = await(tree.copyRoom(source.rooms.front().id));
    ASSERT_TRUE(copied);

    const QList<RoomEntity> rooms = await(RoomRepository(*provider).getByProjectId(source.id));
    ASSERT_EQ(rooms.size(), 2);
    // The copy is taken to be last in the list, and the id check below confirms it.
    const RoomEntity& copy = rooms.back();
    EXPECT_EQ(copy.id, copied);
    EXPECT_EQ(copy.title, rooms.front().title);
    EXPECT_EQ(copy.projectUUID, source.uuid);
    EXPECT_TRUE(isUuidV4(copy.uuid));
    EXPECT_NE(copy.uuid, rooms.front().uuid);
    EXPECT_EQ(copy.photo, QStringLiteral("room.jpg"));

    const QList<WorkEntity> works = await(WorkRepository(*provider).getListByRoomId(*copied));
    ASSERT_EQ(works.size(), 1);
    // The work keeps the project's uuid but takes the new room's, since a room copy stays within
    // its project.
    EXPECT_EQ(works[0].projectUUID, source.uuid);
    EXPECT_EQ(works[0].roomUUID, copy.uuid);
    // A null link and a 0 both count as no link; the same goes for null and empty uuids.
    EXPECT_EQ(works[0].report.value_or(0), 0);
    EXPECT_EQ(works[0].reportUUIDExec.value_or(QString()), QString());
    const QList<MaterialEntity> materials = await(MaterialRepository(*provider).getListByRoomId(*copied));
    ASSERT_EQ(materials.size(), 1);
    EXPECT_EQ(materials[0].project, source.id);
    EXPECT_EQ(materials[0].accountUUID.value_or(QString()), QString());
    EXPECT_TRUE(contains(dump(*provider), before));

    EXPECT_FALSE(await(tree.copyRoom(9999))); // a room that is gone copies nothing
}

TEST_F(ProjectTree, DeletingAProjectLeavesNoRowNamingItOrItsRooms)
{
    // Two rooms are required here, because the queries below have exactly two places for room ids
    // and two for room uuids.
    const ProjectFixture::SeededProject doomed = ProjectFixture::seedProject(*provider, QStringLiteral("Doomed"), 2);
    const ProjectFixture::SeededProject kept = ProjectFixture::seedProject(*provider, QStringLiteral("Kept"), 1);
    // This picks the rows whose text contains the kept project's uuid. Rows that name it by id
    // alone, such as its material, are not among them, which is why materials are counted
    // separately at the end.
    const QStringList keptRows = dump(*provider).filter(kept.uuid);
    // A room that names the project by its uuid alone, with an opening.
    TestDatabase::exec(*provider,
        QStringLiteral("INSERT INTO Room (project, projectUUID, uuid, title) VALUES (0, ?, ?, 'Stray')"),
        {doomed.uuid, QStringLiteral("99999999-0000-4000-8000-000000000000")});
    // The opening below can name its room only by id, so the id is looked up by the uuid just
    // inserted.
    const qint64 strayRoom = ProjectFixture::idOf(
        *provider, QStringLiteral("Room"), QStringLiteral("99999999-0000-4000-8000-000000000000"));
    TestDatabase::exec(*provider, QStringLiteral("INSERT INTO Hole (room, type) VALUES (?, 1)"), {strayRoom});

    await(tree.deleteProject(doomed.id));
    // The delete has to find the stray room by the project's uuid before it can reach this
    // opening, which knows nothing but the room id.
    EXPECT_EQ(count(*provider, QStringLiteral("SELECT COUNT(*) FROM Hole WHERE room = ?"), {strayRoom}), 0);

    // The keys come from the seeding result because the room rows themselves no longer exist at
    // this point.
    QVariantList roomIds;
    QVariantList roomUuids;
    for (const ProjectFixture::SeededRoom& room : doomed.rooms) {
        roomIds << room.id;
        roomUuids << room.uuid;
    }
    const QVariant id = QVariant::fromValue(doomed.id);
    // Each query looks for the project or its rooms by every key the table has, so a row left
    // behind under only one of them is found. Arguments bind by position: in roomIds + roomUuids
    // the ids fill ?1 and ?2 and the uuids ?3 and ?4.
    const std::vector<std::pair<const char*, QVariantList>> naming = {
        {"SELECT COUNT(*) FROM Project WHERE id = ?1 OR uuid = ?2", {id, doomed.uuid}},
        {"SELECT COUNT(*) FROM Room WHERE project = ?1 OR projectUUID = ?2", {id, doomed.uuid}},
        {"SELECT COUNT(*) FROM Hole WHERE room IN (?1, ?2)", roomIds},
        {"SELECT COUNT(*) FROM Complex WHERE room IN (?1, ?2)", roomIds},
        {"SELECT COUNT(*) FROM WorkApplicability WHERE room IN (?1, ?2) OR roomUUID IN (?3, ?4)", roomIds + roomUuids},
        {"SELECT COUNT(*) FROM Work WHERE room IN (?1, ?2) OR roomUUID IN (?3, ?4)", roomIds + roomUuids},
        {"SELECT COUNT(*) FROM Material WHERE room IN (?1, ?2) OR project = ?3", roomIds + QVariantList {id}},
        {"SELECT COUNT(*) FROM Account WHERE project = ?1 OR projectUUID = ?2", {id, doomed.uuid}},
        {"SELECT COUNT(*) FROM Report WHERE project = ?1 OR projectUUID = ?2", {id, doomed.uuid}},
        {"SELECT COUNT(*) FROM Rework WHERE projectUUID = ?1", {doomed.uuid}},
        {"SELECT COUNT(*) FROM ReworkWork WHERE workUUID = ?1", {doomed.rooms.front().workUUID}},
        {"SELECT COUNT(*) FROM Income WHERE projectUUID = ?1", {doomed.uuid}},
        {"SELECT COUNT(*) FROM Expense WHERE projectUUID = ?1 OR roomUUID IN (?2, ?3)",
            QVariantList {doomed.uuid} + roomUuids},
    };
    // The statement is printed on failure, since the expectation alone would not tell which table
    // still has rows.
    for (const auto& [sql, args] : naming)
        EXPECT_EQ(count(*provider, QString::fromLatin1(sql), args), 0) << sql;
    EXPECT_EQ(dump(*provider).filter(kept.uuid), keptRows);
    EXPECT_EQ(count(*provider, QStringLiteral("SELECT COUNT(*) FROM Material WHERE project = ?"), {kept.id}), 1);
}

TEST_F(ProjectTree, DeletingARoomRemovesItsRowsAndKeepsExpensesAndReworkLines)
{
    const ProjectFixture::SeededProject project = ProjectFixture::seedProject(*provider, QStringLiteral("Flat"), 2);
    // The first room is chosen because only that one has an expense and a rework line.
    const ProjectFixture::SeededRoom doomed = project.rooms.front();

    await(tree.deleteRoom(doomed.id));

    // Both rooms are checked for each table: the deleted one must have no row left and the other
    // must still have its one, so a delete that is too wide fails as well.
    for (const char* table : {"Room", "Hole", "Complex", "WorkApplicability", "Work", "Material"}) {
        const QString column
            = QLatin1String(table) == QLatin1String("Room") ? QStringLiteral("id") : QStringLiteral("room");
        EXPECT_EQ(count(*provider,
                      QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2 = ?").arg(QLatin1String(table), column),
                      {doomed.id}),
            0)
            << table;
        EXPECT_EQ(count(*provider,
                      QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2 = ?").arg(QLatin1String(table), column),
                      {project.rooms.back().id}),
            1)
            << table;
    }
    // The expense still names the deleted room by uuid. Money spent stays recorded, unlike when
    // the whole project is deleted.
    EXPECT_EQ(count(*provider, QStringLiteral("SELECT COUNT(*) FROM Expense WHERE roomUUID = ?"), {doomed.uuid}), 1);
    EXPECT_EQ(
        count(*provider, QStringLiteral("SELECT COUNT(*) FROM ReworkWork WHERE workUUID = ?"), {doomed.workUUID}), 1);
}

TEST_F(ProjectTree, AFailureMidwayLeavesTheDatabaseAsItWas)
{
    const ProjectFixture::SeededProject source = ProjectFixture::seedProject(*provider, QStringLiteral("Flat"), 2);
    ProjectEntity copy = ProjectBloc::copyOf(*await(ProjectRepository(*provider).getProject(source.id)));
    copy.save();
    // The trigger text says which statement fails, and run starts the operation that is expected
    // to reach it.
    struct Case {
        const char* name;
        const char* trigger;
        std::function<QCoro::Task<>()> run;
    };
    // The two copying cases are wrapped in a coroutine that drops their result, so that all four
    // fit one function type. The lambdas capture by reference and stay in this vector until each
    // task has been awaited, as a coroutine lambda must outlive its task.
    const std::vector<Case> cases = {
        {"storing a copy", "BEFORE INSERT ON Material",
            [&]() -> QCoro::Task<> {
                auto task = tree.storeProjectCopy(copy, source.id);
                co_await std::move(task);
            }},
        {"copying a room", "BEFORE INSERT ON Material",
            [&]() -> QCoro::Task<> {
                auto task = tree.copyRoom(source.rooms.front().id);
                co_await std::move(task);
            }},
        {"deleting a room", "BEFORE DELETE ON Room", [&]() { return tree.deleteRoom(source.rooms.front().id); }},
        {"deleting a project", "BEFORE DELETE ON Project", [&]() { return tree.deleteProject(source.id); }},
    };
    // All cases use the same source project, which works only because each one leaves the tables
    // unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In SQLite, RAISE(ABORT) undoes just the statement that fired it. Rows written earlier by
        // the same operation disappear only if its transaction is rolled back, and that is what
        // the dump comparison shows.
        TestDatabase::exec(*provider,
            QStringLiteral("CREATE TRIGGER injected %1 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                .arg(QLatin1String(c.trigger)));
        const QStringList before = dump(*provider);
        // The database error has to come out through the awaited task; an operation that swallowed
        // it would fail here even with the tables intact.
        EXPECT_THROW(await(c.run()), std::exception);
        EXPECT_EQ(dump(*provider), before);
        // The name is used again by the next case, and creating a second trigger under it would
        // fail.
        TestDatabase::exec(*provider, QStringLiteral("DROP TRIGGER injected"));
    }
}

} // namespace
