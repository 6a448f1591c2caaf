// The wizard's room measures, work quantities, summary and the editing of its state.
#include "wizard_fixture.h"

#include "core/helpers/number_helper.h"
#include "cubit/wizard/wizard_numbers.h"
#include "interface_language_scope.h"

#include <QLocale>
#include <QSignalSpy>

using namespace WizardFixture;

namespace {

// Maps a work's measurement number, written as a JSON string key, to the room measure that becomes
// its quantity. Key 6 names a kind the calculation does not know and 42, used below, has no key;
// both end as quantity 1.
const QString kCalc = QStringLiteral(
    R"({"0":"wall_area","1":"window_perimeter","2":"floor_perimeter","3":"hole_door_perimeter","4":"ceil_thickness",)"
    R"("5":"count","6":"no_such_kind","7":"floor_area","8":"wall_perimeter","9":"window_area","10":"window_count",)"
    R"("11":"door_count","12":"ceil_area","13":"ceil_perimeter","14":"hole_door_area","15":"wall_thickness"})");

// 4 × 3 × 2.7 with a window 1.2 × 1.5 (reveal 0.2, sill) and a door 0.8 × 2.0 (reveal 0.1).
WizardState roomWithOpenings()
{
    WizardState s;
    s.length = 4.0;
    s.width = 3.0;
    s.height = 2.7;
    HoleEntity window;
    window.type = 0;
    window.width = 1.2;
    window.height = 1.5;
    window.length = 0.2;
    window.sill = 1;
    HoleEntity door;
    door.type = 1;
    door.width = 0.8;
    door.height = 2.0;
    door.length = 0.1;
    door.sill = 0;
    s.holes = {window, door};
    return s;
}

} // namespace

TEST(WizardGeometry, RectangleWithWindowAndDoor)
{
    const RoomEntity room = WizardCubit::roomGeometry(roomWithOpenings());
    EXPECT_NEAR(*room.squareFloor, 12.0, 1e-9);
    EXPECT_NEAR(*room.squareCeiling, 12.0, 1e-9);
    EXPECT_NEAR(*room.perimeterFloor, 14.0, 1e-9);
    // 28 is twice the 14 m floor perimeter, while the wall area on the next line is 14 × 2.7 =
    // 37.8 with nothing taken off for openings.
    EXPECT_NEAR(*room.perimeterWall, 28.0, 1e-9);
    EXPECT_NEAR(*room.squareWall, 37.8, 1e-9);
    EXPECT_NEAR(*room.squareHole, 1.8 + 1.6, 1e-9);
    EXPECT_NEAR(*room.squareWallHole, 3.4, 1e-9);
    EXPECT_NEAR(*room.holeSill, 1.2, 1e-9);
    // The reveal run is the top and two sides without the bottom: 1.2 + 2 × 1.5 = 4.2 for the
    // window and 0.8 + 2 × 2.0 = 4.8 for the door. Times the depths 0.2 and 0.1 this gives the
    // areas 0.84 and 0.48.
    EXPECT_NEAR(*room.holeWindowJambsPerimeter, 4.2, 1e-9);
    EXPECT_NEAR(*room.holeWindowJambs, 0.84, 1e-9);
    EXPECT_NEAR(*room.holeDoorJambsPerimeter, 4.8, 1e-9);
    EXPECT_NEAR(*room.holeDoorJambs, 0.48, 1e-9);
    EXPECT_NEAR(*room.perimeterFloorHole, 0.8, 1e-9);
    EXPECT_EQ(room.windowCount, 1);
    EXPECT_EQ(room.doorCount, 1);
    EXPECT_NEAR(room.squareFloorHole.value_or(0), 0.0, 1e-12);
    EXPECT_NEAR(room.perimeterCeilingHole.value_or(0), 0.0, 1e-12);
}

TEST(WizardGeometry, QuantityPerKind)
{
    const WizardState s = roomWithOpenings();
    const SettingApplicabilityEntity sec = section(QStringLiteral("a"), kCalc);
    struct Case {
        qint64 measurement;
        qint64 sill;
        double expected;
    };
    // The kinds window_area and hole_door_area give the reveal areas, 0.84 and 0.48, not the
    // openings themselves, 1.8 and 1.6. The openings come off the wall area instead: 37.8 - 3.4 =
    // 34.4.
    const Case cases[] = {
        {0, 0, 37.8 - 3.4}, // wall area less windows and doors
        {1, 1, 1.2}, // a sill work takes the sill run
        {1, 0, 4.2}, // any other the window reveal run
        {2, 0, 14.0 - 0.8}, // floor perimeter less door widths
        {3, 0, 4.8}, {4, 0, 1.0}, // thickness: none in the wizard
        {15, 0, 1.0}, {5, 0, 1.0}, // "count"
        {6, 0, 1.0}, // unknown kind
        {7, 0, 12.0}, {8, 0, 28.0}, {9, 0, 0.84}, {10, 0, 1.0}, {11, 0, 1.0}, {12, 0, 12.0}, {13, 0, 14.0},
        {14, 0, 0.48}, {42, 0, 1.0}, // no entry for the measurement
    };
    for (const Case& c : cases) {
        const SettingWorkEntity w = work(1, QStringLiteral("w"), c.measurement, 100.0, std::nullopt, c.sill);
        EXPECT_NEAR(WizardCubit::computeCountFor(s, sec, w), c.expected, 1e-9)
            << "measurement " << c.measurement << " sill " << c.sill;
    }
}

TEST(WizardGeometry, UnreadableRulesGiveOne)
{
    const WizardState s = roomWithOpenings();
    // No rule, an empty object, text that is not JSON, JSON that is not an object and a number in
    // place of a kind name fall back to 1, not 0, so a work under such a rule still counts once at
    // its price.
    const std::optional<QString> calcs[] = {std::nullopt, QStringLiteral("{}"), QStringLiteral("abc"),
        QStringLiteral("[1]"), QStringLiteral("null"), QStringLiteral(""), QStringLiteral(R"({"0":5})")};
    for (const auto& calc : calcs) {
        const SettingApplicabilityEntity sec = section(QStringLiteral("a"), calc);
        EXPECT_DOUBLE_EQ(WizardCubit::computeCountFor(s, sec, work(1, QStringLiteral("w"), 0, 10.0)), 1.0)
            << calc.value_or(QStringLiteral("<none>")).toStdString();
    }
    // A work without a measurement looks up the empty key.
    SettingWorkEntity noMeasure = work(1, QStringLiteral("w"), 0, 10.0);
    noMeasure.measurement.reset();
    EXPECT_DOUBLE_EQ(WizardCubit::computeCountFor(s, section(QStringLiteral("a"), kCalc), noMeasure), 1.0);
    EXPECT_NEAR(WizardCubit::computeCountFor(
                    s, section(QStringLiteral("a"), QStringLiteral(R"({"":"floor_area"})")), noMeasure),
        12.0, 1e-9);
}

TEST(WizardGeometry, OutlineReplacesRectangle)
{
    WizardState s = roomWithOpenings();
    ComplexEntity outline;
    outline.height = 3.0;
    outline.squareFloor = 20.0;
    outline.squareWall = 54.0;
    outline.squareCeiling = 20.0;
    outline.perimeterFloor = 18.0;
    outline.perimeterWall = 36.0;
    // perimeterCeiling missing: counts as 0
    s.complex = outline;
    // With both sizes at 0 the rectangle would give a floor of 0, so the 20 checked below can come
    // from the outline alone.
    s.length = 0.0;
    s.width = 0.0;
    const RoomEntity room = WizardCubit::roomGeometry(s);
    EXPECT_DOUBLE_EQ(*room.squareFloor, 20.0);
    EXPECT_DOUBLE_EQ(*room.perimeterWall, 36.0);
    EXPECT_DOUBLE_EQ(*room.perimeterCeiling, 0.0);
    // The openings stay in the state beside the outline and still come off its wall area: 54.0 -
    // 3.4 = 50.6.
    EXPECT_NEAR(
        WizardCubit::computeCountFor(s, section(QStringLiteral("a"), kCalc), work(1, QStringLiteral("w"), 0, 1.0)),
        54.0 - 3.4, 1e-9);
    EXPECT_DOUBLE_EQ(WizardCubit::buildSummary(s).floorArea, 20.0);
}

TEST(WizardSummaryTotals, PerSectionInSectionOrder)
{
    WizardState s = roomWithOpenings();
    const SettingApplicabilityEntity a = section(QStringLiteral("a"), QStringLiteral(R"({"7":"floor_area"})"));
    const SettingApplicabilityEntity b = section(QStringLiteral("b"), std::nullopt);
    const SettingApplicabilityEntity c = section(QStringLiteral("c"), std::nullopt);
    s.applicabilities = {a, b, c};
    // Section c gets its picks before a, and b gets none. The summary has to follow the order of
    // s.applicabilities and leave b out, rather than show it with a sum of 0.
    s.picksByApplicability.insert(QStringLiteral("c"), {{work(1, QStringLiteral("w1"), 0, 500.0)}});
    s.picksByApplicability.insert(QStringLiteral("a"),
        {{work(2, QStringLiteral("w2"), 7, 100.0)}, {work(3, QStringLiteral("w3"), 7, std::nullopt)}});
    const WizardSummary summary = WizardCubit::buildSummary(s);
    ASSERT_EQ(summary.sums.size(), 2);
    EXPECT_EQ(summary.sums[0].first.uuid, QStringLiteral("a"));
    EXPECT_NEAR(summary.sums[0].second, 1200.0, 1e-9); // 12 m² × 100, and an unpriced work adds 0
    EXPECT_EQ(summary.sums[1].first.uuid, QStringLiteral("c"));
    EXPECT_NEAR(summary.sums[1].second, 500.0, 1e-9); // no rule: quantity 1
    EXPECT_NEAR(summary.total, 1700.0, 1e-9);

    s.picksByApplicability.clear();
    const WizardSummary empty = WizardCubit::buildSummary(s);
    EXPECT_TRUE(empty.sums.isEmpty());
    EXPECT_DOUBLE_EQ(empty.total, 0.0);
}

TEST(WizardStateValue, LeftOutKeepsExplicitNoneClears)
{
    WizardState s;
    s.roomTitle = QStringLiteral("Кухня");
    s.error = QStringLiteral("boom");
    s.createdProjectId = 5;
    // The argument names just the fields to change. A field left out must stay distinguishable
    // from one set to nullopt, or changing the step would wipe the title, error and project id.
    const WizardState kept = s.copyWith({.step = 2});
    EXPECT_EQ(kept.roomTitle, QStringLiteral("Кухня"));
    EXPECT_EQ(kept.error, QStringLiteral("boom"));
    EXPECT_EQ(kept.createdProjectId, 5);
    EXPECT_EQ(kept.step, 2);
    const WizardState cleared
        = s.copyWith({.roomTitle = std::nullopt, .createdProjectId = std::nullopt, .error = std::nullopt});
    EXPECT_FALSE(cleared.roomTitle);
    EXPECT_FALSE(cleared.error);
    EXPECT_FALSE(cleared.createdProjectId);
    EXPECT_EQ(s.copyWith({}), s);
    EXPECT_NE(s.copyWith({.height = 1.0}), s);
}

TEST(WizardEditing, TitleMeasuresOutlineAndOpenings)
{
    WizardDb db;
    WizardCubit& cubit = *db.cubit;
    QSignalSpy changes(&cubit, &StateHolder::changed);

    // The title is trimmed before it is stored, so the second call with the bare word changes
    // nothing; a title of spaces alone is stored as none.
    cubit.setRoomTitle(QStringLiteral("  Кухня "));
    EXPECT_EQ(cubit.state().roomTitle, QStringLiteral("Кухня"));
    cubit.setRoomTitle(QStringLiteral("Кухня"));
    EXPECT_EQ(changes.size(), 1); // the same state is not announced again
    cubit.setRoomTitle(QStringLiteral("   "));
    EXPECT_FALSE(cubit.state().roomTitle);

    cubit.setMeasures(4.0, 3.0, 2.7);
    ComplexEntity outline;
    outline.height = 3.1;
    // An outline takes over from the rectangle: length and width go to 0 and its own height, 3.1,
    // replaces the typed 2.7.
    cubit.setComplex(outline);
    EXPECT_DOUBLE_EQ(cubit.state().length, 0.0);
    EXPECT_DOUBLE_EQ(cubit.state().width, 0.0);
    EXPECT_DOUBLE_EQ(cubit.state().height, 3.1);
    cubit.setMeasures(5.0, 0.0, 3.1);
    EXPECT_FALSE(cubit.state().complex); // typing a size drops the outline
    cubit.setComplex(ComplexEntity()); // no height: the typed one stays
    EXPECT_DOUBLE_EQ(cubit.state().height, 3.1);
    cubit.clearComplex();
    EXPECT_FALSE(cubit.state().complex);

    cubit.addWindow(1.0, 1.0, 0.0, true);
    cubit.addDoor(0.8, 2.0, 0.0);
    cubit.addWindow(2.0, 1.5, 0.3, false);
    const int before = static_cast<int>(changes.size());
    // Valid indexes are 0 to 2 here. An index outside them is ignored without a signal, so the
    // count taken before stays the same.
    cubit.removeHoleAt(3);
    cubit.removeHoleAt(-1);
    EXPECT_EQ(changes.size(), before);
    cubit.removeHoleAt(1);
    ASSERT_EQ(cubit.state().holes.size(), 2);
    EXPECT_DOUBLE_EQ(*cubit.state().holes[0].width, 1.0);
    EXPECT_EQ(cubit.state().holes[0].sill, 1);
    EXPECT_DOUBLE_EQ(*cubit.state().holes[1].width, 2.0);
    EXPECT_EQ(cubit.state().holes[1].sill, 0);
    EXPECT_EQ(cubit.state().holes[1].type, 0);

    cubit.back();
    EXPECT_EQ(cubit.state().step, 0);
    // Steps run from 0 to 4: back() stops at the first and the surplus next() calls stop at the
    // last.
    for (int i = 0; i < 6; ++i)
        cubit.next();
    EXPECT_EQ(cubit.state().step, 4);
}

TEST(WizardEditing, PicksByUuidOrId)
{
    WizardDb db;
    WizardCubit& cubit = *db.cubit;
    const QString sec = QStringLiteral("sec");
    // A pick is recognised by the uuid of its work, and by the row id when there is no uuid. Rows
    // 1 and 9 share u1 and so count as one work, while rows 2 and 3 stay apart.
    const SettingWorkEntity withUuid = work(1, QStringLiteral("u1"), 0, 10.0);
    const SettingWorkEntity sameUuidOtherRow = work(9, QStringLiteral("u1"), 0, 10.0);
    const SettingWorkEntity idOnly = work(2, std::nullopt, 0, 10.0);
    const SettingWorkEntity otherIdOnly = work(3, QStringLiteral(""), 0, 10.0);

    cubit.addWorkPick(sec, withUuid);
    cubit.addWorkPick(sec, sameUuidOtherRow);
    cubit.addWorkPick(sec, idOnly);
    cubit.addWorkPick(sec, idOnly);
    cubit.addWorkPick(sec, otherIdOnly);
    cubit.addWorkPick(QString(), idOnly); // a section without uuid keeps its picks under ""
    // Left in sec are u1, row 2 and row 3; the repeats of u1 and row 2 were dropped. The pick
    // under the section without uuid brings the total to 4.
    EXPECT_EQ(cubit.state().picksByApplicability.value(sec).size(), 3);
    EXPECT_EQ(cubit.state().totalPicksCount(), 4);

    cubit.removeWorkPick(sec, idOnly);
    ASSERT_EQ(cubit.state().picksByApplicability.value(sec).size(), 2);
    EXPECT_EQ(cubit.state().picksByApplicability.value(sec)[1].work.id, 3);
    cubit.removeWorkPick(sec, withUuid);
    cubit.removeWorkPick(sec, otherIdOnly);
    // Removing the last pick takes the section's entry out of the map as well, so no empty list is
    // left behind. Row 2, also picked under the other section, is untouched there by the removals
    // here.
    EXPECT_FALSE(cubit.state().picksByApplicability.contains(sec));
    EXPECT_EQ(cubit.state().totalPicksCount(), 1);
}

TEST(WizardEditing, InitializeReadsSectionsInCatalogueOrder)
{
    WizardDb db;
    db.addSection(section(QStringLiteral("b"), std::nullopt, 2));
    db.addSection(section(QStringLiteral("a"), std::nullopt, 1));
    db.cubit->setRoomTitle(QStringLiteral("x"));
    // Besides reading the sections, initialize() resets the state: the title typed before is gone
    // afterwards.
    await(db.cubit->initialize());
    ASSERT_EQ(db.cubit->state().applicabilities.size(), 2);
    EXPECT_EQ(db.cubit->state().applicabilities[0].uuid, QStringLiteral("a"));
    EXPECT_FALSE(db.cubit->state().roomTitle);
}

TEST(WizardNumbersText, ParsingTypedSizes)
{
    // Comma and point both work as the decimal sign, and ordinary or no-break spaces between
    // digits are skipped. Text that is no number gives 0 instead of an error, as do two decimal
    // commas, but a minus sign passes.
    const std::pair<const char*, double> cases[] = {{"4,5", 4.5}, {"1 200", 1200.0}, {"abc", 0.0}, {"", 0.0},
        {" 2.7 ", 2.7}, {"1,2,3", 0.0}, {"-1", -1.0}, {"1\u00a0200,5", 1200.5}};
    // The no-break space is two bytes in UTF-8, so the text must be read with fromUtf8; Latin-1
    // would turn it into two characters.
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(WizardNumbers::parse(QString::fromUtf8(text)), expected) << text;
}

// The wizard shows its numbers in the interface language's style, whatever the
// machine's default locale.
TEST(WizardNumbersText, FormatsOfTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        const char* system;
        QString bigQuantity, smallQuantity, rounded, money;
    };
    // Quantities show up to three decimals without trailing zeros, so 1.23456 becomes 1.235 and
    // 1200.5 stays short, while money shows two. In the English row the comma groups thousands,
    // and reading 1,200.5 back must still give 1200.5.
    const Case cases[] = {
        {"ru", "ru-RU", QStringLiteral("1\u00a0200,5"), QStringLiteral("2,7"), QStringLiteral("1,235"),
            QStringLiteral("1\u00a0200,50")},
        {"en", "en-US", QStringLiteral("1,200.5"), QStringLiteral("2.7"), QStringLiteral("1.235"),
            QStringLiteral("1,200.50")},
    };
    // A default-constructed QLocale is a copy of the current default. That default is shared by
    // the whole process, so it is put back at the end for the tests that follow.
    const QLocale before;
    // With en-US as the default, the Russian row can pass only if the formats do not come from the
    // default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        {
            NumberLanguageScope language(QString::fromLatin1(c.language), QString::fromLatin1(c.system));
            EXPECT_EQ(WizardNumbers::quantity(1200.5), c.bigQuantity);
            EXPECT_EQ(WizardNumbers::quantity(2.7), c.smallQuantity);
            EXPECT_EQ(WizardNumbers::quantity(1.23456), c.rounded);
            const QString money = WizardNumbers::money(1200.5);
            EXPECT_TRUE(money.contains(c.money)) << money.toStdString();
            EXPECT_TRUE(money.contains(NumberHelper::formatterCurrency().symbol())) << money.toStdString();
            // What is shown reads back.
            EXPECT_DOUBLE_EQ(WizardNumbers::parse(c.bigQuantity), 1200.5);
        }
    }
    QLocale::setDefault(before);
}
