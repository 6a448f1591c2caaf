// The sketch editor's walls carousel on a closed 40-wall sketch, the editor shown at
// 1280 × 800: Enter on a wall card stores its length, moves the carousel on to the
// next card and hands it the keyboard, and the frame is painted (canvas, cards)
// (target: median under 16 ms).
#include "bench_compare.h"
#include "core/helpers/number_helper.h"
#include "core/sketch/v2_sketch_editor.h"
#include "ui/screens/projects/room/complex2/edit/room_data_complex2_edit_widget.h"
#include "ui/screens/projects/room/complex2/edit/sketch_editor_parts.h"
#include "ui/screens/projects/room/complex2/edit/sketch_sizing_panels.h"
#include "ui/screens/projects/room/complex2/edit/v2_sketch_canvas.h"
#include "ui/widgets/paged_carousel.h"

#include "sketch_fixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStackedWidget>

#include <benchmark/benchmark.h>

namespace {

// Counts the paints of the widget it watches.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

void pressEnter(QWidget* field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &release);
}

void BM_WallCardEnter(benchmark::State& state)
{
    RoomDataComplex2EditWidget page(0, std::nullopt);
    page.setPanelFactory(makeSketchPanel);
    page.resize(1280, 800);
    page.show();
    page.editor().load(fortyWallSketch());
    // No room editor here: the editor's area is brought up as the outline's arrival would.
    page.findChild<QStackedWidget*>()->setCurrentIndex(1);
    QApplication::processEvents();
    if (!page.canvas()->isVisible() || page.canvas()->width() < 600) {
        state.SkipWithError("the canvas is not shown");
        return;
    }
    auto* panel = page.findChild<WallsCarouselPanel*>();
    if (!panel) {
        state.SkipWithError("no walls carousel");
        return;
    }
    PaintCounter paints;
    page.canvas()->installEventFilter(&paints);
    int wall = 0;
    const auto restart = [&] {
        page.editor().activeWall = 0;
        page.editor().hooks.changed();
        panel->carousel()->jumpToPage(0);
        panel->card(0)->field()->setFocus();
        QApplication::processEvents();
        wall = 0;
    };
    restart();
    for (auto _ : state) {
        if (wall == 39) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        WallLengthCard* card = panel->card(wall);
        card->field()->setText(wall % 2 ? QStringLiteral("3.25") : QStringLiteral("2.5"));
        pressEnter(card->field());
        const int painted = paints.count;
        QApplication::processEvents(); // the frame: canvas and cards painted, focus handed on
        ++wall;
        if (paints.count == painted) {
            state.SkipWithError("the canvas was not painted");
            return;
        }
        if (page.editor().activeWall != wall || panel->carousel()->currentPage() != wall) {
            state.SkipWithError("the carousel did not move on");
            return;
        }
    }
}
BENCHMARK(BM_WallCardEnter)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    NumberHelper::updateFormat();
    return BenchCompare::run(argc, argv);
}
