// The wall-based editor's canvas at 1920 × 1080: a full repaint of a 40-corner
// outline with two bowed walls, three diagonals, the dimension chains and labels;
// and one corner-drag update with its repaint (target: each median under 16 ms).
#include "bench_compare.h"
#include "core/complex/complex_worker.h"
#include "core/helpers/number_helper.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"
#include "ui/screens/projects/room/complex/painter_class.h"
#include "ui/themes/theme.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <optional>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// The corners lie on an ellipse around (500, 450), with radius 370 at even indexes and 330 at odd
// ones, which gives the star shape. The radius is stretched by 1.2 across and pressed to 0.9 down,
// then rounded: corner 0 lands at x = 500 + 370 × 1.2 = 944, y = 450, and corner 10 at (500, 783).
ComplexEntity fortyCorners()
{
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    for (int i = 0; i < 40; ++i) {
        const double angle = 2 * std::numbers::pi * i / 40;
        const double radius = i % 2 ? 330.0 : 370.0;
        points.push_back({{"x", std::round(500 + radius * std::cos(angle) * 1.2)},
            {"y", std::round(450 + radius * std::sin(angle) * 0.9)}});
    }
    nlohmann::ordered_json walls = nlohmann::ordered_json::array();
    walls.push_back(
        {{"wallId", 5}, {"lengthLock", false}, {"positionLock", false}, {"radius", 60.0}, {"inside", false}});
    walls.push_back(
        {{"wallId", 23}, {"lengthLock", false}, {"positionLock", false}, {"radius", 45.0}, {"inside", true}});
    nlohmann::ordered_json diagonals = nlohmann::ordered_json::array();
    // Indexes count from 0, and both ends of a pair are 20 corners apart, so the diagonals join
    // opposite corners and cross near the centre: (0, 20) runs from x = 944 to x = 56.
    const int pairs[3][2] = {{0, 20}, {5, 25}, {10, 30}};
    for (int i = 0; i < 3; ++i)
        diagonals.push_back({{"id", "d" + std::to_string(i)}, {"startIndex", pairs[i][0]}, {"endIndex", pairs[i][1]},
            {"length", 700.0}});
    ComplexEntity complex;
    complex.height = 2.7;
    complex.mScaleFactor = 1.0;
    complex.aX = 0.0;
    complex.aY = 0.0;
    complex.setData({{"points", points}, {"walls", walls}, {"diagonals", diagonals}});
    return complex;
}

// Keep the member order: the store's path needs the folder, the preferences need the store and the
// credentials, and the worker needs the preferences. Destruction runs the other way, so the
// temporary folder is removed last.
struct Canvas {
    QTemporaryDir folder;
    PreferenceStore store {folder.path() + QStringLiteral("/p.ini")};
    InMemoryCredentialStore credentials;
    PreferenceStorageImpl preferences {store, credentials};
    ComplexWorker worker {preferences};
    Theme theme = Theme::makeLight();
    QImage image {1920, 1080, QImage::Format_ARGB32_Premultiplied};
    // The editor's canvas keeps its grid between paints; the full repaint draws it each time.
    std::optional<OutlineGridCache> grid;

    Canvas()
    {
        worker.setComplex(fortyCorners());
        worker.saveToHistory();
    }
    void paint()
    {
        // The painter ends with this call, which frees the image for the next one, as an image
        // takes one active painter at a time. The image is not cleared in between.
        QPainter painter(&image);
        // While the optional is empty the painter gets a null cache. Once filled, it hands over
        // the same object at every paint, so what one paint leaves there is available to the next.
        PainterClass(theme, worker, grid ? &*grid : nullptr).paint(painter, QSizeF(image.size()));
    }
};

void BM_OutlineRepaint(benchmark::State& state)
{
    Canvas canvas;
    for (auto _ : state) {
        canvas.paint();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OutlineRepaint)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_OutlineCornerDragRepaint(benchmark::State& state)
{
    Canvas canvas;
    // Filled before the loop, so creating the cache object is not timed; its contents are still up
    // to the first paint.
    canvas.grid.emplace();
    ComplexWorker& worker = canvas.worker;
    worker.setActiveWall(12);
    worker.activePoint = 2;
    const PlanePoint corner = worker.pointOffset(12);
    // The drag starts once, at the offset of point 12, and ends once after the loop, so an
    // iteration measures an update in the middle of a drag.
    worker.dragStart(corner);
    double side = 1.0;
    for (auto _ : state) {
        // The target is counted from the starting corner, not from the last position: (+7, +4),
        // then (-7, +4), and so on. The corner therefore never wanders off, yet moves 14 across
        // between two updates.
        worker.dragUpdate(corner + PlanePoint {7.0 * side, 4.0});
        canvas.paint();
        side = -side;
        benchmark::ClobberMemory();
    }
    worker.dragEnd();
}
BENCHMARK(BM_OutlineCornerDragRepaint)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is built, so this has to come
    // first. It lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    NumberHelper::updateFormat();
    return BenchCompare::run(argc, argv);
}
