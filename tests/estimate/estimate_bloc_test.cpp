// The estimate holder over a fresh seeded database with the real repositories.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "bloc/estimate/estimate_bloc.h"
#include "constants/constants.h"
#include "data/repository/applicability_repository.h"
#include "data/repository/material_repository.h"
#include "data/repository/project_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/work_repository.h"
#include "loop_check.h"
#include "storage_fixtures.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The recorder looks a name up by the index of the state variant, so the names must stand in the
// order in which EstimateState lists its alternatives.
const char* const kStateNames[] = {"EstimateInitState", "EstimateInitedState", "EstimateInitErrorState",
    "EstimateUpdatePricesState", "EstimateGeneratedState", "EstimateGenerationCancelledState", "EstimateErrorState",
    "EstimateReportGenerated", "EstimateReworkGenerated", "EstimateAccountGenerated", "EstimateWorkDeleteState",
    "EstimateWorkEditInitState", "EstimateShareFailedState", "EstimateUpdateMaterialState", "EmptyState"};
// A state added to the variant without a name stops the build here instead of reading past the
// array. Only the length is compared, so two swapped names would still compile.
static_assert(std::size(kStateNames) == std::variant_size_v<EstimateState>);

// Every test gets its own database, one stored project and a holder over both. The helpers insert
// rows through the repositories, past the holder, so a test sets up its rows first and then calls
// load() to have them held. From there it sends one event at a time, compares the state names
// gathered in seen, and reads the tables directly to see what was written.
class EstimateBlocTest : public ::testing::Test {
protected:
    // The project goes in before the holder is made. The recorder is connected last, so the
    // holder's starting state is not among the recorded names.
    void SetUp() override
    {
        provider = TestDatabase::freshProvider();
        ProjectFields p;
        p.title = QStringLiteral("Flat");
        // The three percentages differ from zero, so a sum that ignores them can be told from one
        // that applies them.
        p.percent = 5;
        p.percentExec = 30;
        p.boostCoefficient = 10;
        project = ProjectEntity(p);
        // The id comes back from the insert. The tests dereference project.id, so it must be set
        // before any of them runs.
        project.id = TestAwait::await(ProjectRepository(*provider).insertProject(project));
        bloc = makeStateHolder<EstimateBloc>(*provider);
        QObject::connect(bloc.get(), &StateHolder::changed,
            [this] { seen << QString::fromLatin1(kStateNames[bloc->state().index()]); });
    }

    // Waits until the holder is idle, so the caller can read states and tables straight after. The
    // assertion needs a void function, and a timeout leaves only this helper, not the test that
    // called it.
    void send(EstimateEvent event)
    {
        bloc->add(std::move(event));
        ASSERT_TRUE(TestAwait::idleWithin(10000, bloc));
    }
    // Hands over the names recorded since the last call and empties the list, so each comparison
    // covers just the events sent in between.
    QStringList take()
    {
        const QStringList states = seen;
        seen.clear();
        return states;
    }

    // The returned room carries its new id, which addWork and addMaterial need to link their rows.
    RoomEntity addRoom(double squareFloor)
    {
        RoomFields f;
        f.project = project.id;
        f.projectUUID = project.uuid;
        f.title = QStringLiteral("Room");
        f.squareFloor = squareFloor;
        RoomEntity room(f);
        room.id = TestAwait::await(RoomRepository(*provider).insertRoom(room));
        return room;
    }
    // Without a section the work is stored with no applicability_uuid.
    WorkEntity addWork(const RoomEntity& room, double count, double price, std::optional<QString> section = {})
    {
        WorkFields f;
        f.room = room.id;
        f.roomUUID = room.uuid;
        f.projectUUID = project.uuid;
        f.title = QStringLiteral("Work");
        f.applicability = 1;
        f.applicability_uuid = section;
        f.measurement = 0;
        f.count = count;
        f.price = price;
        WorkEntity work(f);
        work.id = TestAwait::await(WorkRepository(*provider).insertWork(work));
        return work;
    }
    // Materials with the same title are what groupMaterialsFunction can put together, so the tests
    // choose titles to decide the groups.
    MaterialEntity addMaterial(const RoomEntity& room, const QString& title, double price, double count)
    {
        MaterialFields f;
        f.room = room.id;
        f.project = project.id;
        f.title = title;
        f.price = price;
        f.count = count;
        f.measurement = 0;
        MaterialEntity material(f);
        material.id = TestAwait::await(MaterialRepository(*provider).insertMaterial(material));
        return material;
    }
    // Reads the first column of the first row, so the query must return at least one row. COUNT(*)
    // does so even on an empty table.
    qint64 scalar(const QString& sql, const QVariantList& args = {})
    {
        return TestDatabase::query(*provider, sql, args).front().values().front().second.toLongLong();
    }
    // Keeps the rows in the order the database returns them. A query for several rows needs ORDER
    // BY before its result can be compared with a list.
    QList<qint64> column(const QString& sql, const QVariantList& args = {})
    {
        QList<qint64> out;
        for (const SqlRow& row : TestDatabase::query(*provider, sql, args))
            out << row.values().front().second.toLongLong();
        return out;
    }
    void load() { send(EstimateInitEvent {*project.id}); }

    // Declared before the holder, which works on a reference to it. Members are destroyed in
    // reverse order, so the database outlives the holder.
    std::unique_ptr<DatabaseProvider> provider;
    std::shared_ptr<EstimateBloc> bloc;
    ProjectEntity project;
    QStringList seen;
};

// Checks the stored totals, the version stamp and the order of the held works after one load, then
// loads again to see the stamp repeated.
TEST_F(EstimateBlocTest, LoadRecalculatesStampsAndSortsTheWorks)
{
    const RoomEntity first = addRoom(12.5);
    const RoomEntity second = addRoom(7.5);
    // A work of a section no longer in the catalogue, stored first.
    const WorkEntity deletedSection = addWork(second, 0, 0, QStringLiteral("00000000-0000-4000-8000-00000000dead"));
    // The three priced works give 16345 + 3440 + 10000 = 29785. The project's percentages do not
    // enter this sum.
    addWork(first, 46.7, 350);
    addWork(first, 17.2, 200);
    addWork(second, 20, 500);
    // The two lines of one title count together: 2.3 + 1.5 = 3.8 is taken as 4 at 450, which is
    // 1800. The third line, 0.4, is taken as 1 at 300. Together that is the 2100 expected below.
    addMaterial(first, QStringLiteral("Клей"), 450, 2.3);
    addMaterial(second, QStringLiteral("Клей"), 450.05, 1.5);
    addMaterial(second, QStringLiteral("Грунт"), 300, 0.4);

    load();
    EXPECT_EQ(take(), (QStringList {"EstimateInitedState"})); // the holder starts in the init state
    const auto stored = TestAwait::await(ProjectRepository(*provider).getProject(*project.id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->workCount, 4); // three priced lines and the one of the deleted section
    EXPECT_DOUBLE_EQ(stored->workSum, 29785);
    // Counts groups of one title, not rows: three lines are stored under two titles.
    EXPECT_EQ(stored->materialCount, 2);
    EXPECT_DOUBLE_EQ(stored->materialSum, 2100);
    EXPECT_DOUBLE_EQ(stored->projectSum, 31885);
    EXPECT_DOUBLE_EQ(stored->projectSquare, 20);
    EXPECT_EQ(stored->version, project.version + 1);
    EXPECT_EQ(stored->isEdited, 1);
    EXPECT_EQ(bloc->project()->version, stored->version);
    // Asserted, because back() on an empty list is undefined.
    ASSERT_EQ(bloc->works()->size(), 4);
    // The work was stored first and yet comes last, so the order is by section, with an unknown
    // section at the end.
    EXPECT_EQ(bloc->works()->back().id, deletedSection.id);
    const auto& state = std::get<EstimateInitedState>(bloc->state());
    EXPECT_EQ(state.works.get(), bloc->works().get()); // shared, not copied

    // Every load stamps again.
    load();
    // The holder now starts from the inited state, so the init state is a change and gets
    // announced, unlike on the first load.
    EXPECT_EQ(take(), (QStringList {"EstimateInitState", "EstimateInitedState"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT version FROM Project WHERE id = ?"), {*project.id}), project.version + 2);
}

TEST_F(EstimateBlocTest, UnknownProjectAndEditsBeforeLoad)
{
    // Nothing is loaded yet, so both events must pass without a single state, not even an error.
    send(EstimateWorkDeleteEvent {WorkEntity()});
    send(EstimateProjectSave {project});
    EXPECT_TRUE(take().isEmpty());

    load();
    take();
    // Kept to show that a failed load does not replace or drop the project held before it.
    const auto held = bloc->project();
    // The message is in the interface language.
    setLanguageShortening(QStringLiteral("ru"));
    send(EstimateInitEvent {9999});
    EXPECT_EQ(take(), (QStringList {"EstimateInitState", "EstimateInitErrorState"}));
    EXPECT_EQ(std::get<EstimateInitErrorState>(bloc->state()).message,
        QStringLiteral("Ошибка на шаге «загрузка проекта»: проект с id 9999 не найден в базе"));
    EXPECT_EQ(bloc->project(), held);
    // The same event is sent again under another language, so the message has to be built when the
    // load fails, not once in advance.
    setLanguageShortening(QStringLiteral("en"));
    send(EstimateInitEvent {9999});
    EXPECT_EQ(take(), (QStringList {"EstimateInitState", "EstimateInitErrorState"}));
    EXPECT_EQ(std::get<EstimateInitErrorState>(bloc->state()).message,
        QStringLiteral("Error at step “loading the project”: project with id 9999 not found in the database"));
}

TEST_F(EstimateBlocTest, DocumentsAreNumberedAfterTheHighestOfTheirKind)
{
    const RoomEntity room = addRoom(10);
    // The price can be traced to the executor act: 1200 raised by 10 %, less 5 %, less 30 % is
    // 1200 × 1.1 × 0.95 × 0.7 = 877.8 for one unit.
    const WorkEntity a = addWork(room, 2, 1200);
    const WorkEntity b = addWork(room, 1, 100);
    load();
    const QString uuid = bloc->project()->uuid;
    // Two acts of one kind and one of the other: each kind has its own count, so the third act is
    // number 1 again.
    for (bool isExec : {false, false, true})
        send(EstimateCreateReport {{a}, uuid, isExec});
    const QString kinds = QStringLiteral("SELECT number FROM Report WHERE projectUUID = ? AND isExec = ? ORDER BY id");
    EXPECT_EQ(column(kinds, {uuid, 0}), (QList<qint64> {1, 2}));
    EXPECT_EQ(column(kinds, {uuid, 1}), (QList<qint64> {1}));
    // The executor act prices the work by the executor rule: 2 × 877.8.
    EXPECT_NEAR(TestDatabase::query(*provider, QStringLiteral("SELECT workSum FROM Report WHERE isExec = 1"))
                    .front()
                    .values()
                    .front()
                    .second.toDouble(),
        1755.6, 1e-9);
    // Leaves a single act with number 2. Counting the rows would give 2 once more, while the
    // highest number plus one gives 3.
    TestDatabase::exec(*provider, QStringLiteral("DELETE FROM Report WHERE number = 1 AND isExec = 0"));
    send(EstimateCreateReport {{b}, uuid, false});
    EXPECT_EQ(column(kinds, {uuid, 0}), (QList<qint64> {2, 3}));

    // Invoices: after numbers 1 and 5, stored in that order, comes 6.
    TestDatabase::exec(
        *provider, QStringLiteral("INSERT INTO Account (projectUUID, number, uuid) VALUES (?, 1, 'x1')"), {uuid});
    TestDatabase::exec(
        *provider, QStringLiteral("INSERT INTO Account (projectUUID, number, uuid) VALUES (?, 5, 'x5')"), {uuid});
    // Only number 5 is left, so a number taken from the row count would be 2 and not 6.
    TestDatabase::exec(*provider, QStringLiteral("DELETE FROM Account WHERE number = 1"));
    const MaterialEntity m1 = addMaterial(room, QStringLiteral("Клей"), 50, 2.5);
    const MaterialEntity m2 = addMaterial(room, QStringLiteral("Грунт"), 10, 1);
    // The materials were inserted after the first load, so the estimate is loaded again before
    // they are invoiced.
    load();
    const QList<MaterialGroupEntity> groups = groupMaterialsFunction({m1, m2});
    send(EstimateCreateAccount {groups, uuid});
    // The list also holds the states of the loads and the acts, so only its last name is compared.
    EXPECT_EQ(take().back(), QStringLiteral("EstimateAccountGenerated"));
    // Number 1 is deleted and 5 is filtered out, which leaves just the new invoice.
    const SqlRow invoice = TestDatabase::query(
        *provider, QStringLiteral("SELECT number, materialCount, materialSum, uuid FROM Account WHERE number <> 5"))
                               .front();
    EXPECT_EQ(invoice.value(QStringLiteral("number")).toLongLong(), 6);
    EXPECT_EQ(invoice.value(QStringLiteral("materialCount")).toLongLong(), 2);
    // The count 2.5 is taken as 3, so the sum is 3 × 50 + 1 × 10 = 160.
    EXPECT_DOUBLE_EQ(invoice.value(QStringLiteral("materialSum")).toDouble(), 160);
    // The invoice is tied to its lines by its uuid, written on both Material rows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Material WHERE accountUUID = ?"),
                  {invoice.value(QStringLiteral("uuid"))}),
        2);
}

TEST_F(EstimateBlocTest, ReworkSkipsWorksAlreadyInItAndAFailedCreateLeavesNoRow)
{
    const RoomEntity room = addRoom(10);
    const WorkEntity work = addWork(room, 2, 100);
    load();
    take();
    const QString uuid = bloc->project()->uuid;
    send(EstimateCreateRework {{work}, uuid});
    // The holder creates the uuid itself, so it is read back from the single row.
    const QString reworkUUID = TestDatabase::query(*provider, QStringLiteral("SELECT uuid FROM Rework"))
                                   .front()
                                   .value(QStringLiteral("uuid"))
                                   .toString();
    // Sends the work that is already in the rework, so the link and the totals must stay as they
    // were.
    send(EstimateUpdateRework {{work}, reworkUUID});
    EXPECT_EQ(take(), (QStringList {"EstimateReworkGenerated"})); // the same kind again is not announced
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ReworkWork WHERE reworkUUID = ?"), {reworkUUID}), 1);
    const SqlRow rework
        = TestDatabase::query(*provider, QStringLiteral("SELECT workCount, workSum FROM Rework")).front();
    EXPECT_EQ(rework.value(QStringLiteral("workCount")).toLongLong(), 1);
    EXPECT_DOUBLE_EQ(rework.value(QStringLiteral("workSum")).toDouble(), 200); // raw price, whatever the discounts

    // The second work has no uuid: nothing of the new rework or act stays.
    WorkEntity unlinked = work;
    // With both keys cleared there is nothing left by which a row could be linked to this work.
    unlinked.uuid.reset();
    unlinked.id.reset();
    // The good work stands first, so a create that kept its partial writes would leave a row and a
    // link behind.
    send(EstimateCreateRework {{work, unlinked}, uuid});
    send(EstimateCreateReport {{work, unlinked}, uuid, false});
    // The one row is the rework created at the start.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Rework")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ReworkWork")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Report")), 0);
    // The good work must not stay marked with the uuid of an act that was never stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Work WHERE reportUUID IS NOT NULL")), 0);
}

TEST_F(EstimateBlocTest, ProjectSaveTakesItsOwnFieldsOntoTheStoredProject)
{
    load();
    // Another writer renames the project and raises its version meanwhile.
    TestDatabase::exec(
        *provider, QStringLiteral("UPDATE Project SET version = 40, title = 'Renamed' WHERE id = ?"), {*project.id});
    // A copy of the held project, read before the update above, so it still has the old title and
    // version, as an open form would.
    ProjectEntity form = *bloc->project();
    form.percent = 12;
    form.boostCoefficient = 3;
    form.contractNum = QStringLiteral("17");
    // Differs from both the held and the stored title, so it would show if the save wrote the
    // title of the form.
    form.title = QStringLiteral("Stale");
    send(EstimateProjectSave {form});
    const auto stored = TestAwait::await(ProjectRepository(*provider).getProject(*project.id));
    // A write made here goes above the stored version, never back to the form's.
    EXPECT_EQ(stored->version, 41);
    EXPECT_EQ(stored->title, QStringLiteral("Renamed"));
    EXPECT_EQ(stored->percent, 12);
    EXPECT_EQ(stored->boostCoefficient, 3);
    EXPECT_EQ(stored->contractNum, QStringLiteral("17"));
    // The held project takes the version found in the row, 40, while the write itself moves the
    // row on to 41.
    EXPECT_EQ(bloc->project()->version, 40);
}

TEST_F(EstimateBlocTest, WorkEditAndDeleteKeepTheHeadingAndRoomInStep)
{
    const RoomEntity room = addRoom(10);
    // A built-in section, so the work can be matched with the heading inserted below.
    const WorkEntity work = addWork(room, 2, 100, WorkEntity::builtInSectionUuids().at(1));
    ApplicabilityFields h;
    h.room = room.id;
    h.roomUUID = room.uuid;
    // The shared section uuid and the room tie the heading to the work.
    h.applicability_uuid = work.applicability_uuid;
    h.count = 1;
    // Equal to the work's 2 × 100, so heading and work agree before the edit.
    h.sum = 200;
    ApplicabilityEntity heading(h);
    heading.id = TestAwait::await(ApplicabilityRepository(*provider).insertApplicability(heading));
    load();
    take();

    send(EstimateWorkEditInit {work});
    // Asserted, since std::get on the next line throws for any other state.
    ASSERT_EQ(take(), (QStringList {"EstimateWorkEditInitState"}));
    // Copied, because the edit event below moves the holder to another state while the room and
    // heading are still needed.
    const auto init = std::get<EstimateWorkEditInitState>(bloc->state());
    EXPECT_EQ(init.applicability.id, heading.id);

    // The new values multiply to 120 × 3 = 360, which the heading's sum must follow, up from 200.
    send(EstimateWorkEditEvent {init.room, init.applicability, work, 120, 3});
    EXPECT_EQ(take(), (QStringList {"EstimateInitState", "EstimateInitedState"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum FROM WorkApplicability WHERE id = ?"), {*heading.id}), 360);
    const auto projectSum = scalar(QStringLiteral("SELECT workSum FROM Project WHERE id = ?"), {*project.id});
    // The edit leaves the project's row alone. Its sum is worked out on a load, and the last load
    // saw 2 × 100.
    EXPECT_EQ(projectSum, 200); // until the next load

    // Taken from the held list, because the local work still has the old price and count. It is a
    // copy, as the delete empties that list.
    WorkEntity edited = bloc->works()->front();
    send(EstimateWorkDeleteEvent {edited});
    EXPECT_EQ(take(), (QStringList {"EstimateWorkDeleteState"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Work")), 0);
    // The heading's row stays in the table with its count and sum back at zero.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count FROM WorkApplicability WHERE id = ?"), {*heading.id}), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT sum FROM WorkApplicability WHERE id = ?"), {*heading.id}), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT workSum FROM Room WHERE id = ?"), {*room.id}), 0);
    EXPECT_TRUE(bloc->works()->isEmpty());
}

TEST_F(EstimateBlocTest, MaterialDeleteRemovesTheGroupsLines)
{
    const RoomEntity room = addRoom(10);
    const MaterialEntity a = addMaterial(room, QStringLiteral("Клей"), 100, 1.2);
    // A slightly different price does not split the group: both lines share a title and are
    // deleted as one.
    const MaterialEntity b = addMaterial(room, QStringLiteral("Клей"), 100.05, 1);
    const MaterialEntity kept = addMaterial(room, QStringLiteral("Грунт"), 10, 1);
    load();
    take();
    // The event carries a group, not a row, so a single event must remove both stored lines.
    send(EstimateMaterialDeleteEvent {groupMaterialsFunction({a, b}).front()});
    EXPECT_EQ(take(), (QStringList {"EstimateUpdatePricesState"}));
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM Material")), (QList<qint64> {*kept.id}));
    ASSERT_EQ(bloc->materials()->size(), 1);
    // The state and the holder share one list, so there is no second copy to keep up to date.
    EXPECT_EQ(std::get<EstimateUpdatePricesState>(bloc->state()).materials.get(), bloc->materials().get());
}

} // namespace
