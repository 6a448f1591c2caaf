/*
 * Drives the room editor's bloc through its events against a fresh test database and checks the
 * emitted states, the data in memory and the stored rows. Where a catalogue is needed, sections,
 * works, materials and norms are stored first; then an init event opens the editor and further
 * events follow. The fixture records a name for each state change, send waits until the work is
 * done, and take hands over the names gathered so far. Materials follow from works through norms,
 * so many checks trace one chain: room size, work count, material count.
 */
#include "bloc/room_edit/room_edit_bloc.h"
#include "core/helpers/random_code_generator.h"
#include "data/repository/project_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_room_repository.h"
#include "data/repository/setting_work_group_repository.h"
#include "data/repository/setting_work_material_repository.h"
#include "data/repository/setting_work_repository.h"
#include "ground/uuid_generator.h"
#include "loop_check.h"
#include "room_rectangle.h"
#include "storage_fixtures.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Indexed by state().index(), so the names stand in the order of the variant's alternatives and a
// new state needs its name at the same position. The assertion below stops the build when the
// counts differ.
const char* const kStateNames[] = {"RoomEditInitBefore", "RoomEditRefreshState", "RoomInitState",
    "RoomMeasuresChangedState", "RoomHolesRefreshState", "RoomComplexRefreshState", "RoomEditComplexInitState",
    "ComplexDoNotSaveExitState", "RoomDoNotSaveState", "RoomEditSaveState", "RoomEditValidationErrorState",
    "RoomEditSaveErrorState", "RoomEditWorkRefreshState", "RoomEditMaterialRefreshState", "RoomWorksRefreshState",
    "RoomMaterialsRefreshState", "RoomApplicabilitiesRefreshState", "RoomWorksEditRefreshState"};
static_assert(std::size(kStateNames) == std::variant_size_v<RoomEditState>);

QStringList diagnostics;
void collectDiagnostics(QtMsgType, const QMessageLogContext&, const QString& message)
{
    diagnostics << message;
}

// Gives every size a plain number, the door fields included, so that none is left unset. In these
// tests type 0 serves as a window and type 1 as a door.
HoleEntity hole(qint64 type, double width, double height, qint64 sill)
{
    HoleFields f;
    f.type = type;
    f.doorType = 0;
    f.length = 0.0;
    f.width = width;
    f.height = height;
    f.doorWidth = 0.0;
    f.doorHeight = 0.0;
    f.sill = sill;
    return HoleEntity(f);
}

class RoomEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = TestDatabase::freshProvider();
        // A test should meet only the catalogue rows it adds itself, because a new room takes its
        // headings from the stored sections.
        for (const char* table :
            {"SettingApplicability", "SettingWork", "SettingWorkMaterial", "SettingMaterial", "SettingRoom"})
            TestDatabase::exec(*provider, QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(table)));
        ProjectFields p;
        p.title = QStringLiteral("Flat");
        ProjectEntity project(p);
        projectId = TestAwait::await(ProjectRepository(*provider).insertProject(project));
        bloc = makeStateHolder<RoomEditBloc>(*provider);
        QObject::connect(bloc.get(), &StateHolder::changed,
            [this] { seen << QString::fromLatin1(kStateNames[bloc->state().index()]); });
    }

    // Returns once the loop is idle, when the handlers have emitted their states and stored their
    // rows. On a timeout the ASSERT leaves only this helper, so the test goes on with the failure
    // recorded.
    void send(RoomEditEvent event)
    {
        bloc->add(std::move(event));
        ASSERT_TRUE(TestAwait::idleWithin(10000, bloc));
    }
    QStringList take()
    {
        const QStringList states = seen;
        seen.clear();
        return states;
    }

    // calc is JSON whose keys are measurement numbers and whose values name the room quantity that
    // a work so measured is counted by. nullopt leaves the section without one.
    QString addSection(const QString& title, std::optional<QString> calc, qint64 sort)
    {
        const QString uuid = UuidGenerator::v4();
        SettingApplicabilityEntity section(title, std::nullopt, sort, uuid, std::move(calc));
        TestAwait::await(SettingApplicabilityRepository(*provider).createSettingsApplicability(section));
        return uuid;
    }
    // The running number keeps the titles apart. The entity is taken back from the repository
    // because callers need the id it got when stored.
    SettingWorkEntity addWork(const QString& section, qint64 measurement, qint64 sill = 0)
    {
        SettingWorkFields f;
        f.title = QStringLiteral("Work %1").arg(++made);
        f.type = 0;
        f.applicability = 0;
        f.applicability_uuid = section;
        f.measurement = measurement;
        f.sill = sill;
        f.price = 10.0;
        f.isGroup = 0;
        f.uuid = UuidGenerator::v4();
        SettingWorkEntity work(f);
        work = TestAwait::await(SettingWorkRepository(*provider).saveSettingWork(work));
        return work;
    }
    SettingMaterialEntity addMaterial()
    {
        SettingMaterialFields f;
        f.title = QStringLiteral("Material %1").arg(++made);
        f.measurement = 0;
        f.unit = QStringLiteral("kg");
        f.price = 2.0;
        f.uuid = UuidGenerator::v4();
        SettingMaterialEntity material(f);
        material = TestAwait::await(SettingMaterialRepository(*provider).saveSettingMaterial(material));
        return material;
    }
    // A norm ties a material to a work: consumption is the amount per unit of the work's count.
    // With unit 1 and consumption 0.25, a work counted 40 needs 10.
    void addNorm(const SettingWorkEntity& work, const SettingMaterialEntity& material, double consumption, double unit)
    {
        SettingWorkMaterialFields f;
        f.settingWork = work.id;
        f.settingMaterial = material.id;
        f.consumption = consumption;
        f.unit = unit;
        f.uuid = UuidGenerator::v4();
        TestAwait::await(
            SettingWorkMaterialRepository(*provider).insertSettingWorkMaterial(SettingWorkMaterialEntity(f)));
    }
    // Reads the first column of the first row, so the query has to return at least one row, as
    // SELECT COUNT(*) does even when nothing matches.
    qint64 rows(const QString& sql, const QVariantList& args = {})
    {
        return TestDatabase::query(*provider, sql, args).front().values().front().second.toLongLong();
    }
    // -1 marks a missing line, which a test must tell from a line whose count is 0 or not set.
    double materialCount(qint64 settingMaterial)
    {
        for (const MaterialEntity& line : *bloc->materials())
            if (line.settingMaterial == settingMaterial)
                return line.count.value_or(0);
        return -1;
    }

    // Declared before the bloc, so it is destroyed only after the fixture has let go of the bloc.
    std::unique_ptr<DatabaseProvider> provider;
    std::shared_ptr<RoomEditBloc> bloc;
    qint64 projectId = 0;
    QStringList seen;
    int made = 0;
};

// Opens a room with a window, a door and a rectangle, then asks for the count of one work per
// case. The calc entry under the work's measurement picks the quantity; with no usable entry the
// work's own count stays.
TEST_F(RoomEditorTest, QuantityKindsFollowTheSectionCalcAndFallBackOnBadCalc)
{
    struct Case {
        const char* calc;
        qint64 measurement;
        qint64 sill;
        double expected;
    };
    // Differs from the computed results in the table, so a fallback can be recognised.
    const double own = 7;
    // The openings take 1.5 x 1.4 = 2.1 and 0.8 x 2.0 = 1.6 off the wall, which leaves 46.7 of
    // 50.4. The door's width of 0.8 comes off the floor perimeter, which leaves 17.2 of 18. The
    // window gives 1.5 + 2 x 1.4 = 4.3, or its width of 1.5 alone for a work with sill 1.
    const Case cases[] = {
        {R"({"1": "wall_area"})", 1, 0, 46.7},
        {R"({"0": "floor_perimeter"})", 0, 0, 17.2},
        {R"({"0": "window_perimeter"})", 0, 1, 1.5},
        {R"({"0": "window_perimeter"})", 0, 0, 4.3},
        {R"({"1": "wall_area"})", 0, 0, own}, // no entry
        {R"({"0": "count"})", 0, 0, own},
        {"{}", 0, 0, own},
        {"null", 0, 0, own},
        {"", 0, 0, own},
        {"[1]", 0, 0, own},
        {R"({"0": 3})", 0, 0, own},
    };
    std::vector<SettingWorkEntity> works;
    // The works keep the order of the cases, so one index pairs them below. made is read before
    // addWork raises it, which gives the sections the sort values 0, 1, 2 and so on.
    for (const Case& c : cases)
        works.push_back(
            addWork(addSection(QString::fromUtf8(c.calc), QString::fromUtf8(c.calc), made), c.measurement, c.sill));
    send(RoomEditInitEvent {projectId, std::nullopt});
    send(RoomHolesEditSaveEvent {std::nullopt, hole(0, 1.5, 1.4, 1)});
    send(RoomHolesEditSaveEvent {std::nullopt, hole(1, 0.8, 2.0, 0)});
    send(rectangle());
    for (std::size_t i = 0; i < works.size(); ++i) {
        WorkFields f;
        f.settingWork = works[i].id;
        f.count = own;
        diagnostics.clear();
        // Caught only around this one call, so messages from the events above do not blur the
        // count, and the former handler is back before the checks report.
        const QtMessageHandler previous = qInstallMessageHandler(collectDiagnostics);
        const double count = TestAwait::await(bloc->getCountByWork(WorkEntity(f)));
        qInstallMessageHandler(previous);
        EXPECT_NEAR(count, cases[i].expected, 1e-9) << cases[i].calc;
        // Only a calc that is no object of texts is reported, once.
        const bool malformed = QByteArray(cases[i].calc).isEmpty() || QByteArray(cases[i].calc) == "[1]"
            || QByteArray(cases[i].calc).contains(": 3");
        // "null" and "{}" stay silent, and so do an object without the work's key and the name
        // "count".
        EXPECT_EQ(diagnostics.filter(QStringLiteral("Error parsing calculations in getCountByWork: ")).size(),
            malformed ? 1 : 0)
            << cases[i].calc;
    }
}

// A room of 4 by 3 and 2.7 high has a perimeter of 14, hence 14 x 2.7 = 37.8 of wall, and a wall
// perimeter of twice the 14. A draft has no project and no headings.
TEST_F(RoomEditorTest, DraftRoomTakesTheRectangleAndACopyOfTheSketch)
{
    send(RoomEditDraftInitEvent {4, 3, 2.7, std::nullopt});
    const RoomEntity& room = *bloc->room();
    EXPECT_EQ(room.type, 1);
    EXPECT_DOUBLE_EQ(*room.squareFloor, 12);
    EXPECT_NEAR(*room.squareWall, 37.8, 1e-9);
    EXPECT_DOUBLE_EQ(*room.perimeterFloor, 14);
    EXPECT_DOUBLE_EQ(*room.perimeterWall, 28);
    EXPECT_TRUE(bloc->applicabilities()->isEmpty());
    EXPECT_FALSE(bloc->project());

    // The sketch's numbers differ from the rectangle's to show that they win: floor 10 instead of
    // 12, wall perimeter 26 instead of 28, height 2.5 instead of 2.7.
    ComplexFields sketch;
    sketch.id = 42;
    sketch.room = 9;
    sketch.height = 2.5;
    sketch.squareFloor = 10;
    sketch.perimeterWall = 26;
    send(RoomEditDraftInitEvent {4, 3, 2.7, ComplexEntity(sketch)});
    ASSERT_EQ(bloc->complexes()->size(), 1);
    // The copy has to lose the id 42 and the room 9, or it would still point at the row and the
    // room it was taken from.
    EXPECT_FALSE(bloc->complexes()->front().id);
    EXPECT_EQ(bloc->complexes()->front().room, 0);
    EXPECT_DOUBLE_EQ(*bloc->room()->squareFloor, 10);
    EXPECT_DOUBLE_EQ(*bloc->room()->perimeterWall, 26);
    EXPECT_DOUBLE_EQ(*bloc->room()->height, 2.5);
}

// One scripted session: each step works on what the earlier ones left, so a step cannot be moved
// or dropped alone. The lists fix the order of the states as well as their number, and an empty
// list means that the event emits nothing.
TEST_F(RoomEditorTest, HandlersEmitTheirStatesInOrderAndEqualStatesOnce)
{
    const QString section = addSection(QStringLiteral("Walls"), QStringLiteral(R"({"1": "wall_area"})"), 1);
    const SettingWorkEntity work = addWork(section, 1);
    // A group of two: one measured like the event (its count), one by its own section's floor area.
    const SettingWorkEntity likeEvent = addWork(section, 1);
    // Measurement 0 finds the "floor_area" entry, whereas the group event below is sent with
    // measurement 1, so this member cannot take over the event's count.
    const SettingWorkEntity byFloor
        = addWork(addSection(QStringLiteral("Floor"), QStringLiteral(R"({"0": "floor_area"})"), 2), 0);
    SettingWorkEntity group = addWork(section, 1);
    for (const SettingWorkEntity& member : {likeEvent, byFloor}) {
        SettingWorkGroupFields link;
        link.groupId = group.id;
        link.settingWork = member.id;
        link.uuid = UuidGenerator::v4();
        TestAwait::await(SettingWorkGroupRepository(*provider).insertSettingWorkGroup(SettingWorkGroupEntity(link)));
    }
    const SettingMaterialEntity shared = addMaterial();
    const SettingMaterialEntity own = addMaterial();
    // The shared material gets a norm from both members, so its one line has to add up two
    // amounts.
    addNorm(likeEvent, shared, 0.1, 1);
    addNorm(byFloor, shared, 0.5, 1);
    addNorm(byFloor, own, 1, 1);
    struct Step {
        RoomEditEvent event;
        QStringList states;
        std::function<void()> check = {};
    };
    const QStringList materials {"RoomMaterialsRefreshState"};
    // A title of blanks is taken by its own event without a state and refused only on save. The
    // second save in a row would repeat the validation error already shown, so nothing is emitted
    // for it.
    const std::vector<Step> steps = {
        {RoomEditInitEvent {projectId, std::nullopt}, {"RoomEditRefreshState"}},
        {RoomInitEvent {}, {"RoomInitState"}},
        {RoomEditWorksInitEvent {},
            {"RoomEditWorkRefreshState", "RoomApplicabilitiesRefreshState", "RoomWorksRefreshState"}},
        {RoomEditWorkAddEvent {work, 1, 10, 3},
            {"RoomMaterialsRefreshState", "RoomWorksRefreshState", "RoomEditWorkRefreshState",
                "RoomApplicabilitiesRefreshState"}},
        {RoomEditCalculateEvent {},
            {"RoomMaterialsRefreshState", "RoomWorksRefreshState", "RoomWorksEditRefreshState",
                "RoomEditWorkRefreshState", "RoomApplicabilitiesRefreshState"}},
        {rectangle(),
            {"RoomMeasuresChangedState", "RoomMaterialsRefreshState", "RoomWorksRefreshState",
                "RoomApplicabilitiesRefreshState"}},
        {RoomEditTitleEvent {QStringLiteral("   ")}, {}},
        {RoomHolesEditSaveEvent {std::nullopt, hole(0, 1, 1, 0)},
            {"RoomMeasuresChangedState", "RoomHolesRefreshState", "RoomComplexRefreshState"}},
        {RoomHolesCopyEvent {0}, {"RoomMeasuresChangedState", "RoomHolesRefreshState", "RoomComplexRefreshState"}},
        {RoomEditComplexInitEvent {}, {"RoomEditComplexInitState"}},
        {RoomEditMaterialsInitEvent {}, {"RoomEditMaterialRefreshState", "RoomMaterialsRefreshState"}},
        {RoomEditMaterialAddNewEvent {QStringLiteral("Glue"), 99, 1, 1}, materials},
        {RoomEditMaterialEditEvent {0, 99, 2, 2}, materials}, // a second materials state is still delivered
        {RoomEditWorkDelete {section, 0, 0},
            {"RoomMaterialsRefreshState", "RoomApplicabilitiesRefreshState", "RoomWorksRefreshState"}},
        {RoomEditWorkGroupAddEvent {group, 1, 7},
            {"RoomMaterialsRefreshState", "RoomEditWorkRefreshState", "RoomWorksRefreshState",
                "RoomApplicabilitiesRefreshState"},
            [&] {
                // The members stand as the last two works, in the order in which they were linked
                // to the group.
                const WorkEntity& first = bloc->works()->at(bloc->works()->size() - 2);
                const WorkEntity& second = bloc->works()->back();
                EXPECT_EQ(first.settingWork, likeEvent.id);
                EXPECT_DOUBLE_EQ(*first.count, 7) << "measured like the event: the event's count";
                EXPECT_EQ(second.settingWork, byFloor.id);
                EXPECT_DOUBLE_EQ(*second.count, 20) << "measured otherwise: its section's floor area";
                // Both norms name this material, so one line holds 0.7 + 10 = 10.7.
                EXPECT_DOUBLE_EQ(materialCount(*shared.id), 7 * 0.1 + 20 * 0.5);
                EXPECT_DOUBLE_EQ(materialCount(*own.id), 20);
            }},
        {RoomEditMaterialDeleteEvent {1}, materials,
            [&] {
                EXPECT_EQ(materialCount(*shared.id), -1) << "the shared line goes";
                EXPECT_EQ(bloc->removedMaterials().back().settingMaterial, shared.id);
                EXPECT_EQ(bloc->materials()->size(), 2);
                EXPECT_DOUBLE_EQ(materialCount(*own.id), 20) << "the others stay";
            }},
        {RoomEditSaveEvent {}, {"RoomEditValidationErrorState"}},
        {RoomEditSaveEvent {}, {}, [&] { EXPECT_EQ(bloc->room()->title, QStringLiteral("   ")); }},
        {RoomEditTitleEvent {QStringLiteral("Hall")}, {}},
        {RoomEditSaveEvent {}, {"RoomEditInitBefore", "RoomEditRefreshState", "RoomEditSaveState"},
            [&] {
                // The totals count the lines left: glue 2 x 2 and the norm line 20 x 2.
                EXPECT_DOUBLE_EQ(bloc->room()->materialCount, 2);
                EXPECT_DOUBLE_EQ(bloc->room()->materialSum, 44);
            }},
        {RoomDoNotSaveEvent {}, {"RoomDoNotSaveState"}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        send(steps[i].event);
        EXPECT_EQ(take(), steps[i].states) << "step " << i;
        if (steps[i].check)
            steps[i].check();
    }
    EXPECT_EQ(bloc->materials()->front().unit, QStringLiteral("шт."));
}

// The two events are added without waiting in between, so nothing left over from the first may
// overwrite the second: the floor is 6 x 3 = 18, not the 20 of 5 x 4.
TEST_F(RoomEditorTest, QuickRectangleEventsEndWithTheLastValues)
{
    send(RoomEditInitEvent {projectId, std::nullopt});
    bloc->add(rectangle(5, 4));
    bloc->add(rectangle(6, 3));
    ASSERT_TRUE(TestAwait::idleWithin(10000, bloc));
    EXPECT_DOUBLE_EQ(*bloc->room()->width, 3);
    EXPECT_DOUBLE_EQ(*bloc->room()->squareFloor, 18);
}

// Two works feed one material: 40 x 0.25 = 10, then 8 x 0.25 = 2 more makes 12. Cutting the first
// work to 30 leaves 7.5 + 2 = 9.5, so an edit replaces the work's earlier share and does not add
// to it.
TEST_F(RoomEditorTest, NormAmountsFollowWorkAddsAndEdits)
{
    const QString section = addSection(QStringLiteral("Floor"), QStringLiteral(R"({"1": "floor_area"})"), 1);
    const SettingWorkEntity first = addWork(section, 1);
    const SettingWorkEntity second = addWork(section, 1);
    const SettingWorkEntity broken = addWork(section, 1);
    const SettingMaterialEntity material = addMaterial();
    addNorm(first, material, 0.25, 1);
    addNorm(second, material, 0.25, 1);
    addNorm(broken, material, 1, 0); // a norm per nothing gives no amount
    send(RoomEditInitEvent {projectId, std::nullopt});
    send(RoomEditWorkAddEvent {first, 1, 10, 40});
    EXPECT_DOUBLE_EQ(materialCount(*material.id), 10);
    send(RoomEditWorkAddEvent {second, 1, 10, 8});
    EXPECT_DOUBLE_EQ(materialCount(*material.id), 12);
    // The norm with unit 0 must leave the 12 as it is, for a division by it would make the count
    // infinite.
    send(RoomEditWorkAddEvent {broken, 1, 10, 5});
    EXPECT_DOUBLE_EQ(materialCount(*material.id), 12);
    send(RoomEditWorkEditEvent {section, 0, 0, 10, 30});
    EXPECT_DOUBLE_EQ(materialCount(*material.id), 9.5);
    EXPECT_TRUE(std::isfinite(materialCount(*material.id)));
}

// The material line is stored and tied to an invoice, then vanishes while the width is 0. Once the
// width is back, the line must return with its old id and account, or the next save would no
// longer find the invoiced row. The counts are 20 x 0.5 = 10 before and 15 x 0.5 = 7.5 after.
TEST_F(RoomEditorTest, RetypingTheWidthKeepsAnInvoicedLine)
{
    const QString section = addSection(QStringLiteral("Floor"), QStringLiteral(R"({"1": "floor_area"})"), 1);
    const SettingWorkEntity work = addWork(section, 1);
    const SettingMaterialEntity material = addMaterial();
    addNorm(work, material, 0.5, 1);
    send(RoomEditInitEvent {projectId, std::nullopt});
    send(RoomEditTitleEvent {QStringLiteral("Hall")});
    send(rectangle(5, 4));
    send(RoomEditWorkAddEvent {work, 1, 10, 1});
    // The work came in with count 1; recalculating sets it to the floor area of 20.
    send(RoomEditCalculateEvent {});
    EXPECT_DOUBLE_EQ(materialCount(*material.id), 10);
    send(RoomEditSaveEvent {});
    // Writes straight into the bloc's list. The id is copied out because the reference does not
    // outlive the size change that empties the list.
    MaterialEntity& line = bloc->materials()->front();
    const qint64 id = *line.id;
    line.account = 5;
    line.accountUUID = QStringLiteral("invoice");
    send(rectangle(5, 0)); // the width cleared while retyping
    EXPECT_TRUE(bloc->materials()->isEmpty());
    send(rectangle(5, 3));
    ASSERT_EQ(bloc->materials()->size(), 1);
    EXPECT_EQ(bloc->materials()->front().id, id);
    EXPECT_EQ(bloc->materials()->front().account, 5);
    EXPECT_DOUBLE_EQ(materialCount(*material.id), 7.5);
    send(RoomEditSaveEvent {});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Material WHERE id = ? AND account = 5"), {id}), 1);
}

// Two sorts of line share the list: those computed from norms, which follow the room size, and
// those typed by hand, which keep their count until the user deletes them. "Грунт" shows that a
// typed 0 is no reason to drop a line.
TEST_F(RoomEditorTest, HandAddedMaterialsOutliveASizeChangeAndSave)
{
    const QString section = addSection(QStringLiteral("Floor"), QStringLiteral(R"({"1": "floor_area"})"), 1);
    const SettingWorkEntity fed = addWork(section, 1);
    const SettingWorkEntity plain = addWork(section, 1); // a work without norms
    const SettingMaterialEntity material = addMaterial();
    addNorm(fed, material, 0.5, 1);
    send(RoomEditInitEvent {projectId, std::nullopt});
    send(RoomEditTitleEvent {QStringLiteral("Hall")});
    send(rectangle(5, 4));
    send(RoomEditWorkAddEvent {plain, 1, 10, 1});
    send(RoomEditMaterialAddNewEvent {QStringLiteral("Краска"), 0, 300, 5});
    send(RoomEditMaterialAddNewEvent {QStringLiteral("Грунт"), 0, 100, 0}); // typed 0 stays too
    send(RoomEditSaveEvent {});
    const qint64 roomId = *bloc->room()->id;
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Material WHERE room = ?"), {roomId}), 2);

    // A room whose works have no norms keeps every line through size changes.
    send(rectangle(6, 4));
    send(RoomEditCalculateEvent {});
    send(RoomEditSaveEvent {});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Material WHERE room = ?"), {roomId}), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Material WHERE room = ? AND title = ? AND count = 5"),
                  {roomId, QStringLiteral("Краска")}),
        1);

    // A norm-fed line beside them is recomputed; the hand-added ones keep their counts.
    send(RoomEditWorkAddEvent {fed, 1, 10, 24});
    EXPECT_DOUBLE_EQ(materialCount(*material.id), 12);
    // back() is the norm line, added last. The next size change overwrites the 99 with 20 x 0.5 =
    // 10.
    bloc->materials()->back().count = 99.0; // typed over the norm's amount
    send(rectangle(5, 4));
    EXPECT_DOUBLE_EQ(materialCount(*material.id), 10);
    send(rectangle(5, 0)); // a work at 0 takes its norm line with it
    EXPECT_EQ(materialCount(*material.id), -1);
    ASSERT_EQ(bloc->materials()->size(), 2);
    send(rectangle(5, 3));
    EXPECT_DOUBLE_EQ(materialCount(*material.id), 7.5);
    send(RoomEditSaveEvent {});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Material WHERE room = ?"), {roomId}), 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Material WHERE room = ? AND title = ? AND count = 0"),
                  {roomId, QStringLiteral("Грунт")}),
        1);

    // The user's own removal still removes.
    send(RoomEditMaterialDeleteAllEvent {});
    // Recalculating straight after the removal must not bring the typed lines back.
    send(RoomEditCalculateEvent {});
    send(RoomEditSaveEvent {});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Material WHERE room = ? AND title = ?"),
                  {roomId, QStringLiteral("Краска")}),
        0);
}

// Follows one room from its first save through a second. The totals take the two works under
// Walls, 50 + 30 = 80 at count 1 each; the loose work, whose section is unknown, is stored as a
// third row but stays out of them.
TEST_F(RoomEditorTest, SaveWritesEveryChildUnderTheNewRoomAndDeletesRemovedRows)
{
    const QString walls = addSection(QStringLiteral("Walls"), std::nullopt, 1);
    addSection(QStringLiteral("Floor"), std::nullopt, 2);
    const SettingWorkEntity work = addWork(walls, 2);
    const SettingMaterialEntity material = addMaterial();
    addNorm(work, material, 1, 1);
    // SQL LIKE reads the underscore in "A_1" as any one character, so this preset would pass for a
    // match if the room's title were used as a pattern.
    SettingRoomFields preset;
    preset.title = QStringLiteral("AB1");
    TestAwait::await(SettingRoomRepository(*provider).insertSettingRoom(SettingRoomEntity(preset)));

    send(RoomEditInitEvent {projectId, std::nullopt});
    send(RoomEditTitleEvent {QStringLiteral("A_1")});
    send(RoomEditWorkAddEvent {work, 2, 50, 1});
    send(RoomEditWorkAddEvent {work, 2, 30, 1});
    send(RoomEditWorkAddNewEvent {QStringLiteral("Loose"), QStringLiteral("no-such-section"), 0, 2, 100, 1});
    send(RoomEditMaterialAddNewEvent {QStringLiteral("Paint"), 0, 3, 2});
    send(RoomHolesEditSaveEvent {std::nullopt, hole(0, 1, 1, 0)});
    send(RoomEditComplexSaveEvent {std::nullopt, ComplexEntity(), false});
    take();
    send(RoomEditSaveEvent {});
    EXPECT_EQ(take(), (QStringList {"RoomEditInitBefore", "RoomEditRefreshState", "RoomEditSaveState"}));

    const RoomEntity& room = *bloc->room();
    ASSERT_TRUE(room.id);
    EXPECT_TRUE(isUuidV4(room.uuid));
    EXPECT_DOUBLE_EQ(*room.workCount, 2);
    EXPECT_DOUBLE_EQ(*room.workSum, 80);
    EXPECT_DOUBLE_EQ(room.materialCount, 2);
    const QVariantList byRoom {*room.id};
    for (const char* table : {"Hole", "Complex", "WorkApplicability", "Work", "Material"})
        EXPECT_GT(
            rows(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE room = ?").arg(QLatin1String(table)), byRoom), 0)
            << table;
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Work WHERE room = ?"), byRoom), 3);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT COUNT(*) FROM Work WHERE room = ? AND roomUUID = ?"), {*room.id, *room.uuid}), 3);
    // "A_1" is no prefix of "AB1", so it becomes a preset of its own.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM SettingRoom WHERE title = 'A_1'")), 1);
    // The new work and the new material made their catalogue entries as every catalogue
    // change is made, so that they go up with the next sync: a uuid, the mark, version 1.
    for (const auto& [table, title] : {std::pair {"SettingWork", "Loose"}, std::pair {"SettingMaterial", "Paint"}}) {
        SCOPED_TRACE(table);
        const SqlRows made = TestDatabase::query(*provider,
            QStringLiteral("SELECT uuid, isEdited, version FROM \"%1\" WHERE title = ?").arg(QLatin1String(table)),
            {QString::fromUtf8(title)});
        ASSERT_EQ(made.size(), 1u);
        EXPECT_TRUE(isUuidV4(made.front().value(QStringLiteral("uuid")).toString()));
        EXPECT_EQ(made.front().value(QStringLiteral("isEdited")).toLongLong(), 1);
        EXPECT_EQ(made.front().value(QStringLiteral("version")).toLongLong(), 1);
    }

    send(RoomEditWorkDelete {walls, 0, 0}); // also removes the shared material line
    send(RoomEditMaterialDeleteAllEvent {});
    send(RoomEditSaveEvent {});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Work WHERE room = ?"), byRoom), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Material WHERE room = ?"), byRoom), 0);
    EXPECT_DOUBLE_EQ(bloc->room()->materialCount, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM SettingRoom WHERE title = 'A_1'")), 1);
}

// A trigger makes the insert of the paint fail, which has to undo the whole save. No room, heading
// or preset row may remain, and the objects in memory must not keep ids of rows that were rolled
// back, so that the retry below inserts them as new.
TEST_F(RoomEditorTest, AFailingSaveStoresNothingAndSaysSo)
{
    addSection(QStringLiteral("Walls"), std::nullopt, 1);
    send(RoomEditInitEvent {projectId, std::nullopt});
    send(RoomEditTitleEvent {QStringLiteral("Kitchen")});
    send(RoomEditMaterialAddNewEvent {QStringLiteral("Paint"), 0, 3, 2});
    TestDatabase::exec(*provider,
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Material BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const qint64 roomsBefore = rows(QStringLiteral("SELECT COUNT(*) FROM Room"));
    take();
    send(RoomEditSaveEvent {});
    const QStringList states = take();
    ASSERT_EQ(states, (QStringList {"RoomEditInitBefore", "RoomEditSaveErrorState"}));
    EXPECT_TRUE(std::get<RoomEditSaveErrorState>(bloc->state()).error.contains(QStringLiteral("disk full")));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Room")), roomsBefore);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT COUNT(*) FROM WorkApplicability WHERE room IS NOT NULL AND title = 'Walls'")), 0);
    EXPECT_FALSE(bloc->room()->id);
    EXPECT_FALSE(bloc->applicabilities()->front().id);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM SettingRoom")), 0);

    TestDatabase::exec(*provider, QStringLiteral("DROP TRIGGER refuse"));
    send(RoomEditSaveEvent {});
    EXPECT_EQ(take(), (QStringList {"RoomEditInitBefore", "RoomEditRefreshState", "RoomEditSaveState"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Room")), roomsBefore + 1);
}

// On a stored room, changes to openings and outlines reach the database at once, before any save.
// Leaving without saving therefore has to reverse them: the deleted rows come back under their old
// ids and the copy is removed.
TEST_F(RoomEditorTest, LeavingWithoutSavingUndoesStoredOpeningAndOutlineChanges)
{
    send(RoomEditInitEvent {projectId, std::nullopt});
    send(RoomEditTitleEvent {QStringLiteral("Bath")});
    send(RoomHolesEditSaveEvent {std::nullopt, hole(0, 1, 1, 0)});
    ComplexFields outline;
    outline.data = QStringLiteral("{}");
    send(RoomEditComplexSaveEvent {std::nullopt, ComplexEntity(outline), true});
    send(RoomEditSaveEvent {});
    const qint64 roomId = *bloc->room()->id;
    const qint64 storedHole = *bloc->holes()->front().id;
    const qint64 storedOutline = *bloc->complexes()->front().id;
    EXPECT_EQ(bloc->room()->type, 1);

    send(RoomEditInitEvent {projectId, roomId});
    send(RoomHolesCopyEvent {0});
    const qint64 copy = *bloc->holes()->back().id;
    send(RoomHolesDeleteEvent {0});
    send(RoomComplexDeleteEvent {0});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Hole WHERE id = ?"), {storedHole}), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Complex WHERE id = ?"), {storedOutline}), 0);
    send(RoomDoNotSaveEvent {});
    EXPECT_EQ(take().back(), QStringLiteral("RoomDoNotSaveState"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Hole WHERE id = ?"), {storedHole}), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Hole WHERE id = ?"), {copy}), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Complex WHERE id = ?"), {storedOutline}), 1);
}

TEST_F(RoomEditorTest, AnUnknownProjectChangesNothing)
{
    send(RoomEditInitEvent {projectId, std::nullopt});
    const RoomPtr room = bloc->room();
    take();
    send(RoomEditInitEvent {projectId + 100, std::nullopt});
    EXPECT_TRUE(take().isEmpty());
    // Comparing the pointers shows that the same room object is still in place, not a rebuilt one
    // with equal values.
    EXPECT_EQ(bloc->room(), room);
    EXPECT_EQ(bloc->project()->id, projectId);
}

TEST(RandomCodeGeneratorTest, TenCharactersOfTheAlphabet)
{
    const QString code = RandomCodeGenerator::getRandomString();
    ASSERT_EQ(code.size(), 10);
    // The limit of 128 is needed because isLetterOrNumber alone would also pass letters outside
    // ASCII, such as Cyrillic ones.
    for (const QChar c : code)
        EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128);
    EXPECT_NE(code, RandomCodeGenerator::getRandomString());
}

} // namespace

namespace {

// A heading is linked to its catalogue section by uuid. After the section's uuid changes, opening
// the room finds the section again by title. A heading whose title matches no section keeps the
// link it had, and the section Floor, now without a heading, is not given a new one.
TEST_F(RoomEditorTest, OpeningARoomRelinksItsHeadingsToCatalogueSectionsByTitle)
{
    addSection(QStringLiteral("Walls"), std::nullopt, 2);
    addSection(QStringLiteral("Floor"), std::nullopt, 1);
    send(RoomEditInitEvent {projectId, std::nullopt});
    ASSERT_EQ(bloc->applicabilities()->size(), 2);
    // Floor was added second but has the sort value 1, and Walls has 2.
    EXPECT_EQ(bloc->applicabilities()->front().title, QStringLiteral("Floor")) << "catalogue order";
    send(RoomEditTitleEvent {QStringLiteral("Hall")});
    send(RoomEditSaveEvent {});
    const qint64 roomId = *bloc->room()->id;
    // Both changes are made directly in the tables, so the editor learns of them only when the
    // room is opened again.
    TestDatabase::exec(
        *provider, QStringLiteral("UPDATE SettingApplicability SET uuid = 'walls-now' WHERE title = 'Walls'"));
    TestDatabase::exec(*provider,
        QStringLiteral("UPDATE WorkApplicability SET title = 'Gone', applicability_uuid = 'kept' "
                       "WHERE room = ? AND title = 'Floor'"),
        {roomId});
    send(RoomEditInitEvent {projectId, roomId});
    QHash<QString, QString> links;
    for (const ApplicabilityEntity& heading : *bloc->applicabilities())
        links.insert(*heading.title, *heading.applicability_uuid);
    EXPECT_EQ(links.value(QStringLiteral("Walls")), QStringLiteral("walls-now"));
    EXPECT_EQ(links.value(QStringLiteral("Gone")), QStringLiteral("kept"));
    EXPECT_EQ(links.size(), 2) << "no heading is added";
}

} // namespace
