// The room editor's recalculation: a room of 300 works, each with a catalogue norm,
// 300 material lines and 20 openings, catalogue reads included (target: under 20 ms).
#include "bench_fixtures.h"
#include "bloc/room_edit/room_edit_bloc.h"

namespace {

// Fixed ids: fillRoom inserts the project and the room under them, and the benchmark opens the
// room by the same pair, so neither has to be looked up.
constexpr qint64 kProjectId = 1;
constexpr qint64 kRoomId = 1;

// Rows go in from parent to child: project, room and sections, then for each i a catalogue work, a
// catalogue material, the norm joining them and the room's own two lines. The number i ties these
// five together, so they must keep the same range, 1 to 300.
void fillRoom(Connection& t)
{
    t.execute(QStringLiteral("INSERT INTO Project (id, title, uuid) VALUES (?, 'Flat', ?)"),
        {kProjectId, QStringLiteral("0c6f5a55-1d7e-4b0e-8d0f-6b1b2b8c9a10")});
    // The figures are those of a 5 × 4 × 2.8 rectangle: floor 5 × 4 = 20, perimeter 2 × (5 + 4) =
    // 18, walls 18 × 2.8 = 50.4.
    t.execute(QStringLiteral("INSERT INTO Room (id, project, title, length, width, height, squareFloor, squareWall, "
                             "squareCeiling, perimeterFloor, perimeterWall, perimeterCeiling, uuid) "
                             "VALUES (?, ?, 'Kitchen', 5, 4, 2.8, 20, 50.4, 20, 18, 36, 18, ?)"),
        {kRoomId, kProjectId, QStringLiteral("7d0b2f54-3c1e-4c44-9a51-0f3e5d8e1a01")});
    // Needs at least as many names as the loop below has steps, since s indexes it unchecked.
    const char* kinds[] = {"wall_area", "floor_area", "ceil_area", "floor_perimeter", "window_perimeter",
        "ceil_perimeter", "wall_perimeter", "door_count", "window_area"};
    // No id is given here; works name their section by uuid and leave applicability at 0. For s =
    // 7, calc becomes {"1": "door_count", "0": "floor_perimeter"}.
    for (int s = 0; s < 9; ++s)
        t.execute(QStringLiteral(
                      "INSERT INTO SettingApplicability (title, uuid, sort, calc, dateUpdate) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("Section %1").arg(s), QStringLiteral("section-%1").arg(s), s,
                QStringLiteral(R"({"1": "%1", "0": "floor_perimeter"})").arg(QLatin1String(kinds[s])),
                QStringLiteral("2024-03-05T14:07:09.120")});
    for (int i = 1; i <= 300; ++i) {
        // i % 9 and i % 2 run through all 18 pairs of section and measurement before repeating;
        // work 10 gets section-1 and measurement 0.
        insertRecord(t,
            SettingWorkEntity({.id = i,
                .title = QStringLiteral("Work %1").arg(i),
                .type = 0,
                .applicability = 0,
                .measurement = i % 2,
                .sill = i % 3 == 0 ? 1 : 0,
                .price = 450.0,
                .isGroup = 0,
                .uuid = QStringLiteral("work-%1").arg(i),
                .applicability_uuid = QStringLiteral("section-%1").arg(i % 9)}));
        insertRecord(t,
            SettingMaterialEntity({.id = i,
                .title = QStringLiteral("Material %1").arg(i),
                .unit = QStringLiteral("kg"),
                .measurement = 0,
                .price = 99.9,
                .uuid = QStringLiteral("material-%1").arg(i)}));
        insertRecord(t,
            SettingWorkMaterialEntity({.settingWork = i,
                .settingMaterial = i,
                .consumption = 0.25,
                .unit = 1.0,
                .uuid = QStringLiteral("norm-%1").arg(i)}));
        // Section and measurement use the same formulas as catalogue work i; change both places
        // together or the two disagree.
        insertRecord(t,
            WorkEntity({.room = kRoomId,
                .settingWork = i,
                .title = QStringLiteral("Work %1").arg(i),
                .type = 0,
                .applicability = 0,
                .applicability_uuid = QStringLiteral("section-%1").arg(i % 9),
                .measurement = i % 2,
                .count = 10.0,
                .price = 450.0,
                .uuid = QStringLiteral("w-%1").arg(i)}));
        // The count of 2.5 matches the work's 10.0 times the norm's consumption of 0.25.
        insertRecord(t,
            MaterialEntity({.room = kRoomId,
                .project = kProjectId,
                .title = QStringLiteral("Material %1").arg(i),
                .measurement = 0,
                .unit = QStringLiteral("kg"),
                .count = 2.5,
                .price = 99.9,
                .settingMaterial = i,
                .uuid = QStringLiteral("m-%1").arg(i)}));
    }
    // Types 0 to 9 come twice each. As 10 is even, a type has the same sill both times: i = 3 and
    // i = 13 both give type 3 with sill 1.
    for (int i = 0; i < 20; ++i)
        insertRecord(t,
            HoleEntity({.room = kRoomId,
                .type = i % 10,
                .doorType = 0,
                .length = 0.2,
                .width = 0.9,
                .height = 2.1,
                .doorWidth = 0.0,
                .doorHeight = 0.0,
                .sill = i % 2,
                .uuid = QStringLiteral("h-%1").arg(i)}));
}

void BM_RoomEditCalculate(benchmark::State& state)
{
    BenchDatabase db(fillRoom);
    auto bloc = makeStateHolder<RoomEditBloc>(*db.provider);
    bloc->add(RoomEditInitEvent {kProjectId, kRoomId});
    // The room has to be loaded before the measures event, which changes it.
    settle(*bloc);
    // The rectangle as typed: opening measures and quantities from scratch.
    bloc->add(RoomEditSimpleMeasuresChangedEvent {5, 4, 2.8, 20, 50.4, 20, 18, 18, 36, std::nullopt});
    settle(*bloc);
    // A half-loaded room would be recalculated faster and give a flattering figure, so the run is
    // reported as an error instead.
    if (bloc->works()->size() != 300 || bloc->materials()->size() != 300) {
        state.SkipWithError(QStringLiteral("the room did not load completely: %1 works, %2 materials")
                                .arg(bloc->works()->size())
                                .arg(bloc->materials()->size())
                                .toStdString()
                                .c_str());
        return;
    }
    timeEvent(state, *bloc, RoomEditCalculateEvent {});
    db.close(bloc);
}
BENCHMARK(BM_RoomEditCalculate)->Apply(inMillisecondsOverFiveRuns);

} // namespace

TARVIK_BENCHMARK_MAIN()
