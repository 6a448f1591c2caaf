// The sketch editor screen as a user meets it: drawing with the mouse and with touch,
// closing, saving through the room editor's holder, the save checks, the camera
// import, leaving without saving, and shots of the screen.
#include "await_task.h"
#include "projects_window.h"
#include "room_editor_window.h"
#include "sketch_shapes.h"
#include "test_shots.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "constants/constants.h"
#include "constants/stored_settings.h"
#include "core/helpers/measure_field_text.h"
#include "core/helpers/number_helper.h"
#include "core/services/interface_language.h"
#include "core/sketch/v2_geometry.h"
#include "data/stores/preference_store.h"
#include "domain/entities/night_theme_entity.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "l10n/app_localizations.h"
#include "l10n/system_locale.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/complex2/edit/room_data_complex2_edit_widget.h"
#include "ui/screens/projects/room/complex2/edit/sketch_dialogs.h"
#include "ui/screens/projects/room/complex2/edit/v2_sketch_canvas.h"
#include "ui/themes/theme_notifier.h"
#include "ui/widgets/message_box.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

namespace {

using SketchShapes::outlineWith;
using SketchShapes::rectangle;
using SketchShapes::wall;

// The project screens' window with the room editor holder, in a pinned language; the
// gesture coach was seen before.
struct SketchWindow : RoomEditorWindow {
    explicit SketchWindow(const char* language = "en")
        : RoomEditorWindow(language)
    {
        // The base constructor has already built `prefs`, so the flag is in the store before a
        // test opens its first editor. Written after `open` it could come too late for a page that
        // reads it while loading.
        prefs.store->writeBool(PreferenceKeys::complex2GestureCoachShown.storedName(), true);
    }

    // `index` is null for a new outline and a position for a stored one; `initial` carries a
    // recognised plan that the bloc doesn't hold yet. The bloc is shared with the caller, so a
    // test can read from it what the page saved, even after the page has gone.
    RoomDataComplex2EditWidget* open(
        std::shared_ptr<RoomEditBloc> bloc, std::optional<int> index, std::optional<V2Sketch> initial = {})
    {
        auto* page = new RoomDataComplex2EditWidget(index, std::move(initial), bloc);
        navigator()->push(page);
        // Loading finishes through the event loop, so the wait has to run it. This is an EXPECT
        // because a fatal ASSERT can't be used in a function that returns a value; after a timeout
        // the page is still returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
        QApplication::processEvents();
        return page;
    }
};

// `button` is the one that changed and `buttons` are those down after the event, so a drag move
// passes NoButton with the held button in `buttons`, and a release passes no held buttons.
// sendEvent delivers at once, so the caller can check the result on its next line.
void mouse(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Uses the zoom and offset of the moment: a point taken before a zoom, a pan or a fit is stale
// afterwards and must be asked for again.
QPointF screenOf(RoomDataComplex2EditWidget* page, PlanePoint cm)
{
    const PlanePoint p = page->editor().toScreen(cm);
    return {p.x, p.y};
}

// Drags with the left button from the sketch's last corner to `endCm`.
void drawTo(RoomDataComplex2EditWidget* page, PlanePoint endCm, bool release = true)
{
    QWidget* canvas = page->canvas();
    // Taking `back()` relies on an empty sketch still resolving to one vertex, its starting corner
    // A. Both ends are worked out before the press, so nothing the gesture changes can shift the
    // target.
    const QPointF from = screenOf(page, V2Geometry::resolveVertices(page->editor().sketch).back());
    const QPointF to = screenOf(page, endCm);
    mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Four moves at a quarter, half, three quarters and the full way: a 400 cm wall passes 100,
    // 200, 300 and 400 cm. The last move already lands on the target, so with `release` false the
    // draft stands at `endCm` and the caller must send the release itself.
    for (int i = 1; i <= 4; ++i)
        mouse(canvas, QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton, Qt::LeftButton);
    if (release)
        mouse(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace

// A back action over an unsaved drawing asks first: a recognised plan that was never
// saved, or a stored outline changed here. Cancel stays, "no" leaves without it;
// an unchanged outline leaves at once.
TEST(SketchEditorScreen, LeavingAnUnsavedDrawingAsksFirst)
{
    SketchWindow w;
    auto* recognised = w.open(w.draft(std::nullopt), std::nullopt, rectangle());
    ASSERT_TRUE(recognised->hasUnsavedDrawing());
    // Empties the record of earlier questions, so that the titles compared below are those of this
    // back action alone. The answer has to be set before `maybePop`, because the question is asked
    // and answered while that call is awaited.
    MessageBox::takeAsked();
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    EXPECT_FALSE(TestAwait::await(w.navigator()->maybePop()));
    EXPECT_EQ(MessageBox::takeAskedTitles(), QStringList {recognised->l10n()->save_changes_question()});
    EXPECT_EQ(w.navigator()->currentPage(), recognised);
    MessageBox::setNextAnswer(MessageBox::Answer::Decline);
    EXPECT_TRUE(TestAwait::await(w.navigator()->maybePop()));
    // Drops the question just declined; otherwise the check at the end of the test, that the
    // unchanged outline and the empty sheet asked nothing, would find it.
    MessageBox::takeAsked();

    auto* unchanged = w.open(w.draft(outlineWith(rectangle())), 0);
    EXPECT_FALSE(unchanged->hasUnsavedDrawing());
    EXPECT_TRUE(TestAwait::await(w.navigator()->maybePop()));
    // A press on an empty sheet that drew no wall loses nothing either.
    auto* empty = w.open(w.draft(std::nullopt), std::nullopt);
    // A start and an end with no move between them, given straight to the editor with one pointer:
    // the gesture happened, but no wall came of it.
    empty->editor().onScaleStart({120, 140}, 1);
    empty->editor().onScaleEnd();
    EXPECT_FALSE(empty->hasUnsavedDrawing());
    EXPECT_TRUE(TestAwait::await(w.navigator()->maybePop()));
    EXPECT_TRUE(MessageBox::takeAskedTitles().isEmpty());
}

TEST(SketchEditorScreen, DrawCloseAndSaveWithTheMouse)
{
    SketchWindow w;
    std::shared_ptr<RoomEditBloc> bloc = w.draft(std::nullopt);
    auto* page = w.open(bloc, std::nullopt);
    EXPECT_EQ(page->editor().mode, V2EditorMode::sketching);
    EXPECT_EQ(page->parseHeight(), 2.7);
    EXPECT_FALSE(page->undoAction()->isEnabled());
    EXPECT_TRUE(page->canvas()->twoFingerHint()->isVisible());

    // From A at (0, 0) the drag rises 3 cm over 400, about 0.4°, which is near enough to 0° to be
    // pulled onto it. The next two drags are off by a few centimetres in the same way.
    drawTo(page, {400, 3}); // snapped to 0°
    ASSERT_EQ(page->editor().sketch.edges.size(), 1u);
    EXPECT_EQ(page->editor().sketch.edges[0].angleDeg, 0.0);
    EXPECT_TRUE(page->undoAction()->isEnabled());
    drawTo(page, {402, 300});
    drawTo(page, {0, 303}, false); // held: the lens shows the draft
    EXPECT_TRUE(page->canvas()->lens()->isVisible());
    EXPECT_EQ(page->canvas()->lens()->chipTexts().size(), 1);
    mouse(page->canvas(), QEvent::MouseButtonRelease, screenOf(page, {0, 303}), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(page->canvas()->lens()->isVisible());
    // The end is about 10.4 cm from A (the root of 3² + 10²), so the fourth wall is joined to A
    // instead of ending where the mouse was let go.
    drawTo(page, {3, 10}); // within 20 cm of A: closes
    EXPECT_TRUE(page->editor().sketch.closed);
    // The ceiling height is asked for first; kept as it was.
    SketchHeightDialog* height = nullptr;
    // The dialog comes up some time after the closing gesture, so the predicate looks for it again
    // on each try and keeps the pointer it finds. Sizing starts only after the dialog is answered,
    // hence the second wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (height = page->findChild<SketchHeightDialog*>()) != nullptr; }, 2000));
    height->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->editor().mode == V2EditorMode::sizing; }, 2000));
    EXPECT_EQ(page->editor().activeWall, 0);
    // 400 + 300 + 400 + 300 cm is 14.00 m round the floor, and 400 × 300 cm is 12.00 m². The slots
    // are perimeter, wall area, floor area and height, in that order.
    EXPECT_EQ(page->summaryValues()[0], QStringLiteral("14.00 m"));
    EXPECT_EQ(page->summaryValues()[2], QStringLiteral("12.00 m²"));

    // Zoom with the wheel, pan with the right button: the sketch stays as it is.
    const V2Sketch drawn = page->editor().sketch;
    // An angle delta of 120 is one notch of an ordinary wheel, and one notch up multiplies the
    // zoom by 1.1. The pixel delta is left empty, as with a plain mouse.
    QWheelEvent wheel(QPointF(300, 200), page->canvas()->mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, 120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    const double zoom = page->editor().zoom;
    QApplication::sendEvent(page->canvas(), &wheel);
    EXPECT_NEAR(page->editor().zoom, zoom * 1.1, 1e-9);
    mouse(page->canvas(), QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    mouse(page->canvas(), QEvent::MouseMove, {130, 90}, Qt::NoButton, Qt::RightButton);
    mouse(page->canvas(), QEvent::MouseButtonRelease, {130, 90}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(page->editor().sketch, drawn);

    page->saveAction()->click();
    // The click only starts the save. The list may still be null before the first outline is
    // stored, so it is checked before its size is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->complexes() && bloc->complexes()->size() == 1; }, 5000));
    const ComplexEntity stored = bloc->complexes()->first();
    EXPECT_TRUE(V2Sketch::dataHasV2(stored.data));
    EXPECT_EQ(V2Sketch::fromComplexData(stored.data), drawn);
    // The measures are those of the walls as drawn (to the pixel), as the summary shows them.
    EXPECT_NEAR(stored.squareFloor.value_or(0), V2Geometry::area(drawn) / 10000.0, 1e-3);
    // The sketch is in centimetres and the stored measures in metres, so lengths are divided by
    // 100 and areas by 10000. `value_or(0)` makes a missing measure fail the comparison instead of
    // throwing.
    EXPECT_NEAR(stored.perimeterFloor.value_or(0), V2Geometry::perimeter(drawn) / 100.0, 1e-3);
    EXPECT_EQ(
        measureFieldText(stored.perimeterFloor.value_or(0), 2, true) + QStringLiteral(" m"), QStringLiteral("14.00 m"));
    EXPECT_EQ(stored.height, 2.7);
    EXPECT_EQ(stored.mScaleFactor, 1.0);
    // A successful save also leaves the editor. The pointer is only compared here, never followed,
    // since the page may already be destroyed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.navigator()->currentPage() != page; }, 2000));
}

TEST(SketchEditorScreen, SyntheticTouchDrawsAndASecondFingerDropsTheDraft)
{
    SketchWindow w;
    auto* page = w.open(w.draft(std::nullopt), std::nullopt);
    QPointingDevice* device = QTest::createTouchDevice();
    QWidget* canvas = page->canvas();
    const QPoint a = screenOf(page, {0, 0}).toPoint();
    // Each `touchEvent` statement sends its points when its temporary ends, so one line is one
    // touch frame and points chained on a line arrive together. The coordinates are whole pixels,
    // hence the `toPoint` above.
    QTest::touchEvent(canvas, device).press(0, a);
    QTest::touchEvent(canvas, device).move(0, a + QPoint(60, 0));
    QTest::touchEvent(canvas, device).move(0, a + QPoint(200, 2));
    QTest::touchEvent(canvas, device).release(0, a + QPoint(200, 2));
    ASSERT_EQ(page->editor().sketch.edges.size(), 1u);

    const QPoint b = screenOf(page, {200, 0}).toPoint();
    const double zoom = page->editor().zoom;
    QTest::touchEvent(canvas, device).press(0, b);
    QTest::touchEvent(canvas, device).move(0, b + QPoint(0, 80));
    EXPECT_TRUE(page->editor().drafting);
    // (QTest places a stationary point nowhere near where it rests: it is moved in place.)
    QTest::touchEvent(canvas, device).move(0, b + QPoint(0, 80)).press(1, b + QPoint(100, 80));
    EXPECT_FALSE(page->editor().drafting);
    // The fingers were 100 px apart, at b + 0 and b + 100, and are now 200 px apart, at b − 50 and
    // b + 150, so the zoom doubles. Their midpoint stays at b + 50, which makes this a pure pinch
    // with no pan.
    QTest::touchEvent(canvas, device).move(0, b + QPoint(-50, 80)).move(1, b + QPoint(150, 80));
    EXPECT_NEAR(page->editor().zoom, zoom * 2.0, 1e-9);
    QTest::touchEvent(canvas, device).release(0, b + QPoint(-50, 80)).release(1, b + QPoint(150, 80));
    // Still the one wall from the first stroke: the draft the second finger interrupted isn't
    // committed when the fingers lift.
    EXPECT_EQ(page->editor().sketch.edges.size(), 1u);
}

TEST(SketchEditorScreen, SaveChecksInOrder)
{
    V2Sketch open = rectangle();
    open.closed = false;
    V2Sketch untyped = rectangle();
    untyped.edges[1].lengthCm.reset();
    V2Sketch apart = rectangle(); // typed 400, 300, 500, 300: the walls do not return to A
    // The sketch keeps its closed flag, but the third wall now overshoots the first by 100 cm, so
    // the path ends 100 cm from A. The flag alone must not let it through.
    apart.edges[2].lengthCm = 500;
    struct Case {
        const char* name;
        V2Sketch sketch;
        QString height;
        // The expected text is built from the page's own localizations when the case runs, so it
        // follows the language of the window.
        std::function<QString(const AppLocalizations&)> message;
    };
    // The untyped and apart cases leave the height empty as well, yet expect the message about the
    // walls: this is what shows that the height is checked after them. The last two have a sound
    // outline, so only the height can stop them, and 0 counts as not given.
    const std::vector<Case> cases {
        {"open", open, QStringLiteral("2.7"), [](const AppLocalizations& l) { return l.complex2_close_required(); }},
        {"untyped", untyped, QString(), [](const AppLocalizations& l) { return l.complex2_missing_lengths(1); }},
        {"apart", apart, QString(), [](const AppLocalizations& l) { return l.complex2_close_required(); }},
        {"no height", rectangle(), QString(), [](const AppLocalizations& l) { return l.specify_height(); }},
        {"height 0", rectangle(), QStringLiteral("0"), [](const AppLocalizations& l) { return l.specify_height(); }},
    };
    SketchWindow w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bloc for each case, so an outline stored by mistake in one can't be taken for the
        // result of another. The window is shared, which is why each case must leave its page
        // before the next one opens.
        std::shared_ptr<RoomEditBloc> bloc = w.draft(std::nullopt);
        auto* page = w.open(bloc, std::nullopt, c.sketch);
        page->setHeightText(c.height);
        TestAwait::await(page->save());
        EXPECT_EQ(page->lastMessage(), c.message(*page->l10n()));
        // A list that is null and one that is empty both mean that nothing was stored.
        EXPECT_TRUE(!bloc->complexes() || bloc->complexes()->isEmpty());
        EXPECT_EQ(w.navigator()->currentPage(), page);
        EXPECT_TRUE(w.leaveWithoutSaving());
    }
}

TEST(SketchEditorScreen, RecognisedPlanOpensInSizingAndSavesAsMeasuredByOutlines)
{
    SketchWindow w;
    // The number is how many units make a metre: with 100, the default height of 2.7 m reads 270.
    // It is set before the page opens, so the field is filled in centimetres from the start.
    w.setUnit(100);
    std::shared_ptr<RoomEditBloc> bloc = w.draft(std::nullopt);
    auto* page = w.open(bloc, std::nullopt, rectangle(500, 400));
    EXPECT_EQ(page->editor().mode, V2EditorMode::sizing);
    EXPECT_EQ(page->editor().activeWall, 0);
    EXPECT_EQ(page->heightText(), QStringLiteral("270"));
    EXPECT_EQ(page->summaryValues()[3], QStringLiteral("270.00 cm"));
    page->setHeightText(QStringLiteral("2\u00A0500")); // a grouping no-break space still reads
    // The field is read in the chosen unit and returned in metres: 2500 cm is 25 m. If the
    // no-break space ended the number, the result would be 0.02.
    EXPECT_EQ(page->parseHeight(), 25.0);
    page->setHeightText(QStringLiteral("265"));
    TestAwait::await(page->save());
    ASSERT_TRUE(bloc->complexes() && bloc->complexes()->size() == 1);
    EXPECT_EQ(bloc->complexes()->first().height, 2.65);
}

TEST(SketchEditorScreen, SummaryIsABareNumberWithTheUnit)
{
    // In Russian the unit is the Russian millimetre.
    SketchWindow w("ru");
    w.setUnit(1000);
    auto* page = w.open(w.draft(outlineWith(rectangle(400, 300))), 0);
    // With 1000 units to the metre, lengths grow by 1000 and areas by 1000²: the walls are 14 m ×
    // 2.7 m = 37.8 m², or 37800000 mm², and the floor's 12 m² becomes 12000000 mm².
    EXPECT_EQ(page->summaryValues(),
        (QStringList {QStringLiteral("14000,00 мм"), QStringLiteral("37800000,00 мм²"),
            QStringLiteral("12000000,00 мм²"), QStringLiteral("2700,00 мм")}));
    // Undo takes away a wall and opens the outline, so the values turn into dashes that keep their
    // unit. With the height field empty as well, the height slot loses the unit too.
    page->editor().undo();
    EXPECT_EQ(page->summaryValues()[0], QStringLiteral("— мм"));
    EXPECT_EQ(page->summaryValues()[3], QStringLiteral("— мм"));
    page->setHeightText(QString());
    EXPECT_EQ(page->summaryValues()[3], QStringLiteral("—"));
    EXPECT_EQ(page->lensChipText({350, 90}), QStringLiteral("3500,00 мм · 90°"));
}

TEST(SketchEditorScreen, CameraImportReplacesTheSketchAndFailuresAreShown)
{
    SketchWindow w;
    auto* page = w.open(w.draft(std::nullopt), std::nullopt);
    drawTo(page, {300, 0});
    // Stands in for the camera and finishes with a plan at once. A wall was drawn first, so the
    // comparison below shows that the import replaces the sketch and doesn't add to it.
    page->setPlanImporter([](QWidget*) -> QCoro::Task<std::optional<V2Sketch>> { co_return rectangle(600, 500); });
    TestAwait::await(page->importPlanPhoto());
    EXPECT_EQ(page->editor().sketch, rectangle(600, 500));
    EXPECT_EQ(page->editor().mode, V2EditorMode::sizing);
    EXPECT_FALSE(page->isImportingPlan());
    EXPECT_FALSE(page->busyCover()->isVisible());

    page->setPlanImporter([](QWidget*) -> QCoro::Task<std::optional<V2Sketch>> {
        throw std::runtime_error("camera gone");
        // Never reached, but the `co_return` is what makes this lambda a coroutine: the exception
        // is then held in the task and thrown where it is awaited, as a failing import would do,
        // and not out of the call itself.
        co_return std::nullopt;
    });
    TestAwait::await(page->importPlanPhoto());
    EXPECT_EQ(page->lastMessage(), page->l10n()->calc_error());
    EXPECT_FALSE(page->isImportingPlan());
    EXPECT_TRUE(page->saveAction()->isEnabled());
    // The failed import leaves the sketch of the earlier, successful one in place.
    EXPECT_EQ(page->editor().sketch, rectangle(600, 500));
}

TEST(SketchEditorScreen, BackDiscardsAndUndoDropsAStaleSelection)
{
    SketchWindow w;
    V2Sketch stored = rectangle();
    std::shared_ptr<RoomEditBloc> bloc = w.draft(outlineWith(stored));
    auto* page = w.open(bloc, 0);
    EXPECT_EQ(page->editor().mode, V2EditorMode::sizing);
    // (0, 150) is the middle of the wall that runs from (0, 300) back to A. The editor takes taps
    // in screen coordinates, so the point is converted first.
    page->editor().onTapUp({page->editor().toScreen({0, 150}).x, page->editor().toScreen({0, 150}).y});
    EXPECT_TRUE(page->selectionPopover()->isVisible());
    page->undoAction()->click(); // removes wall 4, the selected one
    EXPECT_FALSE(page->selectionPopover()->isVisible());
    EXPECT_EQ(page->editor().mode, V2EditorMode::sketching);
    EXPECT_TRUE(w.leaveWithoutSaving());
    EXPECT_TRUE(std::holds_alternative<ComplexDoNotSaveExitState>(bloc->state()));
    // The undo changed only the page's own copy; after leaving, the bloc still holds the outline
    // as it was stored.
    EXPECT_EQ(V2Sketch::fromComplexData(bloc->complexes()->first().data), stored);
}

TEST(SketchEditorScreens, RenderScreens)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        SketchWindow w(look.language);
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        V2Sketch sketch;
        sketch.closed = true;
        // An L-shaped room: the corners run (0, 0), (200, 0), (200, 200), (500, 200), (500, 450),
        // (0, 450) and back to A. One wall then gets a radius and the 500 cm wall loses its
        // length, so the shots also show a curve and a wall still to be measured.
        sketch.edges = {wall(0, 200), wall(90, 200), wall(0, 300), wall(90, 250), wall(180, 500), wall(270, 450)};
        sketch.edges[2].radiusCm = 60;
        sketch.edges[4].lengthCm.reset();
        sketch.diagonals = {{0, 3, 560.0}};
        sketch.columns
            = {V2Column {120, 320, 40, 40, V2ColumnShape::rect}, V2Column {330, 300, 30, 30, V2ColumnShape::circle}};
        sketch.protrusions = {V2Protrusion {5, 100, 80, 30, 10, true}};
        const auto shoot = [&](const QString& name) {
            // Lets pending layout and repaints run, so that the shot shows the state just set up
            // and not the one before it.
            QApplication::processEvents();
            EXPECT_TRUE(TestShots::save(w.window.get(), name + look.suffix()));
        };
        auto* page = w.open(w.draft(outlineWith(sketch)), 0);
        shoot(QStringLiteral("sketch_editor_sizing"));
        // The drawing is fitted again through the callback, since a zoom that suits one window
        // size doesn't suit another.
        TestShots::saveAtDesktopSizes(
            w.window.get(), QStringLiteral("sketch_editor_sizing"), look.suffix(), [page] { page->fit(); });
        // The middle of the wall from (500, 200) to (500, 450). It is converted only now because
        // the fits above may have changed the view.
        page->editor().onTapUp({page->editor().toScreen({500, 325}).x, page->editor().toScreen({500, 325}).y});
        shoot(QStringLiteral("sketch_editor_wall_popover"));
        page->editor().openDiagonalCarousel(1);
        shoot(QStringLiteral("sketch_editor_diagonal"));
        EXPECT_TRUE(w.leaveWithoutSaving());

        auto* fresh = w.open(w.draft(std::nullopt), std::nullopt);
        shoot(QStringLiteral("sketch_editor_empty"));
        drawTo(fresh, {400, 0});
        drawTo(fresh, {400, 300});
        drawTo(fresh, {150, 290}, false);
        shoot(QStringLiteral("sketch_editor_drafting"));
        // Ends the stroke that was held for the drafting shot, at the point of its last move, so
        // the editor isn't left in the middle of a gesture when the page is closed.
        mouse(fresh->canvas(), QEvent::MouseButtonRelease, screenOf(fresh, {150, 290}), Qt::LeftButton, Qt::NoButton);
        EXPECT_TRUE(w.leaveWithoutSaving());
    });
}
