/*
 * Drives the room editor's data tab as a user would, with key presses and direct calls to its
 * widgets, and compares what the fields show with what the room holder and the database keep.
 * Typed text is divided by the unit's multiplier and held in metres, and areas and perimeters are
 * worked out from the sizes. The tests share a fixture with one window; a project and a room are
 * added and the unit is chosen before the editor opens. Widgets are looked up again after a tab
 * change, because the tab is built anew. The holder is read after settle(), once the typed change
 * has arrived.
 */
#include "interface_language_scope.h"
#include "room_fixture.h"

#include "constants/constants_localized.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_data_holes_edit_widget.h"
#include "ui/screens/projects/room/room_data_holes_widget.h"
#include "ui/screens/projects/room/room_data_simple_widget.h"
#include "ui/screens/projects/room/room_data_thickness_widget.h"
#include "ui/screens/projects/room/room_data_widget.h"
#include "ui/screens/projects/room/room_numbers.h"
#include "ui/widgets/type_ahead_field.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// The no-break space that groups thousands in Russian numbers and stands between a number and its
// unit. An ordinary space in an expected text would not compare equal to it.
const QChar kNbsp(0x00A0);

// Types any text, letters outside ASCII included, as key presses.
void typeText(QWidget* target, const QString& text)
{
    // QTest::keyClicks() goes through Latin characters and cannot type Cyrillic, so each letter is
    // sent as the text of a key press with an unknown key code. A line edit inserts on the press,
    // so no release is needed.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

void typeInto(MeasureInputField* field, const QString& text)
{
    // The old text is selected so that the first key replaces it. Real key presses matter here: a
    // text set by program does not count as typed and is not passed on to the room.
    field->field()->setFocus();
    field->field()->selectAll();
    // An empty text presses no key and would leave the field as it was; to clear a field, select
    // it and press Backspace.
    QTest::keyClicks(field->field(), text);
}

// Googletest makes a new fixture object for each test, so rooms, unit and open pages do not carry
// over from one test to the next.
class RoomDataTest : public ::testing::Test {
protected:
    // Call it again after a tab change instead of keeping the pointer. It checks with EXPECT
    // because ASSERT cannot be used in a function that returns a value, so a null pointer still
    // reaches the caller.
    RoomDataWidget* dataTab(ProjectRoomEditScreen* page)
    {
        auto* tab = qobject_cast<RoomDataWidget*>(page->tabContent());
        EXPECT_NE(tab, nullptr);
        return tab;
    }

    RoomWindow w;
};

// For each unit the sizes are typed, the nine held values checked in metres, and the card is built
// a second time to prove that the way back from metres gives the typed figures.
TEST_F(RoomDataTest, SizesAreTypedInTheUnitAndSentInMetres)
{
    // Numbers in the Russian style, whatever the machine's language.
    NumberLanguageScope russianNumbers(QStringLiteral("ru"), QStringLiteral("ru-RU"));
    struct Case {
        // Units in one metre: 1 for metres, 100 for centimetres, 1000 for millimetres. With 100, a
        // typed 450 is held as 4.5.
        int multiplier;
        QStringList typed; // length, width, height
        // In order: length, width, height, the areas of floor, walls and ceiling, then the
        // perimeters of floor, ceiling and walls. The list named kept below must follow the same
        // order.
        QList<double> sent; // the nine values the room keeps
        QString floorShown, wallShown, lengthShownAgain;
    };
    // First case: 4.5 x 3.2 gives 14.4 for floor and ceiling, 2 x (4.5 + 3.2) gives a perimeter of
    // 15.4, 15.4 x 2.7 gives 41.58 of wall, and the two perimeters together make 30.8.
    const QList<Case> cases {
        {100, {QStringLiteral("450"), QStringLiteral("320"), QStringLiteral("270")},
            {4.5, 3.2, 2.7, 14.4, 41.58, 14.4, 15.4, 15.4, 30.8}, QStringLiteral("14,4"), QStringLiteral("41,58"),
            QStringLiteral("450")},
        {1000, {QStringLiteral("5000"), QStringLiteral("4000"), QStringLiteral("2500")},
            {5, 4, 2.5, 20, 45, 20, 18, 18, 36}, QStringLiteral("20"), QStringLiteral("45"),
            QStringLiteral("5") + kNbsp + QStringLiteral("000")},
        {1, {QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2,5")}, {4, 3, 2.5, 12, 35, 12, 14, 14, 28},
            QStringLiteral("12"), QStringLiteral("35"), QStringLiteral("4")},
    };
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    for (const Case& c : cases) {
        w.setUnit(c.multiplier);
        // Stored as 1 x 1 x 1, sizes that differ from the typed ones, so the values expected below
        // can only come from typing.
        const qint64 room = w.addSizedRoom(project, QStringLiteral("Room %1").arg(c.multiplier), 1, 1, 1);
        ProjectRoomEditScreen* page = w.openEditor(project, room);
        ASSERT_NE(page, nullptr);
        RoomDataSimpleWidget* card = dataTab(page)->simpleCard();
        ASSERT_NE(card, nullptr);
        typeInto(card->field(RoomDataSimpleWidget::Length), c.typed[0]);
        typeInto(card->field(RoomDataSimpleWidget::Width), c.typed[1]);
        typeInto(card->field(RoomDataSimpleWidget::Height), c.typed[2]);
        w.settle();
        const RoomEntity& r = *w.bloc()->room();
        // The -1 stands for a value that is missing, which keeps it apart from a true 0.
        const QList<double> kept {r.length.value_or(-1), r.width.value_or(-1), r.height.value_or(-1),
            r.squareFloor.value_or(-1), r.squareWall.value_or(-1), r.squareCeiling.value_or(-1),
            r.perimeterFloor.value_or(-1), r.perimeterCeiling.value_or(-1), r.perimeterWall.value_or(-1)};
        // A small tolerance, since products such as 4.5 x 3.2 have no exact binary form.
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(kept[i], c.sent[i], 1e-9) << c.multiplier << " value " << i;
        EXPECT_EQ(card->field(RoomDataSimpleWidget::FloorArea)->text(), c.floorShown);
        EXPECT_EQ(card->field(RoomDataSimpleWidget::WallArea)->text(), c.wallShown);

        // The card made again shows the held sizes in the unit, and reads them back.
        page->setCurrentTab(ProjectRoomEditScreen::WorksTab);
        page->setCurrentTab(ProjectRoomEditScreen::DataTab);
        w.settle();
        RoomDataSimpleWidget* again = dataTab(page)->simpleCard();
        ASSERT_NE(again, nullptr);
        const QString shown = again->field(RoomDataSimpleWidget::Length)->text();
        EXPECT_EQ(shown, c.lengthShownAgain);
        // Compared as numbers because the texts may differ: 5000 is typed without a separator and
        // shown again with a no-break space after the 5.
        EXPECT_DOUBLE_EQ(RoomNumbers::readOrZero(shown), RoomNumbers::readOrZero(c.typed[0]));
        // Leaves the editor, so the next unit starts with an editor of its own.
        w.window->navigator()->pop();
    }
}

TEST_F(RoomDataTest, ThicknessesAreShownInTheUnitAndEmptyFieldsSendZero)
{
    // Numbers in the Russian style, whatever the machine's language.
    NumberLanguageScope russianNumbers(QStringLiteral("ru"), QStringLiteral("ru-RU"));
    w.setUnit(100);
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 bare = w.addSizedRoom(project, QStringLiteral("Bare"), 4, 3, 2.7);
    ProjectRoomEditScreen* page = w.openEditor(project, bare);
    auto* thickness = dataTab(page)->findChild<RoomDataThicknessWidget*>();
    ASSERT_NE(thickness, nullptr);
    typeInto(thickness->field(RoomDataThicknessWidget::Wall), QStringLiteral("12,5"));
    w.settle();
    // 12.5 divided by 100 is 0.125 m. The floor thickness was never typed, yet it must arrive as 0
    // and not as a missing value, which would read as -1 here.
    EXPECT_DOUBLE_EQ(w.bloc()->room()->wallThickness.value_or(-1), 0.125);
    EXPECT_DOUBLE_EQ(w.bloc()->room()->floorThickness.value_or(-1), 0.0);
    // Shown again from the held value: 0.125 m is 12,5 cm.
    page->setCurrentTab(ProjectRoomEditScreen::MaterialsTab);
    page->setCurrentTab(ProjectRoomEditScreen::DataTab);
    w.settle();
    // The tab was built again, so the earlier pointer must not be used any more.
    thickness = dataTab(page)->findChild<RoomDataThicknessWidget*>();
    ASSERT_NE(thickness, nullptr);
    EXPECT_EQ(thickness->field(RoomDataThicknessWidget::Wall)->text(), QStringLiteral("12,5"));
    // A calculator result is no typed change: it reaches the room with the next keystroke.
    auto* height = dataTab(page)->simpleCard()->field(RoomDataSimpleWidget::Height);
    // setText() does not raise the signal for edited text, so the room still holds 2.7 after the
    // wait.
    height->setText(QStringLiteral("300"));
    w.settle();
    EXPECT_DOUBLE_EQ(w.bloc()->room()->height.value_or(-1), 2.7);
    // One typed field sends the whole card: the width goes out as 3 m, and the height's 300, until
    // now only shown, goes with it as 3.0.
    typeInto(dataTab(page)->simpleCard()->field(RoomDataSimpleWidget::Width), QStringLiteral("300"));
    w.settle();
    EXPECT_DOUBLE_EQ(w.bloc()->room()->height.value_or(-1), 3.0);
}

TEST_F(RoomDataTest, ReadingRuleAndFieldCheck)
{
    // Numbers in the Russian style, whatever the machine's language.
    NumberLanguageScope russianNumbers(QStringLiteral("ru"), QStringLiteral("ru-RU"));
    struct Case {
        QString text;
        std::optional<double> value;
    };
    // Comma and point both mark decimals, and spaces of either kind are dropped, so "1 5" reads as
    // 15. An empty text reads as 0, while letters give no value at all.
    const QList<Case> cases {{QStringLiteral("1,5"), 1.5}, {QStringLiteral("1.5"), 1.5}, {QStringLiteral("1 5"), 15},
        {QStringLiteral("5") + kNbsp + QStringLiteral("000"), 5000}, {QString(), 0}, {QStringLiteral("abc"), {}}};
    for (const Case& c : cases)
        EXPECT_EQ(RoomNumbers::read(c.text), c.value) << c.text.toStdString();
    EXPECT_EQ(RoomNumbers::format(5000), QStringLiteral("5") + kNbsp + QStringLiteral("000"));
    // At most three decimals are shown, rounded: 1.23456 becomes 1,235.
    EXPECT_EQ(RoomNumbers::format(1.23456), QStringLiteral("1,235"));
    // The check returns the given message for a bad text and an empty string for a good one. It is
    // stricter than read(): an empty text is refused here, though read() takes it as 0.
    EXPECT_EQ(MeasureInputField::isNumber(QString(), QStringLiteral("Error")), QStringLiteral("Error"));
    EXPECT_EQ(MeasureInputField::isNumber(QStringLiteral("x"), QStringLiteral("Error")), QStringLiteral("Error"));
    EXPECT_TRUE(MeasureInputField::isNumber(QStringLiteral("2,5"), QStringLiteral("Error")).isEmpty());
}

TEST_F(RoomDataTest, TitlePresetsFormSwitchAndTitleError)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    // No room id, so the editor opens for a new room with no title to get in the way.
    ProjectRoomEditScreen* page = w.openEditor(project, std::nullopt);
    RoomDataWidget* tab = dataTab(page);
    // Presets beginning with the typed text, after a short pause; none for an empty text.
    tab->titleField()->field()->setFocus();
    typeText(tab->titleField()->field(), QStringLiteral("Ку"));
    QListWidget* list = tab->titleField()->suggestions();
    // The list fills after a pause, so it has to be awaited. ASSERT is used because the loop below
    // would pass unnoticed on an empty list, and its first item is needed later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() > 0; }, 5000));
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(list->item(i)->text().startsWith(QStringLiteral("Ку"))) << list->item(i)->text().toStdString();
    // Esc closes the open list first; the editor stays and asks nothing.
    ASSERT_TRUE(list->isVisible());
    // Taking the questions empties the record, so the check after Esc sees just what that key
    // caused.
    MessageBox::takeAsked();
    QTest::keyClick(tab->titleField()->field(), Qt::Key_Escape);
    w.settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(MessageBox::takeAsked().isEmpty());
    EXPECT_TRUE(page->isVisible());
    // The text is copied before choosing, so the comparison does not depend on what the list holds
    // afterwards.
    const QString preset = list->item(0)->text();
    tab->titleField()->choose(0);
    w.settle();
    EXPECT_EQ(w.bloc()->room()->title.value_or(QString()), preset);

    // Form switch: a rectangle room offers only the outlines, and back.
    EXPECT_FALSE(tab->simpleButton()->isEnabled());
    EXPECT_TRUE(tab->complexButton()->isEnabled());
    // Each call flips the form: type 0 is the rectangle and 1 the drawn outline. The card with
    // length, width and height exists only for type 0, hence the null pointer in between.
    tab->chageForm();
    EXPECT_TRUE(tab->isComplex());
    EXPECT_EQ(w.bloc()->room()->type.value_or(-1), 1);
    EXPECT_EQ(tab->simpleCard(), nullptr);
    tab->chageForm();
    EXPECT_EQ(w.bloc()->room()->type.value_or(-1), 0);

    // A refused save marks the title until a non-blank character is typed.
    tab->titleField()->field()->clear();
    page->save();
    // The refusal comes back some time after save() returns, so the mark is awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->titleError(); }, 5000));
    // Two spaces leave the title blank and the mark on; the letter after them is what clears it.
    QTest::keyClicks(tab->titleField()->field(), QStringLiteral("  "));
    EXPECT_TRUE(tab->titleError());
    QTest::keyClicks(tab->titleField()->field(), QStringLiteral("K"));
    EXPECT_FALSE(tab->titleError());
}

TEST_F(RoomDataTest, OpeningsListTheirSizesInMetres)
{
    const auto loc = currentAppLocalizations(nullptr);
    // Numbers in the Russian style, whatever the machine's language.
    NumberLanguageScope russianNumbers(QStringLiteral("ru"), QStringLiteral("ru-RU"));
    // "0,8 м × 2 м": a no-break space before the unit, the multiplication sign between.
    const QString m = kNbsp + loc->unit_meters_short();
    const QString x = QStringLiteral(" × ");
    struct Case {
        HoleEntity hole;
        QString line;
    };
    // Type 2 joins a window and a door. Its main sizes, 1.2 x 1.4, are the window's, the door has
    // its own 0.8 x 2, and both lines end with the shared depth of 0.25.
    HoleEntity block = hole(2, 1.2, 1.4, 0.25);
    block.doorWidth = 0.8;
    block.doorHeight = 2.0;
    const QList<Case> cases {
        {hole(0, 1.2, 1.4, 0.25, 1),
            QStringLiteral("1,2") + m + x + QStringLiteral("1,4") + m + x + QStringLiteral("0,25") + m},
        // A square column lists the room height third, whatever its depth.
        {hole(8, 0.4, 0.4, 0.9),
            QStringLiteral("0,4") + m + x + QStringLiteral("0,4") + m + x + QStringLiteral("2,7") + m},
        {block,
            loc->hole_type_window() + QStringLiteral(": 1,2") + m + x + QStringLiteral("1,4") + m + x
                + QStringLiteral("0,25") + m + QLatin1Char('\n') + loc->hole_type_door() + QStringLiteral(": 0,8") + m
                + x + QStringLiteral("2") + m + x + QStringLiteral("0,25") + m},
    };
    // The second argument is the room height in metres. It matters for the square column, whose
    // line ends in 2,7 although its depth is 0.9.
    for (const Case& c : cases)
        EXPECT_EQ(RoomDataHolesWidget::sizeLine(c.hole, 2.7, *loc), c.line);

    const qint64 project = w.addProject(QStringLiteral("Flat"));
    // The last argument of hole() is 1 here, and the sill label below must then say that there is
    // a windowsill.
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 3, 2.7, {hole(0, 1.2, 1.4, 0.25, 1)});
    ProjectRoomEditScreen* page = w.openEditor(project, room);
    auto* holes = dataTab(page)->findChild<RoomDataHolesWidget*>();
    ASSERT_NE(holes, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return holes->entries().size() == 1; }, 5000));
    EXPECT_EQ(holes->entries().first()->findChild<QLabel*>(QStringLiteral("holeSill"))->text(), loc->windowsill_yes());
    // Copying asks nothing; deleting asks first.
    holes->copyHole(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return holes->entries().size() == 2; }, 5000));
    MessageBox::takeAsked();
    // The answer must be set before deleteHole(), as the question is put during that call. Exactly
    // one question is expected for one deletion.
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    holes->deleteHole(1);
    EXPECT_EQ(MessageBox::takeAsked().size(), 1);
    // Waits before counting, so a deletion that wrongly went ahead would have time to show.
    w.settle();
    EXPECT_EQ(holes->entries().size(), 2);
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    holes->deleteHole(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return holes->entries().size() == 1; }, 5000));
}

} // namespace

namespace {

// Three passes through the opening editor: a change left without saving, a change saved, and a new
// opening saved as it comes.
TEST_F(RoomDataTest, TheOpeningEditorWorksOnACopyInTheUnitOfInput)
{
    w.setUnit(100);
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 3, 2.7, {hole(1, 0.9, 2.0)});
    ProjectRoomEditScreen* page = w.openEditor(project, room);
    auto* holes = dataTab(page)->findChild<RoomDataHolesWidget*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return holes->entries().size() == 1; }, 5000));
    // Kept for comparison: the area the opening takes from the walls must be the same after the
    // abandoned edit.
    const double wallHole = w.bloc()->room()->squareWallHole.value_or(0);

    // Kind changed, then left with back: nothing changes.
    holes->editHole(0);
    auto* editor = qobject_cast<RoomDataHolesEditWidget*>(w.window->navigator()->currentPage());
    ASSERT_NE(editor, nullptr);
    // The stored 0.9 m appears as 90, since the unit is centimetres.
    EXPECT_EQ(editor->sizeField(RoomDataHolesEditWidget::Width)->text(), QStringLiteral("90"));
    // Opening the editor must record the opening's index and the name of its kind; the door of
    // this room is at index 0 and has type 1.
    EXPECT_TRUE(w.sink->events.contains(
        QStringLiteral("hole_edit: hole_id=0, hole_type=") + getHoleTypes(*editor->l10n()).at(1)));
    editor->kindBox()->setCurrentIndex(0);
    // Setting the index by program does not emit activated(), which Qt keeps for a user's choice,
    // so the signal is sent by hand.
    Q_EMIT editor->kindBox()->activated(0);
    EXPECT_EQ(editor->workingHole().type.value_or(-1), 0);
    // Leaving without save() drops the working copy, so its type 0 must not reach the holder,
    // where the type is still 1.
    w.window->navigator()->pop();
    w.settle();
    EXPECT_EQ(w.bloc()->holes()->first().type.value_or(-1), 1);
    EXPECT_DOUBLE_EQ(w.bloc()->room()->squareWallHole.value_or(0), wallHole);

    // Typed 95 cm and saved: 0.95 m.
    holes->editHole(0);
    // The first editor left with its page, so the one now on top is fetched anew.
    editor = qobject_cast<RoomDataHolesEditWidget*>(w.window->navigator()->currentPage());
    ASSERT_NE(editor, nullptr);
    QLineEdit* width = editor->sizeField(RoomDataHolesEditWidget::Width)->field();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("95"));
    editor->save();
    w.settle();
    EXPECT_DOUBLE_EQ(w.bloc()->holes()->first().width.value_or(0), 0.95);

    // A new opening saved untouched: a window with all sizes 0.
    holes->addHole();
    editor = qobject_cast<RoomDataHolesEditWidget*>(w.window->navigator()->currentPage());
    ASSERT_NE(editor, nullptr);
    editor->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return holes->entries().size() == 2; }, 5000));
    // The new opening is expected at the end of the list. Its width is a true 0; a missing one
    // would give -1.
    const HoleEntity added = w.bloc()->holes()->last();
    EXPECT_EQ(added.type.value_or(-1), 0);
    EXPECT_DOUBLE_EQ(added.width.value_or(-1), 0.0);
}

} // namespace

namespace {

// The wall perimeter runs along the floor and the ceiling: a 4 x 5 m room shows 36,
// and the label says what the figure measures.
TEST_F(RoomDataTest, TheWallPerimeterSaysItRunsAlongFloorAndCeiling)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 5, 2.7);
    ProjectRoomEditScreen* page = w.openEditor(project, room);
    ASSERT_NE(page, nullptr);
    RoomDataSimpleWidget* card = dataTab(page)->simpleCard();
    ASSERT_NE(card, nullptr);
    // 2 x (4 + 5) is 18 m along the floor; the ceiling edge adds another 18, which gives the 36
    // below.
    EXPECT_EQ(card->field(RoomDataSimpleWidget::FloorPerimeter)->text(), QStringLiteral("18"));
    EXPECT_EQ(card->field(RoomDataSimpleWidget::WallPerimeter)->text(), QStringLiteral("36"));
    EXPECT_EQ(card->field(RoomDataSimpleWidget::WallPerimeter)->label(),
        page->l10n()->measurement_wall_perimeter() + QStringLiteral(", ") + page->l10n()->unit_meters_short());
    // The wording itself is pinned, in English, because the comparison above would also hold if
    // the text no longer named the two edges.
    EXPECT_EQ(page->l10n()->measurement_wall_perimeter(), QStringLiteral("Wall perimeter (floor and ceiling edges)"));
}

// An area typed by hand stays as typed until a size changes; a size change then works out the
// measures again and replaces it.
TEST_F(RoomDataTest, DerivedFieldsFollowOnlySizeChanges)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 3, 2.5);
    ProjectRoomEditScreen* page = w.openEditor(project, room);
    RoomDataSimpleWidget* card = dataTab(page)->simpleCard();
    ASSERT_NE(card, nullptr);
    // The sizes give 2 x (4 + 3) x 2.5 = 35 of wall, so 45 can only be the typed figure. The floor
    // must keep its own 4 x 3 = 12.
    typeInto(card->field(RoomDataSimpleWidget::WallArea), QStringLiteral("45"));
    w.settle();
    EXPECT_DOUBLE_EQ(w.bloc()->room()->squareWall.value_or(0), 45.0);
    EXPECT_DOUBLE_EQ(w.bloc()->room()->squareFloor.value_or(0), 12.0);
    EXPECT_EQ(card->field(RoomDataSimpleWidget::FloorArea)->text(), QStringLiteral("12"));
    // Clearing the width: the width is marked, and no measure is made of the
    // length alone (the six stay blank and reach the holder as 0).
    card->field(RoomDataSimpleWidget::Width)->field()->setFocus();
    card->field(RoomDataSimpleWidget::Width)->field()->selectAll();
    // Backspace on the selected text is an edit by key, so the card reacts to it as to typing.
    QTest::keyClick(card->field(RoomDataSimpleWidget::Width)->field(), Qt::Key_Backspace);
    w.settle();
    // The 45 typed before is gone too: without a width there is no wall area, and the holder gets
    // 0.
    EXPECT_DOUBLE_EQ(w.bloc()->room()->squareWall.value_or(-1), 0.0);
    EXPECT_DOUBLE_EQ(w.bloc()->room()->squareFloor.value_or(-1), 0.0);
    EXPECT_DOUBLE_EQ(w.bloc()->room()->perimeterWall.value_or(-1), 0.0);
    // Counts through the enum, so the six measures must stay next to each other in it, from
    // FloorArea to WallPerimeter.
    for (int i = RoomDataSimpleWidget::FloorArea; i <= RoomDataSimpleWidget::WallPerimeter; ++i)
        EXPECT_TRUE(card->field(RoomDataSimpleWidget::Field(i))->text().isEmpty()) << i;
    EXPECT_EQ(card->field(RoomDataSimpleWidget::Width)->error(),
        page->l10n()->room_size_not_positive(page->l10n()->wizard_width()));
    EXPECT_TRUE(card->field(RoomDataSimpleWidget::Length)->error().isEmpty());
}

} // namespace

// A size that is no positive number of at most 1,000 m is named under its field, the
// save is refused with the same words, and the stored room keeps its sizes.
TEST_F(RoomDataTest, ASizeOutsideThePlausibleRangeIsNamedAndNeverSaved)
{
    struct Case {
        int multiplier;
        RoomDataSimpleWidget::Field field;
        QString typed;
        RoomSizeRule::Problem problem;
    };
    // The upper limit is tried in both units: 1000,5 m lies just above it, and so does 100001 cm,
    // which is 1000.01 m. The figure 3000000000 is also beyond the range of a signed 32-bit
    // integer.
    const QList<Case> cases {
        {1, RoomDataSimpleWidget::Length, QStringLiteral("-4"), RoomSizeRule::Problem::NotPositive},
        {1, RoomDataSimpleWidget::Width, QStringLiteral("0"), RoomSizeRule::Problem::NotPositive},
        {1, RoomDataSimpleWidget::Width, QStringLiteral("1000000000"), RoomSizeRule::Problem::TooLarge},
        {1, RoomDataSimpleWidget::Length, QStringLiteral("1000,5"), RoomSizeRule::Problem::TooLarge},
        {100, RoomDataSimpleWidget::Length, QStringLiteral("100001"), RoomSizeRule::Problem::TooLarge},
        {1, RoomDataSimpleWidget::Height, QStringLiteral("abc"), RoomSizeRule::Problem::NotANumber},
        {1, RoomDataSimpleWidget::Length, QStringLiteral("-12"), RoomSizeRule::Problem::NotPositive},
        {1, RoomDataSimpleWidget::Width, QStringLiteral("3000000000"), RoomSizeRule::Problem::TooLarge},
        {1, RoomDataSimpleWidget::Length, QStringLiteral("abc"), RoomSizeRule::Problem::NotANumber},
    };
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const auto loc = w.scope->localizations();
    // In the order of the Length, Width and Height fields, because the field's value is used as
    // the index; the array of saved sizes further down relies on the same order.
    const QString names[] = {loc->wizard_length(), loc->wizard_width(), loc->wizard_height()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        w.setUnit(c.multiplier);
        // A sound room of 4 x 3 x 2.7 is stored first, so a refused save can be told by these
        // sizes still being in the database.
        const qint64 room = w.addSizedRoom(project, QStringLiteral("Room"), 4, 3, 2.7);
        ProjectRoomEditScreen* page = w.openEditor(project, room);
        ASSERT_NE(page, nullptr);
        RoomDataSimpleWidget* card = dataTab(page)->simpleCard();
        ASSERT_NE(card, nullptr);
        typeInto(card->field(c.field), c.typed);
        w.settle();
        // The message names the limit in the unit of input: 1000 m, or 100000 cm for the
        // multiplier 100.
        const QString largest = c.multiplier == 1 ? RoomNumbers::format(1000) + kNbsp + loc->unit_meters_short()
                                                  : RoomNumbers::format(100000) + kNbsp + loc->unit_centimeters_short();
        const QString expected = c.problem == RoomSizeRule::Problem::NotANumber
            ? loc->room_size_not_number(names[c.field])
            : c.problem == RoomSizeRule::Problem::NotPositive ? loc->room_size_not_positive(names[c.field])
                                                              : loc->room_size_too_large(names[c.field], largest);
        EXPECT_EQ(card->field(c.field)->error(), expected);
        // The measures a refused size enters stay blank (the height only the wall area),
        // a size of 0 among them.
        auto blanks = [&] {
            // One flag for each of the six measures, true where the field shows nothing.
            QList<bool> blank;
            for (int i = RoomDataSimpleWidget::FloorArea; i <= RoomDataSimpleWidget::WallPerimeter; ++i)
                blank << card->field(RoomDataSimpleWidget::Field(i))->text().isEmpty();
            return blank;
        };
        QList<bool> expectedBlanks;
        // Length and width enter each of the six measures, so a fault in either blanks them all.
        // The height enters only the wall area, so a height of "abc" leaves the other five filled.
        for (int i = RoomDataSimpleWidget::FloorArea; i <= RoomDataSimpleWidget::WallPerimeter; ++i)
            expectedBlanks << (c.field != RoomDataSimpleWidget::Height || i == RoomDataSimpleWidget::WallArea);
        EXPECT_EQ(blanks(), expectedBlanks);

        page->save();
        w.settle();
        // The pointer is null when the holder is in some other state, which would mean that the
        // save was not refused.
        const auto* refused = std::get_if<RoomEditValidationErrorState>(&w.bloc()->state());
        ASSERT_NE(refused, nullptr) << "the save is refused";
        ASSERT_TRUE(refused->size.has_value());
        // The rule's sizes and the card's fields are different enums compared by number, so both
        // must count length, width and height alike.
        EXPECT_EQ(int(refused->size->size), int(c.field));
        EXPECT_EQ(refused->size->problem, c.problem);
        EXPECT_EQ(w.window->navigator()->currentPage(), page) << "the editor stays open";
        // Read from the database through a new repository, because the holder may already carry
        // what was typed.
        const std::optional<RoomEntity> stored = TestAwait::await(RoomRepository(*w.provider).getRoom(room));
        ASSERT_TRUE(stored.has_value());
        EXPECT_DOUBLE_EQ(stored->length.value_or(0), 4);
        EXPECT_DOUBLE_EQ(stored->width.value_or(0), 3);
        EXPECT_DOUBLE_EQ(stored->height.value_or(0), 2.7);
        EXPECT_DOUBLE_EQ(stored->squareFloor.value_or(0), 12);

        // Corrected, the size is saved.
        typeInto(card->field(c.field), QString::number(2 * c.multiplier));
        w.settle();
        EXPECT_TRUE(card->field(c.field)->error().isEmpty());
        // With the fault gone, the six measures must be filled again, without the editor being
        // reopened.
        EXPECT_EQ(blanks(), QList<bool>(6, false));
        page->save();
        // A stored room closes the editor.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.window->navigator()->currentPage() != page; }, 5000));
        const std::optional<RoomEntity> saved = TestAwait::await(RoomRepository(*w.provider).getRoom(room));
        ASSERT_TRUE(saved.has_value());
        const double sizes[] = {saved->length.value_or(0), saved->width.value_or(0), saved->height.value_or(0)};
        EXPECT_DOUBLE_EQ(sizes[c.field], 2.0);
        // Goes back to the page with the route "wizard", so the next case opens its editor from
        // the same place.
        w.window->navigator()->popUntil([](const Page* p) { return p->routeName() == QLatin1String("wizard"); });
    }
}

TEST(RoomSizeRule, PositiveUpToAThousandMetres)
{
    using P = RoomSizeRule::Problem;
    // The limit itself belongs to the range: 1000 passes and 1000.0001 does not. Infinity and NaN
    // count as no number, just like a missing value, and not as too large.
    const QList<std::pair<std::optional<double>, P>> cases {{0.01, P::None}, {1000, P::None}, {1000.0001, P::TooLarge},
        {1e9, P::TooLarge}, {0, P::NotPositive}, {-4, P::NotPositive}, {std::nullopt, P::NotANumber},
        {std::numeric_limits<double>::infinity(), P::NotANumber}, {std::nan(""), P::NotANumber}};
    for (const auto& [metres, problem] : cases)
        EXPECT_EQ(RoomSizeRule::check(metres), problem) << metres.value_or(-1);

    // A room not measured yet (all sizes 0) and a drawn room have nothing to refuse.
    RoomEntity room;
    room.type = 0;
    room.length = 0;
    room.width = 0;
    room.height = 0;
    EXPECT_FALSE(RoomSizeRule::firstFault(room).has_value());
    // One size that is not 0 ends the "not measured" exception. The negative length is then
    // reported first, although width and height are still 0.
    room.length = -4;
    ASSERT_TRUE(RoomSizeRule::firstFault(room).has_value());
    EXPECT_EQ(RoomSizeRule::firstFault(room)->size, RoomSizeRule::Size::Length);
    // The same faulty length is accepted once the type is 1, as the rule looks at the three sizes
    // of a rectangle room alone.
    room.type = 1;
    EXPECT_FALSE(RoomSizeRule::firstFault(room).has_value());
}
