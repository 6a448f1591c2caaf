// The sketch editor's sizing panels: the paged carousel they stand on, the walls
// carousel (typed lengths, the keyboard handed from card to card) and the diagonals
// carousel (measurements stored, updated and removed), with shots of both.
#include "await_task.h"
#include "room_editor_window.h"
#include "sketch_shapes.h"
#include "test_shots.h"

#include "core/sketch/v2_geometry.h"
#include "domain/entities/night_theme_entity.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/complex2/edit/room_data_complex2_edit_widget.h"
#include "ui/screens/projects/room/complex2/edit/sketch_dialogs.h"
#include "ui/screens/projects/room/complex2/edit/sketch_editor_parts.h"
#include "ui/screens/projects/room/complex2/edit/sketch_sizing_panels.h"
#include "ui/screens/projects/room/complex2/edit/v2_sketch_canvas.h"
#include "ui/themes/sketch_colours.h"
#include "ui/themes/theme_notifier.h"
#include "ui/widgets/paged_carousel.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

namespace {

using SketchShapes::outlineWith;
using SketchShapes::rectangle;
using SketchShapes::wall;

// A closed five-wall room: a 4 × 3 m rectangle whose last side is two walls, the
// last one without a typed length.
V2Sketch fiveWalls()
{
    V2Sketch sketch;
    sketch.closed = true;
    sketch.edges = {wall(0, 400), wall(90, 300), wall(180, 400), wall(270, 150), wall(270, 150, false)};
    return sketch;
}

// The gesture coach was seen before.
struct CoachSeenWindow : RoomEditorWindow {
    explicit CoachSeenWindow(const char* language = "en")
        : RoomEditorWindow(language)
    {
        prefs.store->writeBool(PreferenceKeys::complex2GestureCoachShown.storedName(), true);
    }

    RoomDataComplex2EditWidget* open(const V2Sketch& sketch)
    {
        auto* page = new RoomDataComplex2EditWidget(0, std::nullopt, draft(outlineWith(sketch)));
        page->setPanelFactory(makeSketchPanel);
        navigator()->push(page);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
        QApplication::processEvents();
        return page;
    }
};

// The panel shown (one replaced lingers until deleted).
WallsCarouselPanel* wallsPanel(RoomDataComplex2EditWidget* page)
{
    return qobject_cast<WallsCarouselPanel*>(SketchSizingState::of(*page).livePanel.data());
}

DiagonalsCarouselPanel* diagonalsPanel(RoomDataComplex2EditWidget* page)
{
    return qobject_cast<DiagonalsCarouselPanel*>(SketchSizingState::of(*page).livePanel.data());
}

// Types `text` into a field as a user does (the field has the keyboard) and presses Enter.
void typeAndEnter(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

void sendMouse(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void drag(QWidget* w, double dx)
{
    const QPointF from(w->width() / 2.0, 20);
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        sendMouse(w, QEvent::MouseMove, from + QPointF(dx * i / 4.0, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, from + QPointF(dx, 0), Qt::LeftButton, Qt::NoButton);
}

// A finger swipe by dx pixels.
void swipe(QWidget* w, int dx)
{
    static QPointingDevice* finger = QTest::createTouchDevice();
    const QPoint from(w->width() / 2, 20);
    QTest::touchEvent(w, finger).press(0, from, w);
    for (int i = 1; i <= 4; ++i)
        QTest::touchEvent(w, finger).move(0, from + QPoint(dx * i / 4, 0), w);
    QTest::touchEvent(w, finger).release(0, from + QPoint(dx, 0), w);
}

void wheel(QWidget* w, int dx)
{
    QWheelEvent event(QPointF(50, 20), w->mapToGlobal(QPointF(50, 20)), QPoint(), QPoint(dx, 0), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST(PagedCarousel, SnapsKeepsItsPageAndPagesByDragAndWheel)
{
    QWidget host;
    host.resize(400, 110);
    PageController controller(1, 0.78);
    auto* carousel = new PagedCarousel(&controller, &host);
    carousel->setGeometry(0, 0, 400, 110);
    for (int i = 0; i < 5; ++i)
        carousel->addPage(new QWidget);
    host.show();
    EXPECT_EQ(carousel->currentPage(), 1);
    // The page shown is centred and 0.78 of the width; its neighbours peek in.
    EXPECT_EQ(carousel->pageRect(1), QRect(44, 0, 312, 110));
    EXPECT_TRUE(carousel->page(0)->isVisible());
    EXPECT_FALSE(carousel->page(4)->isVisible());

    QList<int> changes;
    QObject::connect(carousel, &PagedCarousel::pageChanged, [&](int page) { changes << page; });
    struct Step {
        const char* what;
        std::function<void()> act;
        int page;
    };
    const std::vector<Step> steps {
        {"a short drag snaps back", [&] { drag(carousel, -40); }, 1},
        {"past a sixth of a page: the next", [&] { drag(carousel, -60); }, 2},
        {"a long drag back", [&] { drag(carousel, 330); }, 1},
        {"a drag past the start stops at 0", [&] { drag(carousel, 900); }, 0},
        {"the wheel turned right", [&] { wheel(carousel, -120); }, 1},
        {"half a notch does nothing", [&] { wheel(carousel, 60); }, 1},
        {"the other half turns back", [&] { wheel(carousel, 60); }, 0},
        {"a finger swipe to the left", [&] { swipe(carousel, -120); }, 1},
        {"and back", [&] { swipe(carousel, 120); }, 0},
        {"a call past the end stops at the last", [&] { carousel->animateToPage(9); }, 4},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(carousel->currentPage(), step.page) << step.what;
        // Settles there in 250 ms, easing out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !carousel->isMoving(); }, 2000)) << step.what;
        EXPECT_DOUBLE_EQ(carousel->position(), step.page) << step.what;
        EXPECT_EQ(controller.page(), step.page) << step.what;
    }
    EXPECT_EQ(changes, (QList<int> {2, 1, 0, 1, 0, 1, 0, 4}));

    // A carousel made again with the same controller opens on the kept page.
    delete carousel;
    auto* again = new PagedCarousel(&controller, &host);
    EXPECT_EQ(again->currentPage(), 4);
    PageController notKept(2, 0.85, false);
    notKept.jumpToPage(3);
    PagedCarousel fresh(&notKept);
    EXPECT_EQ(fresh.currentPage(), 2);
}

TEST(SketchCarousels, EnterStoresTheLengthAndHandsTheKeyboardOn)
{
    CoachSeenWindow w;
    auto* page = w.open(fiveWalls());
    WallsCarouselPanel* panel = wallsPanel(page);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("4/5 with length"));
    const std::vector<PlanePoint> before = V2Geometry::resolveVertices(page->editor().sketch);
    WallLengthCard* second = panel->card(1);

    // The second wall of five: stored on that wall alone; its end and every corner
    // after it move along its direction; the first two corners stay.
    typeAndEnter(panel->card(1)->field(), QStringLiteral("3.5"));
    EXPECT_EQ(page->editor().sketch.edges[1].lengthCm, 350.0);
    EXPECT_EQ(page->editor().activeWall, 2);
    EXPECT_EQ(panel->carousel()->currentPage(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->card(2)->field()->hasFocus(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->carousel()->isMoving(); }, 2000));
    const std::vector<PlanePoint> after = V2Geometry::resolveVertices(page->editor().sketch);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], (i < 2 ? before[i] : before[i] + PlanePoint {0, 50})) << i;
    EXPECT_TRUE(page->editor().sketch.closed);

    // Card to card: each Enter stores and moves on; the last lets the keyboard go.
    struct Step {
        int card;
        const char* text;
        int activeAfter;
        bool focusedNext;
    };
    const std::vector<Step> steps {{2, "4", 3, true}, {3, "1.5", 4, true}, {4, "1.5", 4, false}};
    for (const Step& step : steps) {
        SketchLengthField* field = panel->card(step.card)->field();
        ASSERT_TRUE(field->hasFocus()) << step.card;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->carousel()->isMoving(); }, 2000));
        EXPECT_TRUE(field->doneButton()->isVisible()) << step.card;
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(step.text));
        if (step.card == 3)
            field->doneButton()->click(); // the inline Done as Enter
        else
            QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(page->editor().activeWall, step.activeAfter) << step.card;
        if (step.focusedNext) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return panel->card(step.card + 1)->field()->hasFocus(); }, 2000));
        }
    }
    EXPECT_EQ(SketchSizingState::of(*page).wallFocusIndex, -1);
    QApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    EXPECT_FALSE(focused && page->isAncestorOf(focused));
    EXPECT_EQ(page->editor().sketch.edges[4].lengthCm, 150.0);
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("5/5 with length"));
    // The cards are the ones made at the start, updated.
    EXPECT_EQ(panel->card(1), second);
}

TEST(SketchCarousels, TypedTextsAndWhatTheyStore)
{
    struct Case {
        const char* language;
        int unit;
        const char* typed; // as typed or pasted
        const char* shown; // the field afterwards
        std::optional<double> storedCm;
    };
    const std::vector<Case> cases {
        {"en", 1, "2,50", "2,50", 250.0}, // kept as typed, not reformatted
        {"ru", 1, "2.5", "2.5", 250.0}, {"en", 100, "250", "250", 250.0}, {"en", 1000, "2500", "2500", 250.0},
        {"en", 1000, "2 500,5 mm", "2500,5", 250.05}, // reduced to digits and separators
        {"en", 1, "-3", "3", 300.0}, // no minus gets in
        {"en", 1, "1.2.3", "1.2.3", std::nullopt}, // no number: the length is cleared
        {"en", 1, "", "", std::nullopt}, {"en", 1, "0", "0", 0.0}, // stored, still missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.typed);
        CoachSeenWindow w(c.language);
        w.setUnit(c.unit);
        auto* page = w.open(rectangle());
        WallsCarouselPanel* panel = wallsPanel(page);
        ASSERT_TRUE(panel);
        WallLengthCard* card = panel->card(0);
        card->field()->setFocus();
        card->field()->selectAll();
        QTest::keyClick(card->field(), Qt::Key_Delete);
        // Pasted all at once, as the clipboard would.
        card->field()->insert(QString::fromUtf8(c.typed));
        emit card->field()->textEdited(card->field()->text());
        QTest::keyClick(card->field(), Qt::Key_Return);
        EXPECT_EQ(card->field()->text(), QString::fromUtf8(c.shown));
        const std::optional<double> stored = page->editor().sketch.edges[0].lengthCm;
        ASSERT_EQ(stored.has_value(), c.storedCm.has_value());
        if (stored) {
            EXPECT_NEAR(*stored, *c.storedCm, 1e-9);
        }
        const bool set = c.storedCm && *c.storedCm > 0.0001;
        // Not active any more (the next wall is): amber with "?" when missing.
        EXPECT_EQ(card->status(), set ? WallLengthCard::Status::measured : WallLengthCard::Status::missing);
        EXPECT_EQ(card->statusColor(), set ? SketchColours::standard().idle : SketchColours::standard().unconfirmed);
        EXPECT_EQ(card->field()->placeholderText(), set ? QString() : QStringLiteral("?"));
        EXPECT_EQ(panel->countLabel()->text(), page->l10n()->complex2_walls_with_lengths(set ? 4 : 3, 4));
    }
}

TEST(SketchCarousels, ACardKeepsItsTextUntilTheLengthChangesElsewhere)
{
    CoachSeenWindow w("ru");
    w.setUnit(100);
    V2Sketch sketch = rectangle(250, 300);
    auto* page = w.open(sketch);
    WallsCarouselPanel* panel = wallsPanel(page);
    ASSERT_TRUE(panel);
    // Made from the stored length in the user's unit.
    EXPECT_EQ(panel->card(0)->field()->text(), QStringLiteral("250"));
    typeAndEnter(panel->card(0)->field(), QStringLiteral("262,50"));
    EXPECT_EQ(page->editor().sketch.edges[0].lengthCm, 262.5);
    page->editor().activeWall = 0;
    page->editor().hooks.changed(); // another refresh: the text stays as typed
    EXPECT_EQ(panel->card(0)->field()->text(), QStringLiteral("262,50"));

    // Changed elsewhere (a recognised plan replacing the sketch): the text follows.
    page->editor().replaceSketch(rectangle(300, 300));
    EXPECT_EQ(wallsPanel(page), panel);
    EXPECT_EQ(panel->card(0)->field()->text(), QStringLiteral("300"));

    // Undo reopens the sketch and drops its last wall; closed again, the cards show
    // the lengths of the sketch.
    page->undo();
    EXPECT_EQ(page->editor().mode, V2EditorMode::sketching);
    page->editor().sketch.edges[0].lengthCm = 412.0;
    page->closeContour();
    // The ceiling height is asked for after every close; kept as it was.
    SketchHeightDialog* height = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (height = page->findChild<SketchHeightDialog*>()) != nullptr; }, 2000));
    height->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->editor().mode == V2EditorMode::sizing; }, 2000));
    QApplication::processEvents();
    ASSERT_TRUE(wallsPanel(page));
    EXPECT_EQ(wallsPanel(page)->card(0)->field()->text(), QStringLiteral("412"));
}

TEST(SketchCarousels, DiagonalsAreStoredUpdatedAndRemovedEitherWay)
{
    CoachSeenWindow w;
    auto* page = w.open(rectangle());
    V2SketchEditor& e = page->editor();
    // A closed quadrilateral has exactly one target from each corner.
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(V2Geometry::diagonalTargets(e.sketch, corner), (std::vector<int> {(corner + 2) % 4}));

    e.openDiagonalCarousel(0);
    QApplication::processEvents();
    DiagonalsCarouselPanel* panel = diagonalsPanel(page);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->heading()->text(), QStringLiteral("Diagonals from P1"));
    ASSERT_EQ(panel->targets(), (std::vector<int> {2}));
    EXPECT_EQ(panel->card(0)->objectName(), QStringLiteral("diag-0-2"));
    EXPECT_EQ(panel->card(0)->drawnText(), QStringLiteral("~5 m"));
    const std::vector<PlanePoint> corners = V2Geometry::resolveVertices(e.sketch);

    struct Step {
        int from;
        const char* text;
        std::vector<V2Diagonal> stored;
    };
    const std::vector<Step> steps {
        {0, "5.02", {{0, 2, 502.0}}}, // new: from the open corner
        {2, "5,05", {{0, 2, 505.0}}}, // from the other end: updated, its ends kept
        {2, "", {}}, // emptied: removed
        {2, "4.9", {{2, 0, 490.0}}}, {0, "1..2", {}}, // no number: removed
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        e.openDiagonalCarousel(step.from);
        QApplication::processEvents();
        panel = diagonalsPanel(page);
        ASSERT_TRUE(panel);
        typeAndEnter(panel->card(0)->field(), QString::fromLatin1(step.text));
        ASSERT_EQ(e.sketch.diagonals.size(), step.stored.size());
        for (size_t i = 0; i < step.stored.size(); ++i) {
            EXPECT_EQ(e.sketch.diagonals[i].fromIndex, step.stored[i].fromIndex);
            EXPECT_EQ(e.sketch.diagonals[i].toIndex, step.stored[i].toIndex);
            EXPECT_NEAR(e.sketch.diagonals[i].lengthCm.value_or(-1), *step.stored[i].lengthCm, 1e-9);
        }
        EXPECT_EQ(panel->card(0)->field()->text(), QString::fromLatin1(step.text)); // as typed
        EXPECT_FALSE(panel->card(0)->field()->hasFocus());
        // A measurement only: no corner moved.
        EXPECT_EQ(V2Geometry::resolveVertices(e.sketch), corners);
    }

    // Closing goes back to the walls on their kept page.
    e.switchMode(V2EditorMode::sizing);
    QApplication::processEvents();
    page->editor().activeWall = 2;
    page->editor().hooks.changed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !wallsPanel(page)->carousel()->isMoving(); }, 2000));
    e.openDiagonalCarousel(1);
    QApplication::processEvents();
    diagonalsPanel(page)->closeButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(e.mode, V2EditorMode::sizing);
    EXPECT_FALSE(e.diagonalFrom.has_value());
    EXPECT_EQ(e.diagonalTargetIndex, 0);
    ASSERT_TRUE(wallsPanel(page));
    EXPECT_EQ(wallsPanel(page)->carousel()->currentPage(), 2);

    // A triangle has no targets: diagonal mode does not open.
    V2Sketch triangle;
    triangle.closed = true;
    triangle.edges = {wall(0, 300), wall(120, 300), wall(240, 300)};
    EXPECT_TRUE(V2Geometry::diagonalTargets(triangle, 0).empty());
}

// A room fitted in view keeps its length labels clear of the summary header above
// the drawing and of the walls carousel under it, on a phone and on desktop windows.
TEST(SketchCarousels, FittedWallLabelsStandClearOfTheHeaderAndTheCarousel)
{
    for (const QSize size : {QSize(420, 720), QSize(900, 760), QSize(1280, 800)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        CoachSeenWindow w;
        w.window->resize(size);
        auto* page = w.open(rectangle());
        ASSERT_TRUE(wallsPanel(page));
        V2SketchCanvas* canvas = page->canvas();
        canvas->repaint();
        ASSERT_TRUE(canvas->lastPainter());
        const auto onPage
            = [&](const QWidget* widget) { return QRectF(widget->mapTo(page, QPoint()), widget->size()); };
        const QRectF header = onPage(page->summaryHeader());
        const QRectF carousel = onPage(page->bottomPanelSlot());
        const QPointF canvasAt = onPage(canvas).topLeft();
        const std::vector<V2Painter::Label>& labels = canvas->lastPainter()->labels();
        ASSERT_EQ(labels.size(), 4u);
        for (const V2Painter::Label& label : labels) {
            const QRectF box = label.box.translated(canvasAt);
            EXPECT_FALSE(box.intersects(header)) << label.text.toStdString();
            EXPECT_FALSE(box.intersects(carousel)) << label.text.toStdString();
        }
        EXPECT_TRUE(w.leaveWithoutSaving());
    }
}

TEST(SketchCarouselsShots, RenderCarousels)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        CoachSeenWindow w(look.language);
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        V2Sketch sketch = fiveWalls();
        sketch.edges[3].lengthCm = 0.0;
        sketch.diagonals = {{0, 2, 502.0}};
        auto* page = w.open(sketch);
        page->editor().activeWall = 2;
        page->editor().hooks.changed();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !wallsPanel(page)->carousel()->isMoving(); }, 2000));
        wallsPanel(page)->card(2)->field()->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(TestShots::save(w.window.get(), QStringLiteral("sketch_walls_carousel") + look.suffix()));
        TestShots::saveAtDesktopSizes(
            w.window.get(), QStringLiteral("sketch_walls_carousel"), look.suffix(), [page] { page->fit(); });
        page->editor().openDiagonalCarousel(0);
        QApplication::processEvents();
        EXPECT_TRUE(TestShots::save(w.window.get(), QStringLiteral("sketch_diagonals_carousel") + look.suffix()));
        EXPECT_TRUE(w.leaveWithoutSaving());
    });
}

TEST(SketchCarousels, TheRegisteredPanelsReachAnEditorOpenedWithoutItsOwn)
{
    CoachSeenWindow w;
    registerSketchEditorParts(w.locator());
    auto* page = new RoomDataComplex2EditWidget(0, std::nullopt, w.draft(outlineWith(rectangle())));
    w.navigator()->push(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
    QApplication::processEvents();
    ASSERT_TRUE(wallsPanel(page));
    EXPECT_TRUE(wallsPanel(page)->isVisible());
    EXPECT_EQ(wallsPanel(page)->carousel()->count(), 4);
}
