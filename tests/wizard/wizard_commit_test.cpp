// Writing the wizard's project: records, totals, the recalculation after it, and
// a failing write that leaves nothing behind.
#include "interface_language_scope.h"
#include "loop_check.h"
#include "wizard_fixture.h"

#include "bloc/project/project_bloc.h"
#include "bloc/room_edit/room_edit_bloc.h"
#include "data/repository/project_repository.h"

using namespace WizardFixture;

namespace {

SqlRows rows(WizardDb& db, const QString& sql, const QVariantList& args = {})
{
    return TestDatabase::query(*db.provider, sql, args);
}

// Section "walls" (wall area rule) with two works sharing a material, and an
// unpriced "extra" section work; a section "empty" with no picks.
struct CommitCase : WizardDb {
    // Kept as addWork() returned them, with the ids that the norms and the checks on stored works
    // need.
    SettingWorkEntity paint;
    SettingWorkEntity prime;
    SettingWorkEntity free;
    // Catalogue ids, which the stored material lines carry as settingMaterial.
    qint64 paintMaterial = 0;
    qint64 primer = 0;
    qint64 sand = 0;

    // The catalogue is stored in full before initialize(), and the room and the picks go to the
    // cubit afterwards. Works are picked in the order paint, prime, free, which is the order in
    // which the tests read them back by id.
    CommitCase()
    {
        // Keys are the works' unit numbers. Unit 7 maps to floor_area, so paint and prime are
        // counted by the 4 × 3 = 12 m² floor; unit 5 has no entry, so free gets the quantity 1.
        addSection(section(QStringLiteral("walls"), QStringLiteral(R"({"0":"wall_area","7":"floor_area"})"), 1));
        addSection(section(QStringLiteral("empty"), std::nullopt, 2));
        paint = addWork(QStringLiteral("walls"), work(std::nullopt, QStringLiteral("paint"), 7, 100.0, 80.0));
        prime = addWork(QStringLiteral("walls"), work(std::nullopt, QStringLiteral("prime"), 7, 50.0));
        free = addWork(QStringLiteral("walls"), work(std::nullopt, QStringLiteral("free"), 5, std::nullopt));
        paintMaterial = addMaterial(QStringLiteral("Краска"), 10.0);
        primer = addMaterial(QStringLiteral("Грунт"), 3.0);
        sand = addMaterial(QStringLiteral("Песок"), 1.0);
        // The last two arguments are consumption and unit: count × consumption ÷ unit gives 12 × 1
        // ÷ 2 = 6.
        addNorm(*paint.id, paintMaterial, 1.0, 2.0); // 12 m² → 6
        addNorm(*prime.id, paintMaterial, 1.0, 0.0); // unit 0 divides by 1 → +12
        addNorm(*prime.id, primer, 2.0, std::nullopt); // → 24
        addNorm(*prime.id, sand, 0.0, 1.0); // consumption 0: no line
        addNorm(*prime.id, 999, 1.0, 1.0); // no such material: skipped

        await(cubit->initialize());
        cubit->setRoomTitle(std::nullopt);
        cubit->setMeasures(4.0, 3.0, 2.7);
        cubit->addWindow(1.2, 1.5, 0.2, true);
        cubit->addDoor(0.8, 2.0, 0.0);
        cubit->addWorkPick(QStringLiteral("walls"), paint);
        cubit->addWorkPick(QStringLiteral("walls"), prime);
        cubit->addWorkPick(QStringLiteral("walls"), free);
    }
};

} // namespace

// The project the wizard makes is titled in the interface language in use.
TEST(WizardCommit, TheNewProjectIsTitledInTheInterfaceLanguage)
{
    const std::pair<const char*, const char*> cases[] = {{"ru", "Новый проект"}, {"en", "New project"}};
    for (const auto& [language, title] : cases) {
        // Lives for one round, and is made before the case so that commit() runs with it.
        InterfaceLanguageScope scope(QString::fromLatin1(language));
        CommitCase c;
        const std::optional<qint64> id = await(c.cubit->commit());
        ASSERT_TRUE(id) << language;
        const std::optional<ProjectEntity> project = await(ProjectRepository(*c.provider).getProject(*id));
        ASSERT_TRUE(project) << language;
        EXPECT_EQ(project->title, QString::fromUtf8(title)) << language;
    }
}

// Checks one commit in layers: the cubit's state, the project, its room, openings, headings, works
// and materials, and at last a recalculation that must agree with the stored totals.
TEST(WizardCommit, WritesTheWholeProject)
{
    InterfaceLanguageScope russian(QStringLiteral("ru"));
    CommitCase c;
    const std::optional<qint64> id = await(c.cubit->commit());
    ASSERT_TRUE(id);
    EXPECT_EQ(c.cubit->state().createdProjectId, id);
    EXPECT_FALSE(c.cubit->state().isSaving);
    EXPECT_FALSE(c.cubit->state().error);
    // A successful commit also records that the wizard has been shown; the failure test checks
    // that a failed one does not.
    EXPECT_EQ(await(c.storage->getWizardShown()), std::optional<bool>(true));

    const std::optional<ProjectEntity> project = await(ProjectRepository(*c.provider).getProject(*id));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->title, QStringLiteral("Новый проект"));
    EXPECT_EQ(project->version, 3);
    EXPECT_EQ(project->isEdited, 1);
    EXPECT_EQ(project->contractNum, QStringLiteral("0"));
    // The unpriced work is counted too, while the three norm lines that yield a quantity come down
    // to two materials.
    EXPECT_EQ(project->workCount, 3);
    EXPECT_EQ(project->materialCount, 2);
    // 1200 + 600 = 1800; the unpriced work adds 0.
    const double workSum = 12.0 * 100.0 + 12.0 * 50.0;
    // paint and prime need 6 + 12 = 18 of the shared material, so 180 + 72 = 252, and the project
    // comes to 2052.
    const double materialSum = (6.0 + 12.0) * 10.0 + 24.0 * 3.0;
    EXPECT_NEAR(project->workSum, workSum, 1e-9);
    EXPECT_NEAR(project->materialSum, materialSum, 1e-9);
    EXPECT_NEAR(project->projectSum, workSum + materialSum, 1e-9);
    EXPECT_NEAR(project->projectSquare, 12.0, 1e-9);

    const SqlRows room = rows(c, QStringLiteral("SELECT * FROM Room WHERE project = ?"), {*id});
    ASSERT_EQ(room.size(), 1u);
    const SqlRow& r = room.front();
    const qint64 roomId = r.value(QStringLiteral("id")).toLongLong();
    // No title was given, so the room gets a numbered default in the interface language.
    EXPECT_EQ(r.value(QStringLiteral("title")).toString(), QStringLiteral("Помещение 1"));
    EXPECT_EQ(r.value(QStringLiteral("type")).toLongLong(), 0);
    EXPECT_EQ(r.value(QStringLiteral("projectUUID")).toString(), project->uuid);
    // 2 × (4 + 3) × 2.7 = 37.8: the openings are not taken off here but kept apart in
    // squareWallHole, 1.2 × 1.5 + 0.8 × 2.0 = 3.4.
    EXPECT_NEAR(r.value(QStringLiteral("squareWall")).toDouble(), 37.8, 1e-9);
    EXPECT_NEAR(r.value(QStringLiteral("squareWallHole")).toDouble(), 3.4, 1e-9);
    // Equals the width of the one window; the door adds nothing.
    EXPECT_NEAR(r.value(QStringLiteral("holeSill")).toDouble(), 1.2, 1e-9);
    EXPECT_EQ(r.value(QStringLiteral("windowCount")).toLongLong(), 1);
    EXPECT_NEAR(r.value(QStringLiteral("workSum")).toDouble(), workSum, 1e-9);
    EXPECT_NEAR(r.value(QStringLiteral("materialCount")).toDouble(), 2.0, 1e-9);

    EXPECT_EQ(rows(c, QStringLiteral("SELECT id FROM Hole WHERE room = ?"), {roomId}).size(), 2u);
    // A Complex row belongs to a room drawn as an outline; this room was given by measures.
    EXPECT_TRUE(rows(c, QStringLiteral("SELECT id FROM Complex WHERE room = ?"), {roomId}).empty());
    const SqlRows headings = rows(
        c, QStringLiteral("SELECT applicability_uuid FROM WorkApplicability WHERE room = ? ORDER BY id"), {roomId});
    ASSERT_EQ(headings.size(), 2u); // the section without picks too
    EXPECT_EQ(headings[1].value(QStringLiteral("applicability_uuid")).toString(), QStringLiteral("empty"));

    const SqlRows works = rows(c,
        QStringLiteral(
            "SELECT settingWork, count, price, priceExec, roomUUID, projectUUID FROM Work WHERE room = ? ORDER BY id"),
        {roomId});
    ASSERT_EQ(works.size(), 3u);
    EXPECT_EQ(works[0].value(QStringLiteral("settingWork")).toLongLong(), *c.paint.id);
    EXPECT_NEAR(works[0].value(QStringLiteral("count")).toDouble(), 12.0, 1e-9);
    EXPECT_DOUBLE_EQ(works[0].value(QStringLiteral("priceExec")).toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(works[1].value(QStringLiteral("priceExec")).toDouble(), 50.0); // falls back to the price
    EXPECT_DOUBLE_EQ(works[2].value(QStringLiteral("count")).toDouble(), 1.0); // "count": 1
    EXPECT_DOUBLE_EQ(works[2].value(QStringLiteral("price")).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(works[2].value(QStringLiteral("priceExec")).toDouble(), 0.0);
    EXPECT_EQ(works[0].value(QStringLiteral("projectUUID")).toString(), project->uuid);

    const SqlRows materials = rows(
        c, QStringLiteral("SELECT settingMaterial, count, project FROM Material WHERE room = ? ORDER BY id"), {roomId});
    ASSERT_EQ(materials.size(), 2u); // one line per material; no line for consumption 0
    EXPECT_EQ(materials[0].value(QStringLiteral("settingMaterial")).toLongLong(), c.paintMaterial);
    EXPECT_NEAR(materials[0].value(QStringLiteral("count")).toDouble(), 18.0, 1e-9);
    EXPECT_EQ(materials[1].value(QStringLiteral("settingMaterial")).toLongLong(), c.primer);
    EXPECT_NEAR(materials[1].value(QStringLiteral("count")).toDouble(), 24.0, 1e-9);
    EXPECT_EQ(materials[1].value(QStringLiteral("project")).toLongLong(), *id);

    // The totals rule of the project holder then runs over what was written.
    auto bloc = makeStateHolder<ProjectBloc>(*c.provider);
    // Recomputes the totals from the stored rows. If the commit's own sums followed another rule,
    // the project would change here.
    bloc->add(ProjectRecalculateEvent {*id});
    ASSERT_TRUE(TestAwait::idleWithin(10000, bloc));
    const std::optional<ProjectEntity> after = await(ProjectRepository(*c.provider).getProject(*id));
    EXPECT_NEAR(after->workSum, workSum, 1e-6);
    EXPECT_NEAR(after->projectSum, workSum + materialSum, 1e-6);
}

// The room's section headings carry their works' count and sum, stored and as the
// room editor's works tab shows them on its first open.
TEST(WizardCommit, SectionHeadingsCountTheirWorksFromTheFirstOpen)
{
    CommitCase c;
    const std::optional<qint64> id = await(c.cubit->commit());
    ASSERT_TRUE(id);
    const qint64 roomId = rows(c, QStringLiteral("SELECT id FROM Room WHERE project = ?"), {*id})
                              .front()
                              .value(QStringLiteral("id"))
                              .toLongLong();
    const double walls = 12.0 * 100.0 + 12.0 * 50.0;
    // Formats both stored and loaded headings as uuid, count and sum. A missing number shows as
    // -1, so it cannot pass for 0.
    const auto headings = [](const QList<ApplicabilityEntity>& list) {
        QStringList out;
        for (const ApplicabilityEntity& heading : list)
            out << QStringLiteral("%1 %2 %3")
                       .arg(heading.applicability_uuid.value_or(QString()))
                       .arg(heading.count.value_or(-1))
                       .arg(heading.sum.value_or(-1));
        return out;
    };
    // The walls heading counts the unpriced work too and sums to 1800; the section without picks
    // has zeros, not nulls.
    const QStringList expected {QStringLiteral("walls 3 %1").arg(walls), QStringLiteral("empty 0 0")};

    // Raw rows are put into entities so that the same formatter serves both comparisons.
    QList<ApplicabilityEntity> stored;
    for (const SqlRow& row : rows(c,
             QStringLiteral("SELECT applicability_uuid, count, sum FROM WorkApplicability WHERE room = ? ORDER BY id"),
             {roomId})) {
        ApplicabilityEntity heading;
        heading.applicability_uuid = row.value(QStringLiteral("applicability_uuid")).toString();
        heading.count = row.value(QStringLiteral("count")).toLongLong();
        heading.sum = row.value(QStringLiteral("sum")).toDouble();
        stored << heading;
    }
    EXPECT_EQ(headings(stored), expected);

    // Headings stored stale (as a room written elsewhere may have them) are recounted.
    TestDatabase::exec(*c.provider, QStringLiteral("UPDATE WorkApplicability SET count = 0, sum = 0"));
    auto room = makeStateHolder<RoomEditBloc>(*c.provider);
    // This event names the project and room; the works event after it carries no ids and depends
    // on that order.
    room->add(RoomEditInitEvent {*id, roomId});
    room->add(RoomEditWorksInitEvent {});
    ASSERT_TRUE(TestAwait::idle(room));
    EXPECT_EQ(headings(*room->applicabilities()), expected);
}

// A room given by an outline instead of measures, in a wizard with no picks.
TEST(WizardCommit, OutlineAndTitle)
{
    WizardDb db;
    await(db.cubit->initialize());
    db.cubit->setRoomTitle(QStringLiteral("Кухня"));
    ComplexEntity outline;
    // Identity of an earlier copy: id, room and uuid must be replaced on writing, while the height
    // is carried over.
    outline.id = 77;
    outline.room = 0;
    outline.uuid = QStringLiteral("old");
    outline.data = QStringLiteral("{}");
    outline.height = 2.5;
    outline.squareFloor = 10.0;
    db.cubit->setComplex(outline);
    const std::optional<qint64> id = await(db.cubit->commit());
    ASSERT_TRUE(id);
    const SqlRows room
        = rows(db, QStringLiteral("SELECT id, title, type, length, squareFloor FROM Room WHERE project = ?"), {*id});
    ASSERT_EQ(room.size(), 1u);
    EXPECT_EQ(room.front().value(QStringLiteral("title")).toString(), QStringLiteral("Кухня"));
    // Type 1 marks a room with an outline, against 0 for one entered by measures.
    EXPECT_EQ(room.front().value(QStringLiteral("type")).toLongLong(), 1);
    // No measures were set, so length is 0, and the floor area comes from the outline.
    EXPECT_DOUBLE_EQ(room.front().value(QStringLiteral("length")).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(room.front().value(QStringLiteral("squareFloor")).toDouble(), 10.0);
    const SqlRows complex = rows(db, QStringLiteral("SELECT id, uuid, data, height FROM Complex WHERE room = ?"),
        {room.front().value(QStringLiteral("id"))});
    ASSERT_EQ(complex.size(), 1u);
    EXPECT_NE(complex.front().value(QStringLiteral("id")).toLongLong(), 77);
    EXPECT_NE(complex.front().value(QStringLiteral("uuid")).toString(), QStringLiteral("old"));
    EXPECT_DOUBLE_EQ(complex.front().value(QStringLiteral("height")).toDouble(), 2.5);
}

// Fails a commit late, after other rows have been written, then repeats it on the same cubit: the
// picks must survive the failure and the rows must not.
TEST(WizardCommit, FailureHalfwayLeavesNoRowAndRetryWritesOne)
{
    CommitCase c;
    // Counts are taken first and compared as differences, so the test does not depend on rows the
    // fixture may have stored.
    const qint64 projectsBefore = c.count(QStringLiteral("Project"));
    const qint64 roomsBefore = c.count(QStringLiteral("Room"));
    const qint64 worksBefore = c.count(QStringLiteral("Work"));
    const qint64 headingsBefore = c.count(QStringLiteral("WorkApplicability"));
    const qint64 holesBefore = c.count(QStringLiteral("Hole"));
    // The material lines come after the project, room, openings, headings and works.
    TestDatabase::exec(*c.provider,
        QStringLiteral(
            "CREATE TRIGGER fail_material BEFORE INSERT ON Material BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

    // The failure comes back as an empty result and a message in the state, not as an exception.
    EXPECT_FALSE(await(c.cubit->commit()));
    EXPECT_FALSE(c.cubit->state().isSaving);
    EXPECT_FALSE(c.cubit->state().createdProjectId);
    ASSERT_TRUE(c.cubit->state().error);
    EXPECT_TRUE(c.cubit->state().error->contains(QStringLiteral("disk full")));
    EXPECT_EQ(c.count(QStringLiteral("Project")), projectsBefore);
    EXPECT_EQ(c.count(QStringLiteral("Room")), roomsBefore);
    EXPECT_EQ(c.count(QStringLiteral("Work")), worksBefore);
    EXPECT_EQ(c.count(QStringLiteral("WorkApplicability")), headingsBefore);
    EXPECT_EQ(c.count(QStringLiteral("Hole")), holesBefore);
    // An unset flag passes as well as a stored false.
    EXPECT_NE(await(c.storage->getWizardShown()), std::optional<bool>(true));

    TestDatabase::exec(*c.provider, QStringLiteral("DROP TRIGGER fail_material"));
    EXPECT_TRUE(await(c.cubit->commit()));
    // Exactly one more than at the start, so the failed attempt left nothing for the retry to add
    // to.
    EXPECT_EQ(c.count(QStringLiteral("Project")), projectsBefore + 1);
    EXPECT_EQ(c.count(QStringLiteral("Room")), roomsBefore + 1);
}

// Two commits overlap: the second must see that the first is still saving and give up.
TEST(WizardCommit, SecondStartWhileSavingWritesNothing)
{
    CommitCase c;
    const qint64 before = c.count(QStringLiteral("Project"));
    // Not awaited yet: the coroutine runs up to its first suspension, by which time isSaving must
    // be set.
    QCoro::Task<std::optional<qint64>> first = c.cubit->commit();
    ASSERT_TRUE(c.cubit->state().isSaving);
    EXPECT_FALSE(await(c.cubit->commit()));
    // QCoro tasks are move-only, hence std::move. The first commit still finishes normally after
    // the refused one.
    EXPECT_TRUE(await(std::move(first)));
    EXPECT_EQ(c.count(QStringLiteral("Project")), before + 1);
}
