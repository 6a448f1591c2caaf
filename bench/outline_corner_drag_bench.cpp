// One corner drag in the wall-based editor on a 40-wall outline with two bowed
// walls: start, update with the angle search, end with its snapshot and
// re-measure (target: median under 2 ms).
#include "bench_compare.h"
#include "core/complex/complex_worker.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

// Measures a complete corner drag on a generated outline. The forty corners go round an
// ellipse-like ring with the radius switching between 370 and 330, so the outline zigzags; corner
// 0, for example, lands at (844, 300). Walls 5 and 23 get a radius, one with inside false and one
// with it true. The benchmark loads this outline into a worker once and then repeats start, update
// and end near corner 12.
ComplexEntity fortyWalls()
{
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    for (int i = 0; i < 40; ++i) {
        const double angle = 2 * std::numbers::pi * i / 40;
        const double radius = i % 2 ? 330.0 : 370.0;
        points.push_back({{"x", std::round(400 + radius * std::cos(angle) * 1.2)},
            {"y", std::round(300 + radius * std::sin(angle) * 0.9)}});
    }
    nlohmann::ordered_json walls = nlohmann::ordered_json::array();
    walls.push_back(
        {{"wallId", 5}, {"lengthLock", false}, {"positionLock", false}, {"radius", 60.0}, {"inside", false}});
    walls.push_back(
        {{"wallId", 23}, {"lengthLock", false}, {"positionLock", false}, {"radius", 45.0}, {"inside", true}});
    ComplexEntity complex;
    complex.height = 2.7;
    complex.mScaleFactor = 1.0;
    complex.aX = 0.0;
    complex.aY = 0.0;
    complex.setData({{"v", 1}, {"points", points}, {"walls", walls}});
    return complex;
}

void BM_OutlineCornerDrag(benchmark::State& state)
{
    QTemporaryDir folder;
    PreferenceStore store(folder.path() + QStringLiteral("/p.ini"));
    InMemoryCredentialStore credentials;
    PreferenceStorageImpl preferences(store, credentials);
    ComplexWorker worker(preferences);
    worker.setComplex(fortyWalls());
    // This puts a first entry in the history before any drag; the loop cuts the list back to a
    // length of one after each pass.
    worker.saveToHistory();
    worker.setActiveWall(12);
    worker.activePoint = 2;
    // The corner is read once, so every pass places the pointer relative to the same spot,
    // wherever earlier drags left the corner.
    const PlanePoint corner = worker.pointOffset(12);
    double side = 1.0;
    for (auto _ : state) {
        worker.dragStart(corner + PlanePoint {3.0 * side, 2.0});
        worker.dragUpdate(corner + PlanePoint {7.0 * side, 4.0});
        worker.dragEnd();
        benchmark::DoNotOptimize(worker.complex->squareFloor);
        // The x offsets are mirrored for the next pass: the pointer goes from +3 to +7, then from
        // -3 to -7.
        side = -side;
        state.PauseTiming();
        worker.history.resize(1); // keep memory flat; not part of a drag
        state.ResumeTiming();
    }
    // The floor area left by the last drag is shown beside the times.
    state.counters["m2"] = *worker.complex->squareFloor;
}
BENCHMARK(BM_OutlineCornerDrag)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return BenchCompare::run(argc, argv);
}
