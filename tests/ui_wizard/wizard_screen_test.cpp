// The wizard as a user drives it: page checks, openings, picking works, the
// summary, both ways out and the finish over the project list.
#include "wizard_fixture.h"

#include "ui/screens/onboarding/steps/holes_step.h"
#include "ui/screens/onboarding/steps/measures_step.h"
#include "ui/screens/onboarding/steps/room_type_step.h"
#include "ui/screens/onboarding/steps/summary_step.h"
#include "ui/screens/onboarding/steps/works_step.h"
#include "ui/screens/projects/project_detail_screen.h"
#include "ui/screens/projects/project_edit_screen.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/type_ahead_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Types as a keyboard does (any script), replacing what the field holds.
void type(QLineEdit* field, const QString& text)
{
    // Selecting everything first makes the first typed character replace the old text.
    field->setFocus();
    field->selectAll();
    // An empty text has no characters to send, so the selection is deleted with Backspace instead.
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Backspace);
        return;
    }
    for (const QChar ch : text) {
        // The character travels as the event's text with key code 0, since QTest's key functions
        // take only Latin characters and the tests type Cyrillic. The event lives on the stack,
        // which works because sendEvent returns after it has been handled.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
    }
}

// Picks the first suggestion of the first section and closes the picker.
void pickFirstWork(WizardWindow& w, ProjectWizardScreen* screen)
{
    // A failed ASSERT in here only leaves this helper; the calling test goes on and fails at its
    // own next check.
    WizardWorksPicker* picker = screen->worksStep()->openPicker(0);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->searchSettled() && picker->suggestions()->count() > 0; }, 5000));
    picker->choose(0);
    picker->doneButton()->click();
    // The picker is a page of its own, so the caller gets control back only when the wizard is the
    // current page again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.nav()->currentPage() == screen; }, 2000));
}

// The texts `top` shows (labels, buttons, field hints) that hold Cyrillic, leaving out
// those holding one of `data` (catalogue titles stored in Russian).
QStringList cyrillicTexts(QWidget* top, const QStringList& data)
{
    // The range is the Unicode block for Cyrillic. The expression is static, so it is compiled
    // once for all calls.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList texts;
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        // Asks whether the widget would show if its top widget did, which leaves out the wizard
        // pages that are not current and works whether or not the top itself is on screen.
        if (!widget->isVisibleTo(top))
            continue;
        // Of a field only the hint is taken, not what was typed into it. Items of list widgets are
        // not widgets of their own and so are not gathered.
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        else if (auto* field = qobject_cast<QLineEdit*>(widget))
            texts << field->placeholderText();
    }
    QStringList found;
    for (const QString& text : texts) {
        // Empty titles are passed over because each string contains the empty string, and one such
        // entry would excuse every text. A text that holds a title anywhere in it is left out
        // whole.
        const bool isData
            = std::any_of(data.begin(), data.end(), [&](const QString& d) { return !d.isEmpty() && text.contains(d); });
        if (!isData && text.contains(cyrillic))
            found << text;
    }
    return found;
}

} // namespace

// One full run through the five pages, with the cubit's step counted from 0: room, measures,
// openings, works, summary. On each page with a condition the test first fails it and checks that
// the step stays, then meets it and goes on.
TEST(WizardScreen, OnboardingRunsToTheProjectPageOverTheList)
{
    WizardWindow w;
    ProjectWizardScreen* screen = w.open(QStringLiteral("wizard_onboarding"));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isOnboarding());
    EXPECT_FALSE(screen->leadingButton()->isVisibleTo(screen));
    EXPECT_EQ(screen->bar()->title(), QStringLiteral("Тип помещения"));
    EXPECT_EQ(screen->subtitle()->text(), QStringLiteral("С чего начнём ремонт?"));
    // Neither the app bar nor the system back leaves the onboarding wizard.
    EXPECT_FALSE(TestAwait::await(screen->willPop()));
    EXPECT_EQ(w.nav()->currentPage(), screen);

    screen->nextButton()->click();
    EXPECT_EQ(screen->pages()->currentIndex(), 1);
    // The lit steps are counted from 1, so the page at index 1 has two of them lit.
    EXPECT_EQ(screen->litSteps(), 2);
    WizardMeasuresStep* measures = screen->measuresStep();
    EXPECT_FALSE(measures->complexButton()->isVisibleTo(measures)); // no shape editor plugged in
    type(measures->lengthField(), QStringLiteral("4,5"));
    // Text that is no number leaves the width unset, so the check must refuse the page although
    // the other two fields are filled.
    type(measures->widthField(), QStringLiteral("abc"));
    type(measures->heightField(), QStringLiteral("2,7"));
    screen->nextButton()->click();
    EXPECT_EQ(screen->cubit()->state().step, 1);
    EXPECT_TRUE(w.snacks().contains(QStringLiteral("Заполните длину, ширину и высоту помещения.")));
    type(measures->widthField(), QStringLiteral("3"));
    // The Russian decimal comma is read as a decimal point: "4,5" becomes 4.5.
    EXPECT_DOUBLE_EQ(screen->cubit()->state().length, 4.5);
    screen->nextButton()->click();
    ASSERT_EQ(screen->cubit()->state().step, 2);

    // Back from the third page through the system back goes one page back.
    EXPECT_FALSE(TestAwait::await(screen->willPop()));
    EXPECT_EQ(screen->cubit()->state().step, 1);
    screen->nextButton()->click();

    WizardHolesStep* holes = screen->holesStep();
    EXPECT_TRUE(holes->emptyText()->isVisibleTo(holes));
    // Only the height is entered at first, so adding is refused; the dialog must stay open and
    // keep the typed height.
    WizardHoleDialog* dialog = holes->openHoleDialog(false);
    type(dialog->heightField(), QStringLiteral("1,5"));
    dialog->addButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->heightField()->text(), QStringLiteral("1,5"));
    EXPECT_TRUE(w.snacks().contains(QStringLiteral("Заполните ширину и высоту.")));
    type(dialog->widthField(), QStringLiteral("1,2"));
    type(dialog->depthField(), QStringLiteral("0,2"));
    dialog->sillSwitch()->setChecked(true);
    dialog->addButton()->click();
    // The row gives width, height and depth in that order, although the height was typed first
    // here.
    ASSERT_EQ(holes->rowTexts(), QStringList {QStringLiteral("1,2 м × 1,5 м × 0,2 м (откос)\nс подоконником")});
    WizardHoleDialog* door = holes->openHoleDialog(true);
    // The same dialog serves doors, but there it has no sill switch at all, so code using the
    // switch has to allow for null.
    EXPECT_EQ(door->sillSwitch(), nullptr);
    type(door->widthField(), QStringLiteral("0,8"));
    type(door->heightField(), QStringLiteral("2"));
    door->addButton()->click();
    // The depth was left empty, so the row has two figures and no reveal.
    EXPECT_EQ(holes->rowTexts().value(1), QStringLiteral("0,8 м × 2 м"));
    // Row 1 is the door, so only the window is left, which is what the summary counts below.
    holes->deleteButtons().value(1)->click();
    EXPECT_EQ(holes->rowTexts().size(), 1);

    screen->nextButton()->click();
    ASSERT_EQ(screen->cubit()->state().step, 3);
    // No work has been picked yet, so the page refuses and the step stays at 3.
    screen->nextButton()->click();
    EXPECT_EQ(screen->cubit()->state().step, 3);
    EXPECT_TRUE(w.snacks().contains(QStringLiteral("Выберите хотя бы одну работу, чтобы продолжить.")));
    pickFirstWork(w, screen);
    EXPECT_EQ(screen->worksStep()->sectionStatuses().value(0), QStringLiteral("Выбрано работ: 1"));
    screen->nextButton()->click();
    ASSERT_EQ(screen->cubit()->state().step, 4);

    WizardSummaryStep* summary = screen->summaryStep();
    // No room title was entered, so the summary falls back on a numbered default.
    EXPECT_EQ(summary->roomTitle()->text(), QStringLiteral("Помещение 1"));
    EXPECT_EQ(summary->sizeLine()->text(), QStringLiteral("4,5 × 3 × 2,7 м"));
    // 4.5 × 3 = 13.5, taken from the typed sizes as no outline was drawn.
    EXPECT_EQ(summary->floorLine()->text(), QStringLiteral("Площадь пола: 13,5 м²"));
    // Counted words take the language's plural form.
    EXPECT_EQ(summary->openingsLine()->text(), QStringLiteral("Проёмы: 1 окно, 0 дверей"));
    // Sections without picks get no row; a single work in one section gives one.
    EXPECT_EQ(summary->sectionRows().size(), 1);
    EXPECT_TRUE(summary->totalValue()->text().endsWith(QStringLiteral("₽")));
    // The last page has no next button; the buttons that finish the wizard take over from it.
    EXPECT_FALSE(screen->nextButton()->isVisibleTo(screen));

    screen->doneButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ProjectDetailScreen*>(w.nav()->currentPage()); }, 5000));
    // The project page lies over the list, and the wizard itself is no longer on the stack, so
    // going back from the project cannot return to it.
    const QList<Page*> stack = w.nav()->pages();
    ASSERT_EQ(stack.size(), 2);
    EXPECT_EQ(stack[0]->routeName(), QStringLiteral("projects"));
    EXPECT_EQ(TestAwait::await(w.prefs.storage()->getWizardShown()), std::optional<bool>(true));
    EXPECT_EQ(TestAwait::await(ProjectRepository(*w.provider).getProjectsCount()), 1);
}

// Opened over the project list, the wizard can be left, but only through a question. The test
// declines it once through the app bar button and confirms it once through the navigator's back.
TEST(WizardScreen, BannerWizardClosesThroughItsExitDialog)
{
    WizardWindow w;
    w.window->start(QStringLiteral("projects"));
    w.nav()->pushNamed(QStringLiteral("wizard"));
    auto* screen = qobject_cast<ProjectWizardScreen*>(w.nav()->currentPage());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->cubit() != nullptr; }, 2000));
    EXPECT_TRUE(screen->leadingButton()->isVisibleTo(screen));
    // Takes away questions recorded earlier, so the list read below holds just the one asked by
    // the click.
    MessageBox::takeAsked();

    // The answer has to be in place before the click, because the question is answered from it and
    // no dialog waits for a user.
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    screen->leadingButton()->click();
    EXPECT_EQ(w.nav()->currentPage(), screen);
    const QList<MessageBox::Asked> asked = MessageBox::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("Закрыть мастер?"));
    EXPECT_EQ(asked[0].text, QStringLiteral("Несохранённые данные будут утеряны."));
    EXPECT_EQ(asked[0].buttons, (QStringList {QStringLiteral("Закрыть"), QStringLiteral("Продолжить")}));

    // A QPointer turns null when its object is destroyed, so it can watch the cubit without
    // keeping it alive.
    QPointer<WizardCubit> held(screen->cubit());
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    EXPECT_TRUE(TestAwait::await(w.nav()->maybePop()));
    EXPECT_EQ(w.nav()->depth(), 1);
    // The wizard's holder ends with its screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return held.isNull(); }, 2000));
    // Leaving through the dialog stores nothing, not even an unfinished project.
    EXPECT_EQ(TestAwait::await(ProjectRepository(*w.provider).getProjectsCount()), 0);
}

// A commit that the database refuses must leave the user on the summary with everything still in
// place, and the same wizard must then be able to save and open the edit form.
TEST(WizardScreen, FailedCommitStaysOnTheSummaryThenFillOpensTheForm)
{
    WizardWindow w;
    ProjectWizardScreen* screen = w.open(QStringLiteral("wizard_onboarding"));
    ASSERT_NE(screen, nullptr);
    WizardCubit* cubit = screen->cubit();
    cubit->setMeasures(4.0, 3.0, 2.7);
    // Three steps lead from the room page, step 0, to the works page, step 3.
    for (int i = 0; i < 3; ++i)
        cubit->next();
    pickFirstWork(w, screen);
    screen->nextButton()->click();
    ASSERT_EQ(cubit->state().step, 4);

    // The trigger aborts each insert into the Work table, which makes the saving of the picked
    // work fail inside the database.
    TestDatabase::exec(*w.provider,
        QStringLiteral("CREATE TRIGGER fail_work BEFORE INSERT ON Work BEGIN SELECT RAISE(ABORT, 'no space'); END"));
    screen->doneButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.snacks().contains(QStringLiteral("Не удалось сохранить проект. Попробуйте ещё раз.")); }, 5000));
    EXPECT_EQ(w.nav()->currentPage(), screen);
    EXPECT_TRUE(screen->doneButton()->isVisibleTo(screen));
    // A count of 0 shows that no project without its works was left behind.
    EXPECT_EQ(TestAwait::await(ProjectRepository(*w.provider).getProjectsCount()), 0);

    // With the trigger gone the second attempt can succeed, and the final count of 1 shows that
    // the failed one added nothing.
    TestDatabase::exec(*w.provider, QStringLiteral("DROP TRIGGER fail_work"));
    screen->fillButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ProjectEditScreen*>(w.nav()->currentPage()); }, 5000));
    // The list and the form; the wizard has been taken off the stack as after a normal finish.
    EXPECT_EQ(w.nav()->pages().size(), 2);
    EXPECT_EQ(TestAwait::await(ProjectRepository(*w.provider).getProjectsCount()), 1);
}

// The chips and the title field show one value: a chip fills the field, typing a chip's title
// checks that chip, and skipping clears both.
TEST(WizardScreen, RoomTitleChipsAndSkip)
{
    WizardWindow w;
    ProjectWizardScreen* screen = w.open(QStringLiteral("wizard_onboarding"));
    ASSERT_NE(screen, nullptr);
    WizardRoomTypeStep* step = screen->roomTypeStep();
    QPushButton* kitchen = step->chips().value(0);
    ASSERT_EQ(kitchen->text(), QStringLiteral("Кухня"));
    kitchen->click();
    EXPECT_EQ(step->titleField()->text(), QStringLiteral("Кухня"));
    EXPECT_EQ(screen->cubit()->state().roomTitle, QStringLiteral("Кухня"));
    EXPECT_TRUE(kitchen->isChecked());
    // A second click on a checked chip takes the title back.
    kitchen->click();
    EXPECT_TRUE(step->titleField()->text().isEmpty());
    // The title in the state is optional, and here it has no value at all, which is not the same
    // as an empty string.
    EXPECT_FALSE(screen->cubit()->state().roomTitle);

    type(step->titleField()->field(), QStringLiteral("Спальня"));
    // The typed word equals the title of the fourth chip, so that chip is checked without a click.
    EXPECT_TRUE(step->chips().value(3)->isChecked());
    step->skipButton()->click();
    EXPECT_FALSE(screen->cubit()->state().roomTitle);
    EXPECT_TRUE(step->titleField()->text().isEmpty());
    EXPECT_FALSE(step->chips().value(3)->isChecked());
}

// Opens the outline editor twice, first with no outline coming back and then with one, and checks
// how the page switches between the size fields and the outline card.
TEST(WizardScreen, ShapeEditorRoundTrip)
{
    WizardWindow w(true);
    ProjectWizardScreen* screen = w.open(QStringLiteral("wizard_onboarding"));
    ASSERT_NE(screen, nullptr);
    screen->nextButton()->click();
    WizardMeasuresStep* measures = screen->measuresStep();
    ASSERT_TRUE(measures->complexButton()->isVisibleTo(measures));

    // Nothing drawn: the page stays as it was; empty fields start the editor at 4 × 3 × 2.7.
    TestAwait::await(measures->openComplexForm());
    ASSERT_EQ(w.shapes->calls.size(), 1);
    EXPECT_DOUBLE_EQ(w.shapes->calls[0].length, 4.0);
    EXPECT_DOUBLE_EQ(w.shapes->calls[0].height, 2.7);
    EXPECT_FALSE(screen->cubit()->state().complex);

    type(measures->lengthField(), QStringLiteral("5"));
    ComplexEntity outline;
    outline.height = 2.8;
    outline.squareFloor = 17.5;
    outline.perimeterFloor = 17.0;
    // From here on the fake editor returns this outline; before, it had no answer and was given
    // none, so nothing came back.
    w.shapes->answer = outline;
    TestAwait::await(measures->openComplexForm());
    // The second call starts from the typed length of 5, while the first one had to use the
    // default of 4.
    EXPECT_DOUBLE_EQ(w.shapes->calls[1].length, 5.0);
    ASSERT_TRUE(screen->cubit()->state().complex);
    EXPECT_TRUE(measures->complexCard()->isVisibleTo(measures));
    EXPECT_FALSE(measures->sizesCard()->isVisibleTo(measures));
    // The outline takes over from the typed sizes: the length is emptied, and the height comes
    // from the outline, 2.8.
    EXPECT_TRUE(measures->lengthField()->text().isEmpty());
    EXPECT_EQ(measures->heightField()->text(), QStringLiteral("2,8"));
    EXPECT_EQ(measures->complexValue(1)->text(), QStringLiteral("17,5 м²"));
    EXPECT_DOUBLE_EQ(screen->cubit()->state().height, 2.8);
    screen->nextButton()->click(); // an outline passes the check whatever the fields hold
    EXPECT_EQ(screen->cubit()->state().step, 2);
    screen->backButton()->click();

    // Dropping the outline brings the size fields back.
    measures->resetComplexButton()->click();
    EXPECT_FALSE(screen->cubit()->state().complex);
    EXPECT_TRUE(measures->sizesCard()->isVisibleTo(measures));
}

TEST(WizardScreen, PickerTogglesAndRemoves)
{
    WizardWindow w;
    ProjectWizardScreen* screen = w.open(QStringLiteral("wizard_onboarding"));
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 3; ++i)
        screen->cubit()->next();
    WizardWorksPicker* picker = screen->worksStep()->openPicker(0);
    ASSERT_NE(picker, nullptr);
    // Two suggestions are needed, as rows 0 and 1 are both chosen below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->searchSettled() && picker->suggestions()->count() > 1; }, 5000));
    EXPECT_EQ(picker->statusLine()->text(), QStringLiteral("Пока ничего не выбрано"));
    EXPECT_EQ(picker->doneButton()->text(), QStringLiteral("Готово (0)"));
    picker->choose(0);
    picker->choose(1);
    EXPECT_EQ(picker->statusLine()->text(), QStringLiteral("Выбрано работ: 2"));
    EXPECT_EQ(picker->doneButton()->text(), QStringLiteral("Готово (2)"));
    // The search runs again after a pick, so the list is allowed to settle before row 0 is chosen
    // a second time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->searchSettled(); }, 5000));
    picker->choose(0); // already picked: removed
    EXPECT_EQ(picker->doneButton()->text(), QStringLiteral("Готово (1)"));
    EXPECT_TRUE(picker->searchField()->text().isEmpty());

    // A text that matches no work. The message about it comes as the first item of the list, so
    // code that reads row 0 cannot take it for granted that it is a work.
    type(picker->searchField(), QStringLiteral("zzzzzz"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->searchSettled(); }, 5000));
    EXPECT_EQ(picker->suggestions()->item(0)->text(), QStringLiteral("Ничего не найдено"));

    picker->doneButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.nav()->currentPage() == screen; }, 2000));
    // Two picks less the one taken back leave one, and the page under the picker shows the same
    // count as the picker's button did.
    EXPECT_EQ(screen->worksStep()->sectionStatuses().value(0), QStringLiteral("Выбрано работ: 1"));
    ASSERT_EQ(screen->worksStep()->removeButtons().size(), 1);
    // Removing on the page changes the cubit's state directly, so the section's status and the
    // total both drop to none.
    screen->worksStep()->removeButtons()[0]->click();
    EXPECT_EQ(screen->worksStep()->sectionStatuses().value(0), QStringLiteral("Нет выбранных работ"));
    EXPECT_EQ(screen->cubit()->state().totalPicksCount(), 0);
}

// On a start with no projects in the database and the welcome flag already stored, the start route
// ends in the onboarding wizard.
TEST(WizardScreen, FirstStartWithoutProjectsOpensTheOnboardingWizard)
{
    WizardWindow w;
    DatabaseProvider* db = w.provider.get();
    // The factory makes a new repository for each request over the window's database. It captures
    // the bare provider pointer, so the window must outlive the requests.
    w.container->locator().registerFactory<ProjectRepository>(
        [db](ServiceLocator&) { return std::make_shared<ProjectRepository>(*db); });
    // Stored before the start, because the start route reads it to decide where to go.
    TestAwait::await(w.prefs.storage()->set(PreferenceKeys::welcome, true));
    w.window->start(QStringLiteral("/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ProjectWizardScreen*>(w.nav()->currentPage()); }, 10000));
    auto* screen = qobject_cast<ProjectWizardScreen*>(w.nav()->currentPage());
    EXPECT_TRUE(screen->isOnboarding());
    // The wizard has taken the place of the start screen, so there is no page to go back to.
    EXPECT_EQ(w.nav()->depth(), 1);
}

// Changes the language under pages that are already built and searches each of them for leftover
// Cyrillic, walking the whole wizard up to the summary.
TEST(WizardScreen, SwitchingToEnglishLeavesNoRussianOnThePages)
{
    WizardWindow w(true);
    ProjectWizardScreen* screen = w.open(QStringLiteral("wizard_onboarding"));
    ASSERT_NE(screen, nullptr);
    WizardCubit* cubit = screen->cubit();
    // Every page is built in Russian, then the language changes under them.
    w.scope->language().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(screen->bar()->title(), QStringLiteral("Room type"));
    // Section titles come from the catalogue in Russian and stay so in the English interface, so
    // they are excused from the search.
    QStringList data;
    for (const SettingApplicabilityEntity& section : cubit->state().applicabilities)
        data << section.title.value_or(QString());
    // Compares the joined texts with an empty string and not a count with 0, so that a failure
    // prints the very texts left in Russian. The list of excused titles is captured by reference,
    // so titles added later count too.
    auto expectEnglish = [&](QWidget* top, const char* where) {
        EXPECT_EQ(cyrillicTexts(top, data).join(QStringLiteral(" | ")).toStdString(), "") << where;
    };

    expectEnglish(screen, "room type");
    ASSERT_EQ(screen->roomTypeStep()->chips().value(0)->text(), QStringLiteral("Kitchen"));
    screen->roomTypeStep()->chips()[0]->click();
    // The chip stores the title in the language shown at the time of the click.
    EXPECT_EQ(cubit->state().roomTitle, QStringLiteral("Kitchen"));
    screen->nextButton()->click();
    // The first click leaves the room page; this one is refused because no sizes are filled in,
    // which brings up the message.
    screen->nextButton()->click();
    EXPECT_TRUE(w.snacks().contains(QStringLiteral("Fill in the room's length, width and height.")));
    expectEnglish(screen, "measures");
    ComplexEntity outline;
    outline.height = 2.7;
    outline.squareFloor = 17.5;
    outline.squareWall = 45.9;
    outline.squareCeiling = 17.5;
    outline.perimeterFloor = 17.0;
    cubit->setComplex(outline);
    // Numbers follow the language as well: the point replaces the Russian comma in 17.5.
    EXPECT_EQ(screen->measuresStep()->complexValue(1)->text(), QStringLiteral("17.5 m²"));
    expectEnglish(screen, "outline");
    // The outline is dropped again, so the summary below is worked out from the three sizes.
    cubit->clearComplex();
    cubit->setMeasures(4.5, 3.2, 2.7);
    screen->nextButton()->click();
    ASSERT_EQ(cubit->state().step, 2);

    expectEnglish(screen, "no openings");
    WizardHoleDialog* dialog = screen->holesStep()->openHoleDialog(false);
    // The dialog is searched as a top of its own, since the search looks at one widget tree and at
    // what is visible in it.
    expectEnglish(dialog, "window dialog");
    dialog->reject();
    cubit->addWindow(1.2, 1.5, 0.2, true);
    EXPECT_EQ(screen->holesStep()->rowTexts(),
        QStringList {QStringLiteral("1.2 m × 1.5 m × 0.2 m (reveal)\nwith windowsill")});
    expectEnglish(screen, "openings");
    // Takes the window away again, leaving the wizard without openings for the rest of the walk.
    cubit->removeHoleAt(0);
    screen->nextButton()->click();
    ASSERT_EQ(cubit->state().step, 3);

    expectEnglish(screen, "works");
    WizardWorksPicker* picker = screen->worksStep()->openPicker(0);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->searchSettled() && picker->suggestions()->count() > 0; }, 5000));
    EXPECT_EQ(picker->statusLine()->text(), QStringLiteral("Nothing selected yet"));
    expectEnglish(picker, "picker");
    picker->choose(0);
    // The titles of picked works are catalogue data too, and they are shown from now on, so they
    // join the excused texts.
    for (const QList<WizardWorkPick>& picks : cubit->state().picksByApplicability)
        for (const WizardWorkPick& pick : picks)
            data << pick.work.title.value_or(QString());
    type(picker->searchField(), QStringLiteral("zzzzzz"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->searchSettled(); }, 5000));
    EXPECT_EQ(picker->suggestions()->item(0)->text(), QStringLiteral("Nothing found"));
    expectEnglish(picker, "picker with a pick");
    EXPECT_EQ(picker->doneButton()->text(), QStringLiteral("Done (1)"));
    picker->doneButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.nav()->currentPage() == screen; }, 2000));
    EXPECT_EQ(screen->worksStep()->sectionStatuses().value(0), QStringLiteral("Works selected: 1"));
    expectEnglish(screen, "works picked");
    screen->nextButton()->click();
    ASSERT_EQ(cubit->state().step, 4);

    expectEnglish(screen, "summary");
    // 4.5 × 3.2 = 14.4, again with a decimal point.
    EXPECT_EQ(screen->summaryStep()->floorLine()->text(), QStringLiteral("Floor area: 14.4 m²"));
    EXPECT_EQ(screen->bar()->title(), QStringLiteral("Your estimate"));
}
