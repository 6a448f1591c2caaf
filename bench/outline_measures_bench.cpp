// Measuring a drawn outline: the outline's JSON text of 40 walls, two of them
// bowed, to its six measures (target: median under 2 ms).
#include "bench_compare.h"
#include "domain/entities/complex_entity.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

// A 40-cornered star-like outline about 8 × 6 m, with walls 5 and 23 bowed.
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
    for (int wall = 1; wall <= 40; ++wall) {
        walls.push_back({{"wallId", wall}, {"lengthLock", false}, {"positionLock", false},
            {"radius",
                wall == 5        ? 60.0
                    : wall == 23 ? 45.0
                                 : 0.0},
            {"inside", wall == 23}});
    }
    ComplexEntity complex;
    complex.height = 2.7;
    complex.setData({{"v", 1}, {"points", points}, {"walls", walls}});
    return complex;
}

void BM_OutlineUpdateMeasures(benchmark::State& state)
{
    ComplexEntity complex = fortyWalls();
    for (auto _ : state) {
        complex.updateMeasures();
        benchmark::DoNotOptimize(complex.squareFloor);
    }
    state.counters["m2"] = *complex.squareFloor;
}
BENCHMARK(BM_OutlineUpdateMeasures)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return BenchCompare::run(argc, argv);
}
