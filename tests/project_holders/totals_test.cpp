/*
 * Checks the project totals first as plain calculation on work and material lines built in memory,
 * then as a recalculation that writes to a test database. Materials are grouped by title and
 * near-equal price and charged in whole units, works cost count times price, and the project sum
 * adds the two. The stored tests share a fixture: they seed a project, recalculate it and read the
 * rows back.
 */
#include "await_task.h"
#include "project_fixture.h"

#include "core/services/project_totals.h"

#include <gtest/gtest.h>

namespace {

MaterialEntity material(std::optional<QString> title, std::optional<double> price, std::optional<double> count)
{
    MaterialEntity m;
    m.title = std::move(title);
    m.price = price;
    m.count = count;
    return m;
}

// Takes count before price, the reverse of material() above; the compiler can't catch a swap
// because both are optional doubles.
WorkEntity work(std::optional<double> count, std::optional<double> price)
{
    WorkEntity w;
    w.count = count;
    w.price = price;
    return w;
}

struct MaterialCase {
    const char* name;
    QList<MaterialEntity> lines;
    qint64 groups;
    double sum;
};

TEST(ProjectTotals, MaterialGroupsAndWholeUnitSums)
{
    const QString paint = QStringLiteral("Paint");
    // A group keeps the price of its first line: 350.00 and 350.05 give 2 * 350.00 = 700.0. Counts
    // are added within a group before rounding up, so 1.2 + 0.5 = 1.7 is charged as 2. The
    // rounding must also tolerate binary noise, since 0.1 + 2.7 + 0.2 can come out a hair above 3
    // and a bare ceiling would then charge 4.
    const std::vector<MaterialCase> cases = {
        {"no lines", {}, 0, 0.0},
        {"prices 350.00 and 350.05 share a group", {material(paint, 350.00, 1), material(paint, 350.05, 1)}, 1, 700.0},
        {"prices 350.00 and 350.15 make two", {material(paint, 350.00, 1), material(paint, 350.15, 1)}, 2, 700.15},
        {"a line within 0.1 of two groups joins the first",
            {material(paint, 350.00, 1), material(paint, 350.15, 1), material(paint, 350.08, 1)}, 2,
            2 * 350.00 + 350.15},
        {"different titles never share", {material(paint, 100, 1), material(QStringLiteral("Glue"), 100, 1)}, 2, 200.0},
        {"absent title, price and count count as empty and 0", {material(std::nullopt, std::nullopt, std::nullopt)}, 1,
            0.0},
        {"0.1 + 2.7 + 0.2 is charged as 3",
            {material(paint, 10, 0.1), material(paint, 10, 2.7), material(paint, 10, 0.2)}, 1, 30.0},
        {"1.2 + 0.5 at 100 is charged as 2", {material(paint, 100, 1.2), material(paint, 100, 0.5)}, 1, 200.0},
    };
    for (const MaterialCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProjectTotals::Result r = ProjectTotals::compute({}, c.lines);
        EXPECT_EQ(r.materialCount, c.groups);
        EXPECT_DOUBLE_EQ(r.materialSum, c.sum);
        EXPECT_DOUBLE_EQ(r.projectSum, c.sum);
    }
}

// The project, a room and each line all count what is bought: whole units at the
// unit price. The project groups its rooms' lines first; a room counts its own lines.
TEST(ProjectTotals, RoomsAndTheProjectCountWholeUnitsAsTheLinesDo)
{
    const QString paint = QStringLiteral("Paint");
    const QString glue = QStringLiteral("Glue");
    struct Case {
        const char* name;
        QList<MaterialEntity> lines;
        double room;
        double project;
    };
    // The third row separates the two rules: the room rounds 1.2 to 2 and 0.5 to 1 and pays 3 *
    // 100 = 300, while the project rounds 1.7 once and pays 200.
    const std::vector<Case> cases = {
        {"9.4 at 720 is bought as 10", {material(paint, 720, 9.4)}, 7200.0, 7200.0},
        {"0.1 + 2.7 + 0.2 of one line each", {material(paint, 10, 0.1 + 2.7 + 0.2)}, 30.0, 30.0},
        {"two lines of one material: each line whole in the room, grouped in the project",
            {material(paint, 100, 1.2), material(paint, 100, 0.5)}, 300.0, 200.0},
        {"absent count and price count as 0", {material(glue, std::nullopt, 2.5), material(glue, 5, std::nullopt)}, 0.0,
            0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(MaterialEntity::totalCost(c.lines), c.room);
        EXPECT_DOUBLE_EQ(ProjectTotals::materialSum(c.lines), c.project);
        EXPECT_DOUBLE_EQ(ProjectTotals::compute({}, c.lines).materialSum, c.project);
        double lineCosts = 0;
        for (const MaterialEntity& line : c.lines)
            lineCosts += ProjectTotals::materialCost(line.count.value_or(0), line.price.value_or(0));
        EXPECT_DOUBLE_EQ(lineCosts, c.room) << "a room is the sum its lines show";
    }
}

TEST(ProjectTotals, WorkLinesAtTheStoredClientPriceAndFloorAreas)
{
    RoomEntity kitchen;
    kitchen.squareFloor = 12.5;
    kitchen.title = QStringLiteral("Kitchen");
    RoomEntity hall; // no floor area, lines without numbers
    // A room's work count is its number of lines, not the sum of their quantities: three here,
    // costing 2 * 100 + 1.5 * 200 + 0 * 50 = 500.
    ProjectTotals::RoomWorks first {kitchen, {work(2, 100), work(1.5, 200), work(0, 50)}};
    ProjectTotals::RoomWorks second {hall, {work(std::nullopt, 100), work(3, std::nullopt)}};
    ProjectTotals::RoomWorks empty {RoomEntity(), {}};

    const ProjectTotals::Result r
        = ProjectTotals::compute({first, second, empty}, {material(QStringLiteral("Glue"), 300, 1.5)});

    ASSERT_EQ(r.rooms.size(), 3);
    EXPECT_EQ(r.rooms[0].workCount, 3.0);
    EXPECT_EQ(r.rooms[0].workSum, 500.0);
    EXPECT_EQ(r.rooms[0].title, kitchen.title); // nothing else of the room changes
    EXPECT_EQ(r.rooms[1].workCount, 2.0);
    EXPECT_EQ(r.rooms[1].workSum, 0.0);
    EXPECT_EQ(r.rooms[2].workCount, 0.0);
    EXPECT_EQ(r.workCount, 5);
    EXPECT_DOUBLE_EQ(r.workSum, 500.0);
    EXPECT_DOUBLE_EQ(r.projectSquare, 12.5);
    EXPECT_EQ(r.materialCount, 1);
    EXPECT_DOUBLE_EQ(r.materialSum, 600.0);
    EXPECT_DOUBLE_EQ(r.projectSum, 1100.0);
}

class StoredTotals : public ::testing::Test {
protected:
    // Declared before the provider, so the clock exists when the database is created and is
    // destroyed after it.
    PinnedClock clock;
    std::unique_ptr<DatabaseProvider> provider = TestDatabase::freshProvider();
};

TEST_F(StoredTotals, RecalculationStoresRoomsAndProjectAndMarksThem)
{
    const ProjectFixture::SeededProject seeded = ProjectFixture::seedProject(*provider, QStringLiteral("Flat"), 2);
    ProjectRepository projects(*provider);
    // Recalculation updates this shared object as well as the rows, so it is kept to compare its
    // version and sum with what was stored.
    auto project = std::make_shared<ProjectEntity>(*TestAwait::await(projects.getProject(seeded.id)));
    const qint64 version = project->version;

    EXPECT_TRUE(TestAwait::await(ProjectTotals::recalculate(*provider, project)));

    const ProjectEntity stored = *TestAwait::await(projects.getProject(seeded.id));
    // Two rooms with one work of 200 each give 2 and 400. The material is grouped across the
    // project, 3 * 300 = 900; rounding each 1.5 by itself would give 4 * 300 = 1200.
    EXPECT_EQ(stored.workCount, 2);
    EXPECT_DOUBLE_EQ(stored.workSum, 400.0);
    EXPECT_DOUBLE_EQ(stored.projectSquare, 25.0);
    EXPECT_EQ(stored.materialCount, 1);
    EXPECT_DOUBLE_EQ(stored.materialSum, 900.0); // 1.5 + 1.5 of one glue at 300
    EXPECT_DOUBLE_EQ(stored.projectSum, 1300.0);
    EXPECT_EQ(stored.version, version + 1);
    EXPECT_EQ(project->version, stored.version);
    EXPECT_DOUBLE_EQ(project->projectSum, 1300.0);
    const QList<RoomEntity> rooms = TestAwait::await(RoomRepository(*provider).getByProjectId(seeded.id));
    for (const RoomEntity& room : rooms) {
        EXPECT_EQ(room.workCount, 1.0);
        EXPECT_EQ(room.workSum, 200.0);
    }

    // Nothing differs now: the opening-time recalculation stores nothing.
    EXPECT_FALSE(TestAwait::await(ProjectTotals::recalculate(*provider, project, ProjectTotals::Store::WhenChanged)));
    // The unchanged version confirms that the false result means no write to the project.
    EXPECT_EQ(TestAwait::await(projects.getProject(seeded.id))->version, version + 1);
}

TEST_F(StoredTotals, AFailedStoreLeavesRowsAndTheProjectAsTheyWere)
{
    const ProjectFixture::SeededProject seeded = ProjectFixture::seedProject(*provider, QStringLiteral("Flat"), 2);
    auto project
        = std::make_shared<ProjectEntity>(*TestAwait::await(ProjectRepository(*provider).getProject(seeded.id)));
    const ProjectEntity before = *project;
    const QStringList rows = ProjectFixture::dump(*provider);
    // The trigger sits on Project only, so it leaves updates of the rooms alone and aborts at the
    // project's own row. The snapshot above was taken first as the state to return to.
    TestDatabase::exec(*provider,
        QStringLiteral(
            "CREATE TRIGGER fail_project BEFORE UPDATE ON Project BEGIN SELECT RAISE(ABORT, 'injected'); END"));

    EXPECT_THROW(TestAwait::await(ProjectTotals::recalculate(*provider, project)), std::exception);

    EXPECT_EQ(ProjectFixture::dump(*provider), rows); // the rooms' new sums were rolled back too
    // The shared object must not run ahead of the database: a raised version or a new sum would
    // describe a state that was never stored.
    EXPECT_EQ(project->version, before.version);
    EXPECT_DOUBLE_EQ(project->projectSum, before.projectSum);
}

} // namespace
