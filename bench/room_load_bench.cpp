// Loading a room for the room editor: the room row, its 300 works, 300 materials,
// 20 openings and its outlines, through the repositories (target: under 20 ms).
#include "await_task.h"
#include "bench_compare.h"
#include "data/repository/complex_repository.h"
#include "data/repository/hole_repository.h"
#include "data/repository/material_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/work_repository.h"
#include "data/sqlite/schema.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Shared by the seeding and the five reads; if they differed, the reads would look for a room that
// was not inserted.
constexpr qint64 kRoomId = 1;

// A database file at the current schema with one room and its lines.
void fillDatabase(const QString& folder)
{
    // The same folder is later given to DatabaseProvider, so the file must carry the provider's
    // own file name to be found.
    auto c = Connection::open(folder + QLatin1Char('/') + DatabaseProvider::kFileName);
    Schema::create(*c);
    // A new SQLite file has user version 0; the stamp marks the tables just created as being at
    // the current schema.
    c->setUserVersion(Schema::kVersion);
    // One transaction covers all 621 rows; otherwise SQLite would commit each insert separately,
    // which makes seeding much slower.
    c->transaction([](Connection& t) {
        t.execute(QStringLiteral("INSERT INTO Room (id, project, title, length, width, height, uuid, dateUpdate) "
                                 "VALUES (?, 1, 'Кухня', 4.2, 3.1, 2.7, ?, ?)"),
            {kRoomId, QStringLiteral("7d0b2f54-3c1e-4c44-9a51-0f3e5d8e1a01"),
                QStringLiteral("2024-03-05T14:07:09.120")});
        for (int i = 0; i < 300; ++i) {
            // Here i starts at 0, so the last work has settingWork 299, step 299 % 12 = 11 and
            // count 311.5.
            WorkEntity work({.room = kRoomId,
                .step = i % 12,
                .settingWork = i,
                .title = QStringLiteral("Работа %1").arg(i),
                .type = 0,
                .applicability = i % 9,
                .measurement = 1,
                .count = 12.5 + i,
                .price = 450.0,
                .priceExec = 300.0});
            // Comes before deMap, so that whatever save() changes in the entity is also in the
            // row.
            work.save();
            t.insert(
                WorkModel::definition().table(), RecordStatements::toRow(WorkModel::definition(), work.deMap(work)));
            MaterialEntity material({.room = kRoomId,
                .project = 1,
                .title = QStringLiteral("Материал %1").arg(i),
                .measurement = 3,
                .unit = QStringLiteral("шт."),
                .count = 2.0 + i,
                .price = 99.9,
                .settingMaterial = i});
            material.save();
            t.insert(MaterialModel::definition().table(),
                RecordStatements::toRow(MaterialModel::definition(), material.deMap(material)));
        }
        for (int i = 0; i < 20; ++i) {
            HoleEntity hole({.room = kRoomId,
                .type = i % 10,
                .doorType = 0,
                .length = 0.2,
                .width = 0.9,
                .height = 2.1,
                .doorWidth = 0.0,
                .doorHeight = 0.0,
                .sill = i % 2});
            hole.save();
            t.insert(
                HoleModel::definition().table(), RecordStatements::toRow(HoleModel::definition(), hole.deMap(hole)));
        }
    });
}

void BM_LoadRoomWithItsLines(benchmark::State& state)
{
    // Declared first and therefore destroyed last: the folder is removed only after the
    // repositories and the provider are gone.
    QTemporaryDir dir;
    fillDatabase(dir.path());
    DatabaseProvider provider(DatabasePaths {dir.path(), QString(), QString()});
    RoomRepository rooms(provider);
    WorkRepository works(provider);
    MaterialRepository materials(provider);
    HoleRepository holes(provider);
    ComplexRepository complexes(provider);
    // Waits for the database before the loop, so that opening it is not counted in the first
    // iteration.
    TestAwait::await(provider.database());
    for (auto _ : state) {
        // Each read is awaited before the next starts, so the measured time is the sum of the
        // five, not that of the slowest.
        auto room = TestAwait::await(rooms.getRoom(kRoomId));
        auto roomWorks = TestAwait::await(works.getListByRoomId(kRoomId));
        auto roomMaterials = TestAwait::await(materials.getListByRoomId(kRoomId));
        auto roomHoles = TestAwait::await(holes.getListByRoomId(kRoomId));
        auto roomOutlines = TestAwait::await(complexes.getListByRoomId(kRoomId));
        // Outlines are left out of the check because fillDatabase inserts none.
        if (!room || roomWorks.size() != 300 || roomMaterials.size() != 300 || roomHoles.size() != 20) {
            state.SkipWithError("the room did not load completely");
            // SkipWithError does not leave the loop by itself; break does, and the provider is
            // still closed below.
            break;
        }
        benchmark::DoNotOptimize(roomOutlines);
    }
    TestAwait::await(provider.close());
}
// Real time is used because CPU time would leave out the time spent waiting for a task. Of the
// five repetitions only aggregates such as mean and median are printed.
BENCHMARK(BM_LoadRoomWithItsLines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which picks the platform plugin; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return BenchCompare::run(argc, argv);
}
