/*
 * Drives the outline editor as a user would, with wheel, mouse, touch, taps and typed text, and
 * checks what reaches its worker, the room draft's bloc and the messages. Most tests open the page
 * over a draft through the outline window. Edits stay in the page's worker until save() passes
 * them to the bloc, and leaving by the back arrow drops them. Corners and lengths inside the
 * worker are in centimetres, while heights are in metres and typed text is in the chosen unit. The
 * last test runs the editor as a coroutine that hands an outline back to its caller.
 */
#include "outline_fixture.h"

#include "core/helpers/measure_field_text.h"
#include "ui/screens/projects/room/complex/complex_canvas.h"
#include "ui/screens/projects/room/complex/wall_shape_editor.h"
#include "ui/widgets/bottom_sheet.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPointingDevice>
#include <QWheelEvent>

namespace {

// Corner 0 is at the origin and the others follow along the top, down the right side and back
// along the bottom, since y grows downwards. Corners count from 0 but walls from 1: wall 1 is the
// top one, between corners 0 and 1.
ComplexEntity rectangleOutline(double width, double depth, const Json& walls = Json::array())
{
    return outlineOf(Json {{"points", cornerList({{0, 0}, {width, 0}, {width, depth}, {0, depth}})}, {"walls", walls}});
}

// Fills in only the angle delta and leaves the pixel delta empty. sendEvent() delivers at once, so
// the event can live on the stack.
void wheel(QWidget* target, QPoint angle)
{
    QWheelEvent event(QPointF(200, 300), target->mapToGlobal(QPointF(200, 300)), QPoint(), angle, Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(OutlineEditorInput, WheelSignGivesTheFactor)
{
    // Only the sign counts, not the size: -1 zooms out as much as -120. Zero belongs to the
    // zoom-in side.
    const std::pair<int, double> cases[] = {{-120, 0.9}, {120, 1.1}, {0, 1.1}, {-1, 0.9}};
    for (const auto& [delta, factor] : cases)
        EXPECT_DOUBLE_EQ(ComplexCanvas::wheelFactor(delta), factor) << delta;
}

TEST(OutlineEditorInput, PointerGesturesAndTheDiagonalChoice)
{
    OutlineWindow w;
    auto* page = w.openEditor(w.draft(squareOutline()), 0);
    ComplexWorker* worker = page->worker();
    ComplexCanvas* canvas = page->canvas();

    wheel(canvas, {0, -120}); // towards the user: out
    EXPECT_DOUBLE_EQ(worker->zoom(), 0.9);
    // The vertical delta is 0 here, which gives the factor 1.1, so the zoom goes from 0.9 to 0.9 *
    // 1.1 = 0.99.
    wheel(canvas, {120, 0}); // horizontal: in
    EXPECT_NEAR(worker->zoom(), 0.99, 1e-9);

    // A drag on empty canvas pans; a click on a wall selects it.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(700, 650));
    QTest::mouseMove(canvas, QPoint(720, 660));
    QTest::mouseMove(canvas, QPoint(740, 670));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(740, 670));
    // The pan is the pointer's way in screen pixels, 740 - 700 = 40 and 670 - 650 = 20, not
    // divided by the zoom of 0.99. Wall 0 below means that none is selected.
    EXPECT_DOUBLE_EQ(worker->complex->aX.value_or(0), 40.0);
    EXPECT_DOUBLE_EQ(worker->complex->aY.value_or(0), 20.0);
    EXPECT_EQ(worker->activeWall, 0);
    // Taken after the zoom and the pan, so that toScreen() gives the pixel where the wall now
    // lies. An earlier view would send the click to the wrong place.
    const OutlineShapes::View view = worker->view();
    const PlanePoint onWall = view.toScreen({400, 600}); // the bottom wall's middle
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(qRound(onWall.x), qRound(onWall.y)));
    EXPECT_EQ(worker->activeWall, 3);
    EXPECT_TRUE(page->wallPanel()->isVisible());

    // Two fingers spread from 200 to 300 pixels apart: 1.5 times the zoom.
    const double before = worker->zoom();
    QPointingDevice* touch = QTest::createTouchDevice();
    // Each statement sends one touch event when its temporary object is destroyed, so press, move
    // and release reach the canvas one after another.
    QTest::touchEvent(canvas, touch).press(0, QPoint(100, 300)).press(1, QPoint(300, 300));
    QTest::touchEvent(canvas, touch).move(0, QPoint(50, 300)).move(1, QPoint(350, 300));
    QTest::touchEvent(canvas, touch).release(0, QPoint(50, 300)).release(1, QPoint(350, 300));
    EXPECT_NEAR(worker->zoom(), before * 1.5, 1e-9);

    // During the diagonal choice only taps act.
    page->startDiagonalSelection();
    const double zoom = worker->zoom();
    const double panX = worker->complex->aX.value_or(0);
    wheel(canvas, {0, 120});
    // Starts at the same empty spot as the drag that panned before, but now the pan must stay as
    // it was. The release counts as no corner either, so the prompt for the first corner is still
    // the last message.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(700, 650));
    QTest::mouseMove(canvas, QPoint(760, 690));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(760, 690));
    EXPECT_DOUBLE_EQ(worker->zoom(), zoom);
    EXPECT_DOUBLE_EQ(worker->complex->aX.value_or(0), panX);
    EXPECT_EQ(page->lastMessage(), w.scope->localizations()->complex_diagonal_add_first());
}

TEST(OutlineEditorSave, RefusesWithoutFloorOrHeightAndSendsOnlyOnSave)
{
    OutlineWindow w;
    const auto loc = w.scope->localizations();
    std::shared_ptr<RoomEditBloc> bloc = w.draft(std::nullopt);
    auto* page = w.openEditor(bloc, std::nullopt);
    // Nothing has been drawn, so the refusal asks for a drawing. Once a template supplies the
    // floor, the height of 0 is the reason for the next one.
    page->save();
    EXPECT_EQ(page->lastMessage(), loc->add_room_drawing());
    page->applyTemplate(RoomDataComplexEditWidget::Template::R);
    page->heightField()->setText(QStringLiteral("0"));
    page->save();
    EXPECT_EQ(page->lastMessage(), loc->specify_height());
    // A refused save leaves the bloc's list empty and the page on top, so the user can correct the
    // height and save again.
    EXPECT_TRUE(bloc->complexes()->isEmpty());
    EXPECT_EQ(w.nav()->currentPage(), page);

    page->heightField()->setText(QStringLiteral("2,75"));
    page->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->complexes()->size() == 1; }, 5000));
    const ComplexEntity saved = bloc->complexes()->first();
    EXPECT_DOUBLE_EQ(saved.height.value_or(0), 2.75);
    EXPECT_DOUBLE_EQ(saved.squareFloor.value_or(0), 16.0);
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("complex_shape_add: shape_type=complex_shape_saved")));
}

TEST(OutlineEditorUnits, FieldsShowTheUnitInTheLocalesForm)
{
    // The multiplier is the number of units in a metre: 1 for metres, 100 for centimetres, 1000
    // for millimetres. The 350 cm wall is 3.5 m, so it reads 3500 with 1000. Typed heights go the
    // other way, "2 750" / 1000 = 2.75, and the worker keeps metres whatever the unit. Either
    // decimal mark is read in both languages, but the shown one follows the language.
    struct Case {
        const char* language;
        int multiplier;
        QString length; // of the 350 cm wall
        QString typedHeight;
        double height;
    };
    const Case cases[] = {
        {"en", 1, QStringLiteral("3.5"), QStringLiteral("2,75"), 2.75},
        {"ru", 1, QStringLiteral("3,5"), QStringLiteral("2.75"), 2.75},
        {"en", 100, QStringLiteral("350"), QStringLiteral("275"), 2.75},
        {"ru", 1000, QStringLiteral("3500"), QStringLiteral("2 750"), 2.75},
    };
    for (const Case& c : cases) {
        OutlineWindow w(c.language);
        w.setUnit(c.multiplier);
        auto* page = w.openEditor(w.draft(rectangleOutline(350, 300)), 0);
        page->onTap(QPointF(175, 0)); // the top wall, at zoom 1 without pan
        ASSERT_EQ(page->worker()->activeWall, 1) << c.language << c.multiplier;
        EXPECT_EQ(page->lengthField()->text(), c.length) << c.language << c.multiplier;
        page->heightField()->setText(c.typedHeight);
        EXPECT_DOUBLE_EQ(page->worker()->complex->height.value_or(0), c.height) << c.language << c.multiplier;
        // Unreadable text leaves the last good height in the worker.
        page->heightField()->setText(QStringLiteral("abc"));
        EXPECT_DOUBLE_EQ(page->worker()->complex->height.value_or(0), c.height);
        // The diagonal dialog's text reads back as what it shows.
        const QString shown = page->formatLength(500);
        // 500 cm are 5 m, so the expected text is made from 5.0 times the multiplier, for example
        // 500 with 100. parseLength() must turn that text back into centimetres.
        EXPECT_EQ(shown, measureFieldText(5.0 * c.multiplier, 2, true));
        EXPECT_DOUBLE_EQ(page->parseLength(shown).value_or(0), 500.0) << c.language << c.multiplier;
    }
}

TEST(OutlineEditorUnits, TypedLengthThatBreaksTheOutlineMovesNothing)
{
    OutlineWindow w;
    auto* page = w.openEditor(w.draft(rectangleOutline(400, 300)), 0);
    page->onTap(QPointF(200, 0));
    ASSERT_EQ(page->worker()->activeWall, 1);
    const std::vector<PlanePoint> before = page->worker()->pointOffsets();
    // Text that is no number is dropped, and the corners are compared exactly, so not even a tiny
    // shift is allowed.
    page->lengthField()->setText(QStringLiteral("x"));
    page->submitLength();
    EXPECT_EQ(page->worker()->pointOffsets(), before);
    // The text is in metres, so "5" stretches the top wall from 400 to 500 cm. A length that was
    // submitted also locks its wall.
    page->lengthField()->setText(QStringLiteral("5"));
    page->submitLength();
    EXPECT_NEAR(Line::distance(page->worker()->pointOffset(0), page->worker()->pointOffset(1)), 500.0, 1e-6);
    EXPECT_TRUE(page->worker()->isWallLengthLock(1));
}

TEST(OutlineEditorDiagonals, CornerChoiceDialogAndAutoApply)
{
    OutlineWindow w;
    const auto loc = w.scope->localizations();
    auto* page = w.openEditor(w.draft(rectangleOutline(400, 300)), 0);
    ComplexWorker* worker = page->worker();

    page->showDiagonalManager();
    ASSERT_NE(page->diagonalManager(), nullptr);
    // Without diagonals the manager shows a label of its own in place of a list.
    EXPECT_NE(page->diagonalManager()->findChild<QLabel*>(QStringLiteral("diagonalsEmpty")), nullptr);
    page->startDiagonalSelection();
    EXPECT_TRUE(page->isDiagonalSelection());

    // The middle of the 400 by 300 rectangle is far from each corner, so the tap chooses nothing
    // and the prompt stays.
    page->onTap(QPointF(200, 150)); // no corner
    EXPECT_EQ(page->lastMessage(), loc->complex_diagonal_add_first());
    // A tap need not hit the corner exactly: (2, 1) still counts as the corner at (0, 0), and
    // (399, 299) further down as the one at (400, 300).
    page->onTap(QPointF(2, 1)); // corner P1
    EXPECT_EQ(page->firstDiagonalPoint(), 0);
    EXPECT_EQ(page->lastMessage(), loc->complex_diagonal_add_second());
    // A diagonal needs two different corners. Tapping the chosen one again keeps it chosen and
    // goes on asking for the second, without opening the length dialog.
    page->onTap(QPointF(0, 0)); // the same corner again
    EXPECT_EQ(page->lastMessage(), loc->complex_diagonal_add_second());
    EXPECT_EQ(page->lengthDialog(), nullptr);
    page->onTap(QPointF(200, 150)); // no corner, one chosen
    EXPECT_EQ(page->lastMessage(), loc->complex_diagonal_add_second());
    page->onTap(QPointF(399, 299)); // P3
    ASSERT_NE(page->lengthDialog(), nullptr);
    // The dialog starts with the present distance: the sides 400 and 300 give a diagonal of 500
    // cm, shown as 5.00 m.
    EXPECT_EQ(page->lengthDialogField()->text(), QStringLiteral("5.00"));

    // Called with the corner indexes 0 and 2 in place of a press on the dialog's button. A length
    // that is no number or is negative is refused, and the dialog stays open for another try.
    EXPECT_FALSE(page->saveDiagonalLength(0, 2, QStringLiteral("abc")));
    EXPECT_EQ(page->lastMessage(), loc->calc_error());
    EXPECT_FALSE(page->saveDiagonalLength(0, 2, QStringLiteral("-1")));
    EXPECT_NE(page->lengthDialog(), nullptr);
    // "5,2" is read as 5.2 m and kept as 520 cm. Success also ends the corner choice and reshapes
    // the outline, so that the measured diagonal comes to 520 instead of 500.
    EXPECT_TRUE(page->saveDiagonalLength(0, 2, QStringLiteral("5,2")));
    EXPECT_FALSE(page->isDiagonalSelection());
    ASSERT_EQ(worker->diagonals.size(), 1u);
    EXPECT_DOUBLE_EQ(worker->diagonals[0].length, 520.0);
    EXPECT_EQ(page->lastMessage(), loc->done());
    EXPECT_NEAR(worker->getCurrentDiagonalLength(0, 2), 520.0, 1e-6);

    // The same pair again, either way round.
    EXPECT_FALSE(page->saveDiagonalLength(2, 0, QStringLiteral("5")));
    EXPECT_EQ(page->lastMessage(), loc->complex_diagonals_duplicate());

    page->showDiagonalManager();
    // Lets queued events run before the reopened manager's labels are counted.
    QApplication::processEvents();
    const auto titles = page->diagonalManager()->findChildren<QLabel*>(QStringLiteral("diagonalTitle"));
    ASSERT_EQ(titles.size(), 1);
    // The title counts corners from 1, so the indexes 0 and 2 read P1 and P3.
    EXPECT_EQ(titles[0]->text(), QStringLiteral("P1 – P3"));
}

TEST(OutlineEditorDiagonals, NoVariantsLeavesTheOutline)
{
    OutlineWindow w;
    // The four walls are locked in both length and position, so none can give way when the
    // diagonal is asked to grow from 500 to 600 cm.
    Json walls = Json::array();
    for (int id = 1; id <= 4; ++id)
        walls.push_back(
            {{"wallId", id}, {"lengthLock", true}, {"positionLock", true}, {"inside", false}, {"radius", 0.0}});
    auto* page = w.openEditor(w.draft(rectangleOutline(400, 300, walls)), 0);
    const std::vector<PlanePoint> before = page->worker()->pointOffsets();
    // True means here that the diagonal was taken, not that the outline changed. It stays in the
    // worker's list although no shape fits it, and the corners keep their places.
    EXPECT_TRUE(page->saveDiagonalLength(0, 2, QStringLiteral("6")));
    EXPECT_EQ(page->lastMessage(), w.scope->localizations()->complex_diagonal_no_variants());
    EXPECT_EQ(page->worker()->pointOffsets(), before);
    EXPECT_EQ(page->worker()->diagonals.size(), 1u);
}

TEST(OutlineEditorLeaving, BackKeepsNothingAndUnreadableDataClosesTheScreen)
{
    OutlineWindow w;
    std::shared_ptr<RoomEditBloc> bloc = w.draft(squareOutline());
    // Copied before the edits, to be compared after leaving. The template and the height of 3
    // exist only in the page, so the bloc still holds this value.
    const ComplexEntity stored = bloc->complexes()->first();
    auto* page = w.openEditor(bloc, 0);
    page->applyTemplate(RoomDataComplexEditWidget::Template::L);
    page->heightField()->setText(QStringLiteral("3"));
    EXPECT_TRUE(TestAwait::await(w.nav()->maybePop()));
    EXPECT_TRUE(std::holds_alternative<ComplexDoNotSaveExitState>(bloc->state()));
    EXPECT_EQ(bloc->complexes()->first(), stored);

    ComplexEntity broken = squareOutline();
    // The text is valid JSON, but x is a string where a number is needed, so reading the corners
    // fails.
    broken.data = QStringLiteral("{\"points\": [{\"x\": \"a\"}]}");
    std::shared_ptr<RoomEditBloc> second = w.draft(broken);
    // Taken before the push: the page closes itself when loading fails, and the test sees that as
    // the return to this depth. The pointer to the page is not used after that.
    const int depth = w.nav()->depth();
    auto* failing = new RoomDataComplexEditWidget(0, second);
    w.nav()->push(failing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.nav()->depth() == depth; }, 5000));
    // Only the start of the message is compared, because the text after the colon depends on the
    // error. The unreadable data itself stays in the draft unchanged.
    EXPECT_TRUE(w.waitForSnack().startsWith(w.scope->localizations()->calc_error() + QStringLiteral(": ")));
    EXPECT_EQ(second->complexes()->first().data, broken.data);
    EXPECT_TRUE(std::holds_alternative<RoomEditComplexInitState>(second->state()));
}

TEST(OutlineEditorOpening, ZoomAndTemplateHistory)
{
    OutlineWindow w;
    // No zoom and none stored: the width shows eight metres.
    auto* first = w.openEditor(w.draft(std::nullopt), std::nullopt);
    // Eight metres are 800 cm and the zoom is pixels per centimetre, so a page 1200 pixels wide
    // would start at 1.5.
    EXPECT_DOUBLE_EQ(first->worker()->zoom(), first->width() / 800.0);
    w.nav()->pop();
    ComplexEntity noZoom = squareOutline();
    noZoom.mScaleFactor.reset();
    auto* second = w.openEditor(w.draft(noZoom), 0);
    EXPECT_DOUBLE_EQ(second->worker()->zoom(), second->width() / 800.0);
    w.nav()->pop();
    // The stored scale comes before the one worked out from the width, but only for an outline
    // without a zoom of its own. The square opened afterwards keeps its 1 although 1.5 is still
    // stored.
    TestAwait::await(w.prefs.storage()->setScale(1.5));
    auto* third = w.openEditor(w.draft(noZoom), 0);
    EXPECT_DOUBLE_EQ(third->worker()->zoom(), 1.5);
    w.nav()->pop();
    auto* page = w.openEditor(w.draft(squareOutline()), 0); // has its own zoom, 1
    EXPECT_DOUBLE_EQ(page->worker()->zoom(), 1.0);

    page->applyTemplate(RoomDataComplexEditWidget::Template::R);
    page->applyTemplate(RoomDataComplexEditWidget::Template::L);
    EXPECT_EQ(page->worker()->pointCount(), 6);
    // The history holds the square, template R with 4 corners and template L with 6. The first
    // undo returns to R and the second to the square; the third finds nothing earlier and changes
    // nothing. That is why two redos are enough to reach L again.
    page->undo();
    EXPECT_EQ(page->worker()->pointCount(), 4);
    page->undo();
    page->undo();
    EXPECT_EQ(
        page->worker()->pointOffsets(), (std::vector<PlanePoint> {{200, 200}, {600, 200}, {600, 600}, {200, 600}}));
    page->redo();
    page->redo();
    EXPECT_EQ(page->worker()->pointCount(), 6);
}

TEST(OutlineEditorWizard, DrawsAnOutlineForTheWizard)
{
    OutlineWindow w;
    WallShapeEditor editor;
    // The outer optional tells whether the coroutine has finished, the inner one whether it
    // brought an outline back.
    std::optional<std::optional<ComplexEntity>> answer;
    Page* context = w.nav()->currentPage();
    // The lambda needs a name, because its captures live in the lambda object and that object must
    // outlast the suspended coroutine. The coroutine waits for the editor while the test works the
    // page.
    auto run = [&]() -> QCoro::Task<> { answer = co_await editor.editOutline(context, 4, 3, 2.7, std::nullopt); };
    auto task = run();
    auto* page = w.waitForTop<RoomDataComplexEditWidget>();
    ASSERT_NE(page, nullptr);
    // Guarded: the second page below may be made at the freed first page's address.
    const QPointer<RoomDataComplexEditWidget> first(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
    page->applyTemplate(RoomDataComplexEditWidget::Template::T);
    page->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->getSimplePath().has_value(), true);
    // Nobody typed a height; 2.7 is the one passed to editOutline().
    EXPECT_DOUBLE_EQ((*answer)->height.value_or(0), 2.7);
    EXPECT_GT((*answer)->squareFloor.value_or(0), 0.0);

    // Opened again with that outline and left by the back arrow: it comes back unchanged.
    const ComplexEntity drawn = **answer;
    // Without the reset the later wait for an answer would succeed at once on the old one. The
    // outline was copied out first, since resetting destroys it.
    answer.reset();
    auto again = [&]() -> QCoro::Task<> { answer = co_await editor.editOutline(context, 0, 0, 0, drawn); };
    auto secondTask = again();
    // The first page may still be on top for a moment, so any editor page will not do. The wait
    // accepts a loaded page only if the first one is gone or is a different object.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* top = qobject_cast<RoomDataComplexEditWidget*>(w.nav()->currentPage());
            return top && (first.isNull() || top != first.data()) && top->isLoaded();
        },
        5000));
    auto* reopened = qobject_cast<RoomDataComplexEditWidget*>(w.nav()->currentPage());
    // This change is dropped by the back arrow. The caller still gets an outline and not an empty
    // answer, with the same data that it passed in.
    reopened->applyTemplate(RoomDataComplexEditWidget::Template::R);
    EXPECT_TRUE(TestAwait::await(w.nav()->maybePop()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->data, drawn.data);
}
