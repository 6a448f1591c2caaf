// The sketch editor's canvas at 1920 × 1080: a full repaint of a closed 40-wall sketch
// with arcs, diagonals and five columns (target: median under 8 ms); and one draft
// update of the drawing core with its canvas repaint and the drag lens (target: under
// 16 ms).
#include "bench_compare.h"
#include "core/helpers/number_helper.h"
#include "core/sketch/v2_geometry.h"
#include "core/sketch/v2_sketch_editor.h"
#include "ui/screens/projects/room/complex2/edit/v2_sketch_canvas.h"
#include "ui/screens/projects/room/complex2/painter/v2_painter.h"

#include "sketch_fixtures.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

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
        editor.load(fortyWallSketch());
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
    return BenchCompare::run(argc, argv);
}
