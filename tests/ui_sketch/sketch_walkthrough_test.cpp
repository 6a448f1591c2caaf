// A new user's first room in the sketch editor, in one go and only through the screen:
// every press lands where the window finds it (nothing may cover the target) and every
// key goes to whichever field has the keyboard.
#include "await_task.h"
#include "room_editor_window.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "core/sketch/v2_geometry.h"
#include "domain/repositories/preference_storage/preference_keys.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/complex2/edit/room_data_complex2_edit_widget.h"
#include "ui/screens/projects/room/complex2/edit/sketch_dialogs.h"
#include "ui/screens/projects/room/complex2/edit/sketch_editor_parts.h"
#include "ui/screens/projects/room/complex2/edit/sketch_gesture_coach.h"
#include "ui/screens/projects/room/complex2/edit/sketch_panels.h"
#include "ui/screens/projects/room/complex2/edit/sketch_sizing_panels.h"
#include "ui/screens/projects/room/complex2/edit/v2_sketch_canvas.h"
#include "ui/widgets/paged_carousel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <numbers>

namespace {

// The window of a fresh installation (no preference stored, the gesture coach not
// seen), with the sketch editor's parts registered as the application registers them.
struct FreshInstallWindow : RoomEditorWindow {
    FreshInstallWindow()
        : RoomEditorWindow("ru")
    {
        registerSketchEditorParts(locator());
    }

    RoomDataComplex2EditWidget* open(std::shared_ptr<RoomEditBloc> bloc, std::optional<int> index)
    {
        auto* page = new RoomDataComplex2EditWidget(index, std::nullopt, std::move(bloc));
        navigator()->push(page);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
        return page;
    }
};

// Whether a press at `at` of `target` reaches it: the window's topmost widget there is
// the target or one of its parts.
bool reaches(QWidget* target, QPoint at)
{
    QWidget* top = target->window();
    QWidget* hit = top->childAt(target->mapTo(top, at));
    if (!hit)
        hit = top;
    return target->isVisible() && (hit == target || target->isAncestorOf(hit));
}

// A press on a window that is not the active one activates it, as the window system
// does (the offscreen platform does not, nor does it give the keyboard back to the
// window under a dialog that closed).
void activate(QWidget* target)
{
    QWidget* top = target->window();
    if (top->isActiveWindow())
        return;
    top->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(top));
}

// Clicks the middle of `target` with the left button, as the user sees it.
void click(QWidget* target, const char* what)
{
    ASSERT_NE(target, nullptr) << what;
    ASSERT_TRUE(QTest::qWaitFor([&] { return target->isVisible(); }, 2000)) << what << " is not shown";
    ASSERT_TRUE(target->isEnabled()) << what << " is disabled";
    const QPoint middle = target->rect().center();
    ASSERT_TRUE(reaches(target, middle)) << what << " is covered";
    activate(target);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, middle);
}

// Types on the keyboard: the keys go to whatever has the focus.
void type(const QString& text)
{
    QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
}

bool focused(QWidget* w)
{
    return w && QApplication::focusWidget() == w;
}

QPoint pixel(RoomDataComplex2EditWidget* page, PlanePoint cm)
{
    const PlanePoint p = page->editor().toScreen(cm);
    return QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

// A drag on the canvas with the left button held, from one point of the sketch to
// another, moved in a few steps.
void drag(RoomDataComplex2EditWidget* page, PlanePoint fromCm, PlanePoint toCm)
{
    QWidget* canvas = page->canvas();
    const QPoint from = pixel(page, fromCm);
    const QPoint to = pixel(page, toCm);
    ASSERT_TRUE(reaches(canvas, from)) << "the canvas is covered at " << from.x() << "," << from.y();
    ASSERT_TRUE(reaches(canvas, to)) << "the canvas is covered at " << to.x() << "," << to.y();
    activate(canvas);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(canvas, from + (to - from) * i / 5);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
}

// A tap on the canvas at a point of the sketch.
void tap(RoomDataComplex2EditWidget* page, PlanePoint cm)
{
    const QPoint at = pixel(page, cm);
    ASSERT_TRUE(reaches(page->canvas(), at)) << "the canvas is covered at " << at.x() << "," << at.y();
    activate(page->canvas());
    QTest::mouseClick(page->canvas(), Qt::LeftButton, Qt::NoModifier, at);
}

template <typename T>
T* shown(QWidget* parent, const char* name = nullptr)
{
    T* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            found = name ? parent->findChild<T*>(QString::fromLatin1(name)) : parent->findChild<T*>();
            return found && found->isVisible();
        },
        3000))
        << (name ? name : "");
    return found;
}

// The panel shown under the canvas (one replaced lingers until deleted).
template <typename T>
T* livePanel(RoomDataComplex2EditWidget* page)
{
    T* panel = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            panel = qobject_cast<T*>(SketchSizingState::of(*page).livePanel.data());
            return panel && panel->isVisible();
        },
        3000));
    return panel;
}

} // namespace

TEST(SketchWalkthrough, ANewUsersFirstRoomFromCoachToSavedMeasures)
{
    FreshInstallWindow w;
    std::shared_ptr<RoomEditBloc> bloc = w.draft(std::nullopt);
    RoomDataComplex2EditWidget* page = w.open(bloc, std::nullopt);
    V2SketchEditor& editor = page->editor();

    // The coach covers the editor; "Понятно" lets the user in and is remembered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->gestureCoach() && page->gestureCoach()->isVisible(); }, 3000));
    SketchGestureCoach* coach = page->gestureCoach();
    EXPECT_FALSE(reaches(page->canvas(), page->canvas()->rect().center()));
    EXPECT_EQ(coach->closeButton()->text(), QStringLiteral("Понятно"));
    click(coach->closeButton(), "the coach's button");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->gestureCoach(); }, 3000));
    EXPECT_EQ(w.prefs.store->getBool(PreferenceKeys::complex2GestureCoachShown.storedName()), true);

    // Three walls dragged out from the first corner; the fourth drag ends by A and closes.
    ASSERT_EQ(editor.mode, V2EditorMode::sketching);
    drag(page, {0, 0}, {400, 3});
    drag(page, {400, 0}, {402, 300});
    drag(page, {400, 300}, {0, 303});
    ASSERT_EQ(editor.sketch.edges.size(), 3u);
    drag(page, V2Geometry::resolveVertices(editor.sketch).back(), {4, 8});
    ASSERT_TRUE(editor.sketch.closed);
    ASSERT_EQ(editor.sketch.edges.size(), 4u);

    // The ceiling height, asked at once with its text selected: typed over, Enter.
    auto* height = shown<SketchHeightDialog>(page);
    ASSERT_NE(height, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(height->field()); }, 2000));
    EXPECT_EQ(height->field()->selectedText(), height->field()->text());
    type(QStringLiteral("2,65"));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.mode == V2EditorMode::sizing; }, 2000));
    EXPECT_EQ(page->heightText(), QStringLiteral("2,65"));

    // The walls carousel: a click into the first card, then each length and Enter; the
    // keyboard moves on card by card and lets go after the last.
    auto* walls = livePanel<WallsCarouselPanel>(page);
    ASSERT_NE(walls, nullptr);
    click(walls->card(0)->field(), "the first wall's field");
    ASSERT_TRUE(focused(walls->card(0)->field()));
    press(Qt::Key_A, Qt::ControlModifier);
    const QStringList lengths {
        QStringLiteral("4,05"), QStringLiteral("3,1"), QStringLiteral("4,05"), QStringLiteral("3,1")};
    for (int i = 0; i < lengths.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(QTest::qWaitFor([&] { return focused(walls->card(i)->field()); }, 2000));
        type(lengths[i]);
        press(Qt::Key_Return);
        EXPECT_EQ(walls->card(i)->field()->text(), lengths[i]);
    }
    QApplication::processEvents();
    QWidget* keyboard = QApplication::focusWidget();
    EXPECT_FALSE(keyboard && page->isAncestorOf(keyboard));
    const std::vector<double> typedCm {405, 310, 405, 310};
    for (size_t i = 0; i < typedCm.size(); ++i)
        EXPECT_NEAR(editor.sketch.edges[i].lengthCm.value_or(-1), typedCm[i], 1e-9) << i;
    EXPECT_EQ(walls->countLabel()->text(), page->l10n()->complex2_walls_with_lengths(4, 4));

    // One diagonal, from the corner the menu opens (A) to the opposite one.
    click(page->floatingMenu()->findChild<QAbstractButton*>(QStringLiteral("menuDiagonals")), "Diagonals");
    auto* diagonals = livePanel<DiagonalsCarouselPanel>(page);
    ASSERT_NE(diagonals, nullptr);
    ASSERT_EQ(diagonals->targets(), (std::vector<int> {2}));
    click(diagonals->card(0)->field(), "the diagonal's field");
    type(QStringLiteral("5,1"));
    press(Qt::Key_Return);
    ASSERT_EQ(editor.sketch.diagonals.size(), 1u);
    click(diagonals->closeButton(), "the diagonals' close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.mode == V2EditorMode::sizing; }, 2000));

    // The right wall bent inward: tapped on the drawing, Radius, Inside.
    tap(page, {405, 155});
    ASSERT_EQ(editor.selection, (V2Selection {V2SelectableType::wall, 1}));
    click(page->selectionPopover()->findChild<QAbstractButton*>(QStringLiteral("pillRadius")), "Radius");
    auto* radius = shown<SketchRadiusPanel>(page->bottomPanelSlot());
    ASSERT_NE(radius, nullptr);
    click(radius->insideButton(), "Inside");
    EXPECT_TRUE(editor.sketch.edges[1].inside);
    EXPECT_NEAR(editor.sketch.edges[1].radiusCm, 155.0, 1e-9);
    click(radius->closeButton(), "the radius panel's close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.mode == V2EditorMode::sizing; }, 2000));

    // A round column 40 cm across.
    click(page->floatingMenu()->findChild<QAbstractButton*>(QStringLiteral("menuColumn")), "Column");
    auto* column = shown<SketchColumnDialog>(page);
    ASSERT_NE(column, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused(column->widthField()); }, 2000));
    EXPECT_EQ(column->widthField()->selectedText(), column->widthField()->text());
    type(QStringLiteral("0,4"));
    click(column->circleButton(), "Round");
    click(column->applyButton(), "Apply");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.sketch.columns.size() == 1; }, 2000));

    // A protrusion on the bottom wall, tapped first; Tab from field to field.
    tap(page, {100, 310});
    ASSERT_EQ(editor.activeWall, 2);
    click(page->floatingMenu()->findChild<QAbstractButton*>(QStringLiteral("menuProtrusion")), "Protrusion");
    auto* protrusion = shown<SketchProtrusionDialog>(page);
    ASSERT_NE(protrusion, nullptr);
    EXPECT_EQ(protrusion->wallBox()->currentIndex(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == protrusion; }, 2000));
    click(protrusion->offsetField(), "the protrusion's offset");
    ASSERT_TRUE(focused(protrusion->offsetField()));
    press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(protrusion->offsetField()->selectedText(), protrusion->offsetField()->text());
    type(QStringLiteral("1"));
    press(Qt::Key_Tab);
    ASSERT_TRUE(focused(protrusion->lengthField()));
    type(QStringLiteral("0,8"));
    press(Qt::Key_Tab);
    ASSERT_TRUE(focused(protrusion->depthField()));
    type(QStringLiteral("0,25"));
    click(protrusion->inwardButton(), "Inward");
    click(protrusion->applyButton(), "Apply");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.sketch.protrusions.size() == 1; }, 2000));

    click(page->saveAction(), "Save");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->complexes() && bloc->complexes()->size() == 1; }, 5000))
        << page->lastMessage().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.navigator()->currentPage() != page; }, 2000));

    // What was stored is what was typed.
    const ComplexEntity stored = bloc->complexes()->first();
    const V2Sketch sketch = V2Sketch::fromComplexData(stored.data);
    ASSERT_EQ(sketch.edges.size(), 4u);
    for (size_t i = 0; i < typedCm.size(); ++i)
        EXPECT_NEAR(sketch.edges[i].lengthCm.value_or(-1), typedCm[i], 1e-9) << i;
    EXPECT_NEAR(sketch.edges[1].radiusCm, 155.0, 1e-9);
    EXPECT_TRUE(sketch.edges[1].inside);
    ASSERT_EQ(sketch.diagonals.size(), 1u);
    EXPECT_EQ(sketch.diagonals[0].fromIndex, 0);
    EXPECT_EQ(sketch.diagonals[0].toIndex, 2);
    EXPECT_NEAR(sketch.diagonals[0].lengthCm.value_or(-1), 510.0, 1e-9);
    ASSERT_EQ(sketch.columns.size(), 1u);
    EXPECT_EQ(sketch.columns[0].shape, V2ColumnShape::circle);
    EXPECT_NEAR(sketch.columns[0].widthCm, 40.0, 1e-9);
    EXPECT_NEAR(sketch.columns[0].depthCm, 40.0, 1e-9);
    ASSERT_EQ(sketch.protrusions.size(), 1u);
    const V2Protrusion& p = sketch.protrusions[0];
    EXPECT_EQ(p.wallIndex, 2);
    EXPECT_FALSE(p.outward);
    EXPECT_NEAR(p.offsetCm, 100.0, 1e-9);
    EXPECT_NEAR(p.lengthCm, 80.0, 1e-9);
    EXPECT_NEAR(p.depthCm, 25.0, 1e-9);
    EXPECT_NEAR(p.thicknessCm, 10.0, 1e-9);
    // A 4.05 × 3.1 m room whose right wall is a half circle into it, less the column.
    const double pi = std::numbers::pi;
    const double floorM2 = (405.0 * 310.0 - pi * 155.0 * 155.0 / 2.0 - pi * 20.0 * 20.0) / 10000.0;
    const double perimeterM = (405.0 + 310.0 + 405.0 + pi * 155.0) / 100.0;
    EXPECT_EQ(stored.height, 2.65);
    EXPECT_NEAR(stored.squareFloor.value_or(0), floorM2, 0.01);
    EXPECT_NEAR(stored.squareCeiling.value_or(0), floorM2, 0.01);
    EXPECT_NEAR(stored.perimeterFloor.value_or(0), perimeterM, 0.005);
    EXPECT_NEAR(stored.squareWall.value_or(0), perimeterM * 2.65, 0.02);

    // Opened again, over the stored outline: no coach, the lengths as typed.
    RoomDataComplex2EditWidget* again = w.open(w.draft(stored), 0);
    EXPECT_FALSE(QTest::qWaitFor([&] { return again->gestureCoach() != nullptr; }, 500));
    EXPECT_TRUE(reaches(again->canvas(), again->canvas()->rect().center()));
    auto* wallsAgain = livePanel<WallsCarouselPanel>(again);
    ASSERT_NE(wallsAgain, nullptr);
    for (int i = 0; i < lengths.size(); ++i)
        EXPECT_EQ(wallsAgain->card(i)->field()->text(), lengths[i]) << i;
    EXPECT_TRUE(w.leaveWithoutSaving());
}
