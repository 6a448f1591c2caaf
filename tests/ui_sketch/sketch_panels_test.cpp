// The sketch editor's panels, dialogs and gesture coach: the column and protrusion
// dialogs (texts, fall-backs, units, adding and editing), the sketch, height and
// radius panels, the ceiling-height question after closing, and the coach shown once.
#include "await_task.h"
#include "room_editor_window.h"
#include "sketch_shapes.h"
#include "test_shots.h"

#include "core/sketch/v2_geometry.h"
#include "data/repository/preference_storage/preference_storage_impl.h"
#include "domain/entities/night_theme_entity.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/room/complex2/edit/room_data_complex2_edit_widget.h"
#include "ui/screens/projects/room/complex2/edit/sketch_dialogs.h"
#include "ui/screens/projects/room/complex2/edit/sketch_editor_parts.h"
#include "ui/screens/projects/room/complex2/edit/sketch_gesture_coach.h"
#include "ui/screens/projects/room/complex2/edit/sketch_panels.h"
#include "ui/screens/projects/room/complex2/edit/v2_sketch_canvas.h"
#include "ui/themes/theme_notifier.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

namespace {

using SketchShapes::outlineWith;
using SketchShapes::rectangle;
using SketchShapes::wall;

// Opens editor pages in a test window and checks what dialogs, bottom panels and the gesture coach
// do to the sketch, partly through plain text conversions, partly through simulated clicks and
// keys. The page tests build a PanelsWindow, open a page over a draft, act on its widgets and read
// the outcome from the page's editor object, where lengths are in centimetres whatever unit the
// fields show. Dialogs open and close through the event loop, so their results are waited for
// rather than read straight after a click. Code that changes the editor directly must call
// refresh() or a page method before the widgets are read. The last test walks the same screens to
// save pictures of them.
const QString kCoachKey = QStringLiteral("complex2GestureCoachShown");

// The room editor's window with the sketch editor's parts registered.
struct PanelsWindow : RoomEditorWindow {
    // The editor's parts are registered here so that they are in the locator before a page is
    // opened. Pass coachSeen = false to start with the flag absent, as the coach tests need.
    explicit PanelsWindow(const char* language = "en", bool coachSeen = true)
        : RoomEditorWindow(language)
    {
        registerSketchEditorParts(locator());
        // Written before a page exists, because the page looks at the flag after loading;
        // otherwise the coach would cover the page in tests about something else.
        if (coachSeen)
            prefs.store->writeBool(kCoachKey, true);
    }

    // A page over a stored outline gets its index (0 in these tests); a new outline gets no index.
    // A sketch passed as initial is what the page starts from, as if it had come from elsewhere.
    RoomDataComplex2EditWidget* open(
        std::shared_ptr<RoomEditBloc> bloc, std::optional<int> index, std::optional<V2Sketch> initial = {})
    {
        auto* page = new RoomDataComplex2EditWidget(index, std::move(initial), bloc);
        navigator()->push(page);
        // EXPECT records a timeout but does not stop the test, so the page is returned even when
        // it has not loaded within 5 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
        // Needed by tests that expect no coach: without it, a null gestureCoach() could just mean
        // that the check has not run yet.
        settle();
        return page;
    }
    // Lets the events queued so far (the coach's check among them) run.
    static void settle()
    {
        // The zero timer fires on a later turn of the event loop, behind work already waiting
        // there; processEvents() then delivers what those handlers posted in turn.
        bool done = false;
        QTimer::singleShot(0, [&done] { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 2000));
        QApplication::processEvents();
    }
};

// Polls for up to 3 seconds for a visible child of type T, by object name when one is given,
// otherwise the first of that type. After a timeout the result may be null or a hidden widget,
// hence the ASSERT_NE that callers put after it.
template <typename T>
T* waitForChild(QWidget* parent, const char* name = nullptr)
{
    T* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up again on each poll, since the widget may not exist yet when the waiting
            // starts.
            found = name ? parent->findChild<T*>(QString::fromLatin1(name)) : parent->findChild<T*>();
            return found && found->isVisible();
        },
        3000));
    return found;
}

// Looks once, without waiting, so the menu or pop-over must already hold the button. Hidden and
// disabled buttons are found too.
QAbstractButton* button(QWidget* parent, const char* name)
{
    auto* b = parent->findChild<QAbstractButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Selects the field's text and types over it, as a user does.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    // With the old text selected, the first key replaces it instead of adding to it.
    field->selectAll();
    // An empty string would send no keys and leave the old text in place; Backspace deletes the
    // selection and so counts as an edit by the user.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// Lengths read back from a decimal text carry the binary fraction's noise (0.3 m).
void expectProtrusion(const V2Protrusion& actual, const V2Protrusion& expected)
{
    EXPECT_EQ(actual.wallIndex, expected.wallIndex);
    EXPECT_EQ(actual.outward, expected.outward);
    EXPECT_NEAR(actual.offsetCm, expected.offsetCm, 1e-9);
    EXPECT_NEAR(actual.lengthCm, expected.lengthCm, 1e-9);
    EXPECT_NEAR(actual.depthCm, expected.depthCm, 1e-9);
    EXPECT_NEAR(actual.thicknessCm, expected.thicknessCm, 1e-9);
}

// A preference storage whose writes of the coach's flag fail.
class FlagWriteFails : public PreferenceStorageImpl {
public:
    using PreferenceStorageImpl::PreferenceStorageImpl;
    using PreferenceStorageImpl::set;
    // With no co_await or co_return in its body this is a plain function, not a coroutine, so the
    // exception leaves at the call itself, before there is a task to await. The using declaration
    // above keeps the base's other set overloads visible, which this override would otherwise hide
    // by name.
    QCoro::Task<> set(PreferenceKey<bool> key, bool value) override
    {
        if (key.storedName() == kCoachKey)
            throw std::runtime_error("disk full");
        // Other flags still reach the real storage, so just the coach's write fails.
        return PreferenceStorageImpl::set(key, value);
    }
};

} // namespace

// ---------------------------------------------------------------- dialogs

TEST(SketchDialogs, TextsFallBacksAndUnits)
{
    // One language and unit. The multiplier is the number of shown units in a metre: 1 for metres,
    // 100 for centimetres, 1000 for millimetres. So typed text t stands for t / multiplier × 100
    // cm: "2500" at 1000 gives 250 cm.
    struct Case {
        const char* language;
        int multiplier;
        const char* columnWidth; // 50 cm as first shown
        const char* protrusionLength; // 100 cm as first shown
        const char* typed;
        double typedCm;
    };
    const std::vector<Case> cases {
        {"en", 1, "0.5", "1", "0.35", 35},
        {"ru", 1, "0,5", "1", "0,35", 35},
        {"en", 100, "50", "100", "40", 40},
        {"ru", 100, "50", "100", "40,5", 40.5},
        {"en", 1000, "500", "1000", "2500", 250}, // no grouping: reads back as shown
        {"ru", 1000, "500", "1000", "1\u00A0500", 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " x" + std::to_string(c.multiplier));
        // The text functions take no language argument; the window built for the language is what
        // makes the same 50 cm read "0.5" or "0,5".
        PanelsWindow w(c.language);
        const double m = c.multiplier;
        const SketchColumnTexts column = columnDialogTexts(nullptr, m);
        EXPECT_EQ(column.shape, V2ColumnShape::rect);
        EXPECT_EQ(column.width, QString::fromUtf8(c.columnWidth));
        EXPECT_EQ(column.depth, QString::fromUtf8(c.columnWidth));
        // What the dialog first shows must read back as exactly 50 cm, so applying an untouched
        // dialog adds no rounding error.
        EXPECT_EQ(columnFromTexts(column, m).widthCm, 50.0);
        EXPECT_EQ(sketchParseLength(QString::fromUtf8(c.typed), m), c.typedCm);

        // Text that is no number falls back; a round column is as deep as it is wide.
        EXPECT_EQ(columnFromTexts({V2ColumnShape::rect, QString(), QStringLiteral("1.2.3")}, m),
            (V2Column {0, 0, 50, 50, V2ColumnShape::rect}));
        // The depth text "9" is ignored for a circle: typing 0.35 m as the width gives 35 × 35 cm.
        EXPECT_EQ(columnFromTexts({V2ColumnShape::circle, QString::fromUtf8(c.typed), QStringLiteral("9")}, m),
            (V2Column {0, 0, c.typedCm, c.typedCm, V2ColumnShape::circle}));
        // Zero is a valid number and stays 0; the fall-back to 50 is for text that cannot be read,
        // not for small values.
        EXPECT_EQ(columnFromTexts({V2ColumnShape::rect, QStringLiteral("0"), QString::fromUtf8(c.typed)}, m),
            (V2Column {0, 0, 0, c.typedCm, V2ColumnShape::rect}));

        // Null means a new protrusion, and -1 means no active wall, which selects wall 0.
        const SketchProtrusionTexts protrusion = protrusionDialogTexts(nullptr, -1, m);
        EXPECT_EQ(protrusion.wallIndex, 0);
        EXPECT_TRUE(protrusion.outward);
        // The offset also starts at 50 cm, so the column's expected text serves here as well.
        EXPECT_EQ(protrusion.offset, QString::fromUtf8(c.columnWidth));
        EXPECT_EQ(protrusion.length, QString::fromUtf8(c.protrusionLength));
        expectProtrusion(protrusionFromTexts(protrusion, m), V2Protrusion {0, 50, 100, 30, 10, true});
        // Emptied fields: the length gives 50, not the 100 shown at first.
        expectProtrusion(
            protrusionFromTexts({2, false, QString(), QString(), QStringLiteral("."), QStringLiteral(",,")}, m),
            V2Protrusion {2, 0, 50, 30, 10, false});
        EXPECT_EQ(protrusionDialogTexts(nullptr, 2, m).wallIndex, 2);
        const V2Protrusion stored {1, 20, 60, 15, 5, false};
        const SketchProtrusionTexts again = protrusionDialogTexts(&stored, 3, m);
        // For an existing protrusion its own wall wins over the active one passed in: 1, not 3.
        EXPECT_EQ(again.wallIndex, 1);
        expectProtrusion(protrusionFromTexts(again, m), stored);
    }
}

// The filter does not reject a key or a paste: it strips the unwanted characters from the text it
// is given and reports Acceptable. Both comma and point survive, whatever the language, and a
// minus sign is dropped.
TEST(SketchDialogs, DigitFilterKeepsDigitsAndDecimalSigns)
{
    SketchDigitFilter filter;
    const std::vector<std::pair<QString, QString>> cases {
        {QStringLiteral("12,5"), QStringLiteral("12,5")},
        {QStringLiteral("1 200.5 m"), QStringLiteral("1200.5")},
        {QStringLiteral("-3"), QStringLiteral("3")},
        {QStringLiteral("2\u00A0500"), QStringLiteral("2500")},
        {QStringLiteral("abc"), QString()},
    };
    for (const auto& [typed, kept] : cases) {
        // validate() rewrites its argument, so it gets a copy. The cursor has to move back with
        // the text: "1 200.5 m" has 9 characters and the cursor at 9, "1200.5" leaves it at 6.
        QString text = typed;
        int position = static_cast<int>(text.size());
        EXPECT_EQ(filter.validate(text, position), QValidator::Acceptable);
        EXPECT_EQ(text, kept);
        EXPECT_EQ(position, kept.size());
    }
    QLineEdit field;
    field.setValidator(&filter);
    // Keys arrive one at a time, so the filter runs on each partial text: x, a and the minus
    // vanish as they are typed, while 7, the comma and 5 stay.
    QTest::keyClicks(&field, QStringLiteral("x7a,5-"));
    EXPECT_EQ(field.text(), QStringLiteral("7,5"));
    // A line edit does not own its validator, so the field lets go of the local filter before both
    // are destroyed.
    field.setValidator(nullptr);
}

// A new column stands at the view's centre while that is inside the room; a view left
// resting on a corner puts it in the middle of the room instead, never half outside.
TEST(SketchDialogs, ANewColumnStandsInsideTheRoom)
{
    PanelsWindow w;
    auto* page = w.open(w.draft(outlineWith(rectangle(400, 300))), 0);
    V2SketchEditor& editor = page->editor();
    // The middle of the canvas is in screen pixels; toWorld turns it into the sketch's
    // centimetres, which is what a column stores.
    const PlanePoint inside = editor.toWorld({editor.canvasSize.x / 2, editor.canvasSize.y / 2});
    const PlanePoint placed = SketchDialogs::newColumnCentre(editor);
    EXPECT_NEAR(placed.x, inside.x, 1e-9);
    EXPECT_NEAR(placed.y, inside.y, 1e-9);

    // The view moved so that its centre rests just outside a corner of the room.
    const PlaneBounds box = V2Geometry::bounds(editor.sketch);
    // A sketch point appears on screen at point × zoom + pan. Solving for pan puts the point 5 cm
    // left of and 5 cm above the bounding box under the canvas centre, at any zoom.
    editor.pan = PlanePoint {editor.canvasSize.x / 2, editor.canvasSize.y / 2}
        - PlanePoint {box.left - 5, box.top - 5} * editor.zoom;
    const PlanePoint middle = SketchDialogs::newColumnCentre(editor);
    // For a 400 × 300 room the fall-back lies 200 cm from the left side of the bounds and 150 cm
    // from the top.
    EXPECT_NEAR(middle.x, (box.left + box.right) / 2, 1e-9);
    EXPECT_NEAR(middle.y, (box.top + box.bottom) / 2, 1e-9);
}

TEST(SketchDialogs, ColumnsAndProtrusionsAreAddedEditedAndDeleted)
{
    PanelsWindow w;
    // Set before the page opens, so the fields show centimetres and the texts below equal the
    // stored numbers.
    w.setUnit(100);
    auto* page = w.open(w.draft(outlineWith(rectangle(400, 300))), 0);
    QWidget* menu = page->floatingMenu();
    ASSERT_TRUE(button(menu, "menuColumn")->isEnabled());
    ASSERT_TRUE(button(menu, "menuProtrusion")->isEnabled());

    // A new column: 50 × 50 at the middle of the canvas, selected.
    button(menu, "menuColumn")->click();
    auto* columnDialog = waitForChild<SketchColumnDialog>(page);
    ASSERT_NE(columnDialog, nullptr);
    EXPECT_EQ(columnDialog->widthField()->text(), QStringLiteral("50"));
    EXPECT_TRUE(columnDialog->depthField()->isVisible());
    columnDialog->applyButton()->click();
    V2SketchEditor& editor = page->editor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.sketch.columns.size() == 1; }, 2000));
    const PlanePoint middle = editor.toWorld({editor.canvasSize.x / 2, editor.canvasSize.y / 2});
    // A copy, not a reference: the edit below changes this element, and its position is compared
    // with the one noted here.
    const V2Column added = editor.sketch.columns[0];
    EXPECT_NEAR(added.xCm, middle.x, 1e-9);
    EXPECT_NEAR(added.yCm, middle.y, 1e-9);
    EXPECT_EQ(added.widthCm, 50.0);
    EXPECT_EQ(added.depthCm, 50.0);
    EXPECT_EQ(editor.selection, (V2Selection {V2SelectableType::column, 0}));
    EXPECT_TRUE(page->selectionPopover()->isVisible());

    // Edited in place: round, 40 across whatever the hidden depth says.
    button(page->selectionPopover(), "pillEdit")->click();
    columnDialog = waitForChild<SketchColumnDialog>(page);
    ASSERT_NE(columnDialog, nullptr);
    columnDialog->circleButton()->click();
    // The depth field is hidden but still holds its text "50"; the result must take its depth from
    // the width instead.
    EXPECT_FALSE(columnDialog->depthField()->isVisible());
    typeInto(columnDialog->widthField(), QStringLiteral("40"));
    columnDialog->applyButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.sketch.columns[0].widthCm == 40.0; }, 2000));
    // Replaced at the same index and the same centre; only the size and the shape differ.
    EXPECT_EQ(editor.sketch.columns[0], (V2Column {added.xCm, added.yCm, 40, 40, V2ColumnShape::circle}));
    EXPECT_TRUE(page->selectionPopover()->isVisible());

    // Cancel changes nothing.
    button(page->selectionPopover(), "pillEdit")->click();
    columnDialog = waitForChild<SketchColumnDialog>(page);
    ASSERT_NE(columnDialog, nullptr);
    typeInto(columnDialog->widthField(), QStringLiteral("99"));
    columnDialog->cancelButton()->click();
    // Waits until the dialog is gone before checking, because an unwanted change could otherwise
    // arrive after the check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->findChild<SketchColumnDialog*>(); }, 2000));
    EXPECT_EQ(editor.sketch.columns[0].widthCm, 40.0);

    button(page->selectionPopover(), "pillDelete")->click();
    EXPECT_TRUE(editor.sketch.columns.empty());
    // The selection is an index into the columns, so it must be cleared along with the column it
    // pointed to.
    EXPECT_FALSE(editor.selection.has_value());

    // A new protrusion starts on the active wall; emptied fields fall back.
    editor.activeWall = 2;
    button(menu, "menuProtrusion")->click();
    auto* protrusionDialog = waitForChild<SketchProtrusionDialog>(page);
    ASSERT_NE(protrusionDialog, nullptr);
    EXPECT_EQ(protrusionDialog->wallBox()->currentIndex(), 2);
    EXPECT_EQ(protrusionDialog->wallBox()->count(), 4);
    EXPECT_EQ(protrusionDialog->lengthField()->text(), QStringLiteral("100"));
    typeInto(protrusionDialog->lengthField(), QString());
    typeInto(protrusionDialog->offsetField(), QString());
    protrusionDialog->applyButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.sketch.protrusions.size() == 1; }, 2000));
    // The emptied offset becomes 0 and the emptied length 50, while the untouched depth and
    // thickness keep the 30 and 10 first shown.
    EXPECT_EQ(editor.sketch.protrusions[0], (V2Protrusion {2, 0, 50, 30, 10, true}));
    EXPECT_EQ(editor.selection, (V2Selection {V2SelectableType::protrusion, 0}));

    // Edited: another wall, inward; it keeps its index and its pop-over.
    button(page->selectionPopover(), "pillEdit")->click();
    protrusionDialog = waitForChild<SketchProtrusionDialog>(page);
    ASSERT_NE(protrusionDialog, nullptr);
    protrusionDialog->wallBox()->setCurrentIndex(0);
    protrusionDialog->inwardButton()->click();
    protrusionDialog->applyButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.sketch.protrusions[0].wallIndex == 0; }, 2000));
    EXPECT_FALSE(editor.sketch.protrusions[0].outward);
    EXPECT_EQ(editor.selection, (V2Selection {V2SelectableType::protrusion, 0}));
    EXPECT_TRUE(page->selectionPopover()->isVisible());

    // Without an active wall a new one starts on the first.
    editor.activeWall = -1;
    button(menu, "menuProtrusion")->click();
    protrusionDialog = waitForChild<SketchProtrusionDialog>(page);
    ASSERT_NE(protrusionDialog, nullptr);
    EXPECT_EQ(protrusionDialog->wallBox()->currentIndex(), 0);
    protrusionDialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->findChild<SketchProtrusionDialog*>(); }, 2000));
    EXPECT_EQ(editor.sketch.protrusions.size(), 1u);
    EXPECT_TRUE(w.leaveWithoutSaving());
}

// ---------------------------------------------------------------- panels

TEST(SketchPanels, HintsThenDoneAsksForTheHeightAndOpensSizing)
{
    PanelsWindow w;
    V2Sketch open;
    open.edges = {wall(0, 400)};
    // No index and a one-wall sketch: the page starts in the middle of drawing, with the hints
    // panel at the bottom.
    auto* page = w.open(w.draft(std::nullopt), std::nullopt, open);
    auto* hints = page->bottomPanelSlot()->findChild<SketchHintsPanel*>();
    ASSERT_NE(hints, nullptr);
    const auto loc = page->l10n();
    EXPECT_EQ(hints->hint()->text(), loc->complex2_sketch_hint_more());
    EXPECT_EQ(hints->subHint()->text(), loc->complex2_sketch_hint_snap());
    EXPECT_EQ(hints->count()->text(), loc->complex2_walls_count(1));
    EXPECT_FALSE(hints->doneButton()->isEnabled());

    // The wall is pushed straight into the sketch, behind the page's back, so refresh() is needed
    // before the panel counts it. Two walls are enough to enable Done, since closing joins the
    // last end to the start.
    page->editor().sketch.edges.push_back(wall(90, 300));
    page->refresh();
    EXPECT_EQ(hints->subHint()->text(), loc->complex2_sketch_hint_close());
    EXPECT_EQ(hints->count()->text(), loc->complex2_walls_count(2));
    ASSERT_TRUE(hints->doneButton()->isEnabled());

    // Done closes; the height question follows. Cancel keeps the height, then sizing.
    hints->doneButton()->click();
    EXPECT_TRUE(page->editor().sketch.closed);
    auto* dialog = waitForChild<SketchHeightDialog>(page);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("2.7"));
    EXPECT_EQ(dialog->field()->selectedText(), QStringLiteral("2.7"));
    // The outline is already closed, yet the mode stays at sketching until the height question is
    // answered or cancelled.
    EXPECT_EQ(page->editor().mode, V2EditorMode::sketching);
    typeInto(dialog->field(), QStringLiteral("3"));
    dialog->cancelButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->editor().mode == V2EditorMode::sizing; }, 2000));
    EXPECT_EQ(page->heightText(), QStringLiteral("2.7"));

    // Every close asks again; Enter saves the text as typed.
    page->undo();
    ASSERT_EQ(page->editor().mode, V2EditorMode::sketching);
    // Undo took the close back and returned to sketching, so the contour can be closed a second
    // time and the question must come again.
    page->closeContour();
    dialog = waitForChild<SketchHeightDialog>(page);
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog->field(), QStringLiteral("2,8"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->editor().mode == V2EditorMode::sizing; }, 2000));
    EXPECT_EQ(page->heightText(), QStringLiteral("2,8"));
    // The page keeps the typed "2,8", comma and all, even in English; the summary parses it and
    // writes its own format. Entry 3 of the summary is the height.
    EXPECT_EQ(page->summaryValues()[3], QStringLiteral("2.80 m"));
    EXPECT_TRUE(w.leaveWithoutSaving());
}

TEST(SketchPanels, HeightPanelFeedsTheSummary)
{
    PanelsWindow w;
    w.setUnit(100);
    auto* page = w.open(w.draft(outlineWith(rectangle(400, 300))), 0);
    button(page->floatingMenu(), "menuHeight")->click();
    auto* panel = page->bottomPanelSlot()->findChild<SketchHeightPanel*>();
    ASSERT_NE(panel, nullptr);
    // The same 2.7 m default as elsewhere, shown in centimetres.
    EXPECT_EQ(panel->field()->text(), QStringLiteral("270"));
    typeInto(panel->field(), QStringLiteral("250"));
    // This panel has no Apply: each edit reaches the page at once, and an emptied field turns the
    // summary's height into a dash.
    EXPECT_EQ(page->heightText(), QStringLiteral("250"));
    EXPECT_EQ(page->summaryValues()[3], QStringLiteral("250.00 cm"));
    typeInto(panel->field(), QString());
    EXPECT_EQ(page->summaryValues()[3], QStringLiteral("—"));
    panel->closeButton()->click();
    EXPECT_EQ(page->editor().mode, V2EditorMode::sizing);
    EXPECT_TRUE(w.leaveWithoutSaving());
}

TEST(SketchPanels, RadiusFieldFollowsTheWallButNotWhileTyped)
{
    PanelsWindow w("ru");
    V2Sketch sketch = rectangle(400, 300);
    sketch.edges[1].radiusCm = 80;
    auto* page = w.open(w.draft(outlineWith(sketch)), 0);
    V2SketchEditor& editor = page->editor();
    // The panel must cope with having no wall to edit; it then shows a message asking for one.
    editor.activeWall = -1;
    page->switchMode(V2EditorMode::radius);
    auto* panel = page->bottomPanelSlot()->findChild<SketchRadiusPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->noWall()->isVisible());
    EXPECT_EQ(panel->noWall()->text(), page->l10n()->complex2_select_wall_first());

    // Wall 1 is straight: an empty field. Typed text stays as typed.
    editor.activeWall = 0;
    page->refresh();
    EXPECT_FALSE(panel->noWall()->isVisible());
    // Walls are numbered from 0 in the sketch and from 1 on the screen.
    EXPECT_EQ(panel->title()->text(), page->l10n()->complex2_wall_index(1));
    EXPECT_EQ(panel->field()->text(), QString());
    typeInto(panel->field(), QStringLiteral("1,50"));
    EXPECT_EQ(editor.sketch.edges[0].radiusCm, 150.0);
    // Metres in the field, centimetres in the sketch: "1,50" is stored as 150. Refilling the field
    // from that number would turn the text into "1,5" under the user's cursor.
    EXPECT_EQ(panel->field()->text(), QStringLiteral("1,50"));
    EXPECT_FALSE(editor.sketch.edges[0].inside);

    // Another wall refills it; so does a radius set elsewhere.
    editor.activeWall = 1;
    page->refresh();
    EXPECT_EQ(panel->field()->text(), QStringLiteral("0,8"));
    // The active wall is the same, so the panel has to compare the radius as well as the wall
    // index to notice this change.
    editor.sketch.edges[1].radiusCm = 120;
    page->refresh();
    EXPECT_EQ(panel->field()->text(), QStringLiteral("1,2"));

    // Emptied: straight, its side kept.
    editor.sketch.edges[1].inside = true;
    typeInto(panel->field(), QString());
    EXPECT_EQ(editor.sketch.edges[1].radiusCm, 0.0);
    EXPECT_TRUE(editor.sketch.edges[1].inside);

    // Inside on a straight 400 cm wall bends it by half its length.
    editor.activeWall = 2;
    // The length is set here so that the expected bend can be worked out: 400 / 2 = 200 cm, shown
    // as "2" in metres.
    editor.sketch.edges[2].lengthCm = 400;
    page->refresh();
    panel->insideButton()->click();
    EXPECT_EQ(editor.sketch.edges[2].radiusCm, 200.0);
    EXPECT_TRUE(editor.sketch.edges[2].inside);
    EXPECT_EQ(panel->field()->text(), QStringLiteral("2"));
    EXPECT_TRUE(panel->insideButton()->isChecked());
    // An arc keeps its rise when its side changes.
    panel->outsideButton()->click();
    EXPECT_EQ(editor.sketch.edges[2].radiusCm, 200.0);
    EXPECT_FALSE(editor.sketch.edges[2].inside);
    // Make wall straight.
    panel->insideButton()->click();
    panel->clearButton()->click();
    EXPECT_EQ(editor.sketch.edges[2].radiusCm, 0.0);
    // The clear button resets the side as well as the radius, unlike emptying the field, which
    // keeps the side.
    EXPECT_FALSE(editor.sketch.edges[2].inside);
    EXPECT_EQ(panel->field()->text(), QString());
    panel->closeButton()->click();
    EXPECT_EQ(editor.mode, V2EditorMode::sizing);
    EXPECT_TRUE(w.leaveWithoutSaving());
}

// ---------------------------------------------------------------- gesture coach

TEST(SketchGestureCoach, DemonstrationTimings)
{
    // A moment t of the loop, from 0 to 1, and the expected opacity of each of the three
    // demonstrations.
    struct Case {
        double t;
        double one;
        double pan;
        double pinch;
    };
    const std::vector<Case> cases {
        {0.0, 1.0, 0.0, 0.0},
        {0.35, 0.875, 0.0, 0.0}, // the first finger fading, the two not yet there
        {0.5, 0.0, 1.0, 0.0},
        {0.8, 0.0, 0.0, 1.0},
        {0.98, 0.0, 0.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const GestureCoachFrame f = GestureCoachDemo::frameAt(c.t);
        EXPECT_NEAR(f.oneFingerOpacity, c.one, 1e-9);
        EXPECT_NEAR(f.panOpacity, c.pan, 1e-9);
        EXPECT_NEAR(f.pinchOpacity, c.pinch, 1e-9);
    }
    // The finger's path is checked at its start and near its end; the points are offsets that may
    // be negative, not positions in the window.
    EXPECT_EQ(GestureCoachDemo::frameAt(0.0).oneFinger, QPointF(-72, 10));
    EXPECT_EQ(GestureCoachDemo::frameAt(0.34).oneFinger, QPointF(-12, -34));
    EXPECT_NEAR(GestureCoachDemo::frameAt(0.82).pinchSpread, 66.0, 1e-9);
    EXPECT_NEAR(GestureCoachDemo::frameAt(0.51).pan.x(), -1.0, 1e-9);

    // The loop's moment comes from the clock, 2800 ms a turn.
    qint64 now = 10000;
    // The coach reads the time through this function, so changing now moves the animation without
    // waiting. Starting at 10000 rather than 0 shows that progress counts from start(), not from
    // the clock's zero.
    SketchGestureCoach coach(nullptr, [&now] { return now; });
    coach.start();
    // 980 / 2800 = 0.35 of a turn.
    now += 980;
    EXPECT_NEAR(coach.progress(), 0.35, 1e-9);
    // 4200 ms since the start in all: one full turn of 2800 and 1400 more, which is 0.5 of the
    // next.
    now += 2800 + 420;
    EXPECT_NEAR(coach.progress(), 0.5, 1e-9);
    coach.stop();
    EXPECT_FALSE(coach.isRunning());
}

TEST(SketchGestureCoach, ShownOnceAndNeverOverAPlanPhoto)
{
    PanelsWindow w("en", false);
    auto* page = w.open(w.draft(std::nullopt), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->gestureCoach() && page->gestureCoach()->isVisible(); }, 3000));
    SketchGestureCoach* coach = page->gestureCoach();
    EXPECT_EQ(coach->geometry(), page->rect());
    EXPECT_TRUE(coach->isRunning());
    EXPECT_TRUE(page->editor().coachVisible);
    // The canvas's own two-finger hint gives way while the coach is up and returns once it has
    // closed.
    EXPECT_FALSE(page->canvas()->twoFingerHint()->isVisible());
    coach->closeButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->gestureCoach(); }, 3000));
    EXPECT_EQ(w.prefs.store->getBool(kCoachKey), true);
    EXPECT_FALSE(page->editor().coachVisible);
    EXPECT_TRUE(page->canvas()->twoFingerHint()->isVisible());
    EXPECT_TRUE(w.leaveWithoutSaving());

    // The same window and so the same stored flag: the second page must stay without a coach.
    auto* again = w.open(w.draft(std::nullopt), std::nullopt);
    EXPECT_EQ(again->gestureCoach(), nullptr);
    EXPECT_TRUE(w.leaveWithoutSaving());

    PanelsWindow fresh("en", false);
    auto* fromPhoto = fresh.open(fresh.draft(std::nullopt), std::nullopt, rectangle());
    EXPECT_EQ(fromPhoto->gestureCoach(), nullptr);
    // Skipping the coach for a ready-made sketch must not mark it as seen, so the flag stays
    // absent from the store.
    EXPECT_FALSE(fresh.prefs.store->containsKey(kCoachKey));
    EXPECT_TRUE(fresh.leaveWithoutSaving());
}

TEST(SketchGestureCoach, AFailedWriteStillClosesItAndSaysSo)
{
    PanelsWindow w("en", false);
    PreferenceStore* store = w.prefs.store.get();
    CredentialStore* credentials = w.prefs.credentials.get();
    // Registered before the page opens, so that the page is given the failing storage. The
    // captured pointers belong to the window's preferences, which outlive the page's use of them.
    w.locator().registerFactory<PreferenceStorage>(
        [store, credentials](ServiceLocator&) { return std::make_shared<FlagWriteFails>(*store, *credentials); });
    auto* page = w.open(w.draft(std::nullopt), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->gestureCoach() != nullptr; }, 3000));
    page->gestureCoach()->closeButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->gestureCoach(); }, 3000));
    EXPECT_EQ(page->lastMessage(), page->l10n()->complex2_coach_not_saved());
    // Read from the store itself, past the failing class: nothing was written, although the coach
    // has closed.
    EXPECT_FALSE(w.prefs.store->containsKey(kCoachKey));
    EXPECT_TRUE(w.leaveWithoutSaving());
}

// ---------------------------------------------------------------- shots

TEST(SketchPanelsScreens, RenderPanelsDialogsAndCoach)
{
    TARVIK_SHOTS_OR_SKIP();
    // The body runs once for each look. A failed ASSERT inside the lambda returns from the lambda
    // alone, so it ends the current look and not the test function.
    TestShots::forEachLook([&](const TestShots::Look& look) {
        PanelsWindow w(look.language, false);
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        // Pending layout and paint events are handled before the picture is taken, and the look's
        // suffix keeps one look's files apart from another's.
        const auto shoot = [&](QWidget* widget, const QString& name) {
            QApplication::processEvents();
            EXPECT_TRUE(TestShots::save(widget, name + look.suffix()));
        };
        // The coach over a new outline, frozen at the pan.
        auto* fresh = w.open(w.draft(std::nullopt), std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->gestureCoach() != nullptr; }, 3000));
        // Freezes the demonstration: with a fixed clock and the loop stopped, the progress set by
        // hand decides the picture, so it does not vary from run to run. At 0.5 the pan is fully
        // visible and the other two are not.
        fresh->gestureCoach()->setClock([] { return qint64(0); });
        fresh->gestureCoach()->stop();
        fresh->gestureCoach()->demo()->setProgress(0.5);
        shoot(w.window.get(), QStringLiteral("sketch_coach_pan"));
        fresh->gestureCoach()->demo()->setProgress(0.2);
        shoot(w.window.get(), QStringLiteral("sketch_coach_one_finger"));
        // Waits for the whole closing, the stored flag included, so the second page opened in this
        // window comes up without the coach.
        TestAwait::await(fresh->closeGestureCoach());
        V2Sketch first;
        first.edges = {wall(0, 400)};
        fresh->editor().load(first);
        shoot(w.window.get(), QStringLiteral("sketch_panel_hints_one_wall"));
        V2Sketch open;
        open.edges = {wall(0, 400), wall(90, 300)};
        fresh->editor().load(open);
        fresh->fit();
        shoot(w.window.get(), QStringLiteral("sketch_panel_hints"));
        fresh->closeContour();
        auto* heightDialog = waitForChild<SketchHeightDialog>(fresh);
        ASSERT_NE(heightDialog, nullptr);
        shoot(heightDialog, QStringLiteral("sketch_dialog_height"));
        // The dialog has to be answered before the page can be left.
        heightDialog->reject();
        EXPECT_TRUE(w.leaveWithoutSaving());

        V2Sketch sketch = rectangle(500, 400);
        sketch.edges[1].radiusCm = 60;
        sketch.edges[1].inside = true;
        sketch.columns = {V2Column {150, 150, 50, 50, V2ColumnShape::rect}};
        auto* page = w.open(w.draft(outlineWith(sketch)), 0);
        page->editor().activeWall = 1;
        page->switchMode(V2EditorMode::radius);
        shoot(w.window.get(), QStringLiteral("sketch_panel_radius"));
        page->editor().activeWall = -1;
        page->refresh();
        shoot(w.window.get(), QStringLiteral("sketch_panel_radius_no_wall"));
        page->switchMode(V2EditorMode::height);
        shoot(w.window.get(), QStringLiteral("sketch_panel_height"));
        // The selection is set directly, so refresh() is what brings up the pop-over for the
        // picture.
        page->editor().selection = V2Selection {V2SelectableType::column, 0};
        page->refresh();
        shoot(w.window.get(), QStringLiteral("sketch_column_popover"));
        // With index 0 the dialog edits the existing column; the protrusion dialog below gets no
        // index and so describes a new one, on active wall 2.
        SketchDialogs::showColumnDialog(page, 0);
        auto* columnDialog = waitForChild<SketchColumnDialog>(page);
        ASSERT_NE(columnDialog, nullptr);
        shoot(columnDialog, QStringLiteral("sketch_dialog_column"));
        columnDialog->circleButton()->click();
        shoot(columnDialog, QStringLiteral("sketch_dialog_column_circle"));
        columnDialog->reject();
        page->editor().activeWall = 2;
        SketchDialogs::showProtrusionDialog(page);
        auto* protrusionDialog = waitForChild<SketchProtrusionDialog>(page);
        ASSERT_NE(protrusionDialog, nullptr);
        shoot(protrusionDialog, QStringLiteral("sketch_dialog_protrusion"));
        protrusionDialog->reject();
        EXPECT_TRUE(w.leaveWithoutSaving());
    });
}
