// The sketch editor's canvas at 1920 × 1080: a full repaint of a closed 40-wall sketch
// with arcs, diagonals and five columns (target: median under 8 ms); and one draft
// update of the drawing core with its canvas repaint and the drag lens (target: under
// 16 ms).
#include "core/helpers/number_helper.h"
#include "core/sketch/v2_geometry.h"
#include "core/sketch/v2_sketch_editor.h"
#include "ui/screens/projects/room/complex2/edit/v2_sketch_canvas.h"
#include "ui/screens/projects/room/complex2/painter/v2_painter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

// Forty walls round an ellipse-like star, every tenth an arc, four diagonals, five columns.
V2Sketch fortyWalls()
{
    std::vector<PlanePoint> corners;
    for (int i = 0; i < 40; ++i) {
        const double angle = 2 * std::numbers::pi * i / 40;
        const double radius = i % 2 ? 330.0 : 370.0;
        corners.push_back({500 + radius * std::cos(angle) * 1.2, 450 + radius * std::sin(angle) * 0.9});
    }
    V2Sketch sketch;
    sketch.originX = corners[0].x;
    sketch.originY = corners[0].y;
    sketch.closed = true;
    for (int i = 0; i < 40; ++i) {
        const PlanePoint a = corners[i];
        const PlanePoint b = corners[(i + 1) % 40];
        V2Edge edge;
        edge.angleDeg = V2SketchEditor::angleDegBetween(a, b);
        edge.sketchLengthCm = std::hypot(b.x - a.x, b.y - a.y);
        edge.lengthCm = edge.sketchLengthCm;
        if (i % 10 == 4) {
            edge.radiusCm = 40;
            edge.inside = i % 20 == 4;
        }
        sketch.edges.push_back(edge);
    }
    sketch.diagonals = {{0, 20, 700.0}, {5, 25, 690.0}, {10, 30, std::nullopt}, {15, 35, 710.0}};
    for (int i = 0; i < 5; ++i)
        sketch.columns.push_back(
            V2Column {300.0 + 100 * i, 450, 40, 40, i % 2 ? V2ColumnShape::circle : V2ColumnShape::rect});
    sketch.protrusions = {V2Protrusion {3, 20, 60, 30, 10, true}};
    return sketch;
}

struct Rig {
    V2SketchEditor editor;
    QImage image {1920, 1080, QImage::Format_ARGB32_Premultiplied};
    V2DragLens lens {editor, [](const V2SketchEditor::LensValue& v) {
                         return QString::number(v.lengthCm / 100.0, 'f', 2) + QStringLiteral(" m · ")
                             + QString::number(std::lround(v.angleDeg)) + QStringLiteral("°");
                     }};
    QImage lensImage {V2DragLens::kWidth, V2DragLens::kHeight, QImage::Format_ARGB32_Premultiplied};
    V2LabelCache labels; // as the canvas keeps it

    Rig()
    {
        editor.load(fortyWalls());
        editor.layout(1920, 1080);
        editor.activeWall = 3;
    }
    void paint()
    {
        QPainter painter(&image);
        V2Painter(editor.sketch, painterConfigOf(editor), &labels).paint(painter, QSizeF(image.size()));
    }
};

void BM_SketchRepaint(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state) {
        rig.paint();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SketchRepaint)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_SketchDraftUpdate(benchmark::State& state)
{
    Rig rig;
    rig.editor.sketch.closed = false; // drawing on from the last corner
    rig.editor.mode = V2EditorMode::sketching;
    const PlanePoint last = V2Geometry::resolveVertices(rig.editor.sketch).back();
    const PlanePoint start = rig.editor.toScreen(last);
    rig.editor.onScaleStart(start, 1);
    rig.editor.onScaleUpdate(start + PlanePoint {40, 0}, 1.0, 1);
    double side = 1.0;
    for (auto _ : state) {
        rig.editor.onScaleUpdate(start + PlanePoint {200, 60.0 * side}, 1.0, 1);
        rig.paint();
        rig.lens.render(&rig.lensImage);
        side = -side;
        benchmark::ClobberMemory();
    }
    rig.editor.onScaleEnd();
}
BENCHMARK(BM_SketchDraftUpdate)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    NumberHelper::updateFormat();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
