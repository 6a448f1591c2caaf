// The income and expense lists and their edit forms, driven as a user would.

#include "finance_window.h"

#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"
#include "ui/router/router.h"
#include "ui/screens/projects/finance/finance_form.h"
#include "ui/screens/projects/finance/finance_widgets.h"
#include "ui/screens/projects/finance/project_expense_edit_screen.h"
#include "ui/screens/projects/finance/project_expense_list_screen.h"
#include "ui/screens/projects/finance/project_finance_documents_screen.h"
#include "ui/screens/projects/finance/project_income_edit_screen.h"
#include "ui/screens/projects/finance/project_income_list_screen.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace {

// Chooses the entry of a drop-down as the user does.
void choose(QComboBox* box, int index)
{
    // setCurrentIndex alone does not emit activated, which Qt reserves for a choice made by the
    // user, so the signal is sent by hand. The index is set first so that a slot reading the box
    // already sees the new entry.
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// The values of a row's menu entries.
QStringList menuEntries(QWidget* row)
{
    // An entry is known by the string in its action's data, not by its text, so these checks do
    // not depend on the language. The order is that of the menu, and the callers compare it too.
    // The row must own a tool button named "rowMenu" with a menu set.
    QStringList values;
    for (QAction* action : row->findChild<QToolButton*>(QStringLiteral("rowMenu"))->menu()->actions())
        values << action->data().toString();
    return values;
}

// Fires the menu entry whose data equals the value, without opening the menu. A value that matches
// no entry does nothing and reports nothing, so the caller has to check the effect afterwards.
void trigger(QWidget* row, const QString& value)
{
    for (QAction* action : row->findChild<QToolButton*>(QStringLiteral("rowMenu"))->menu()->actions())
        if (action->data().toString() == value)
            action->trigger();
}

// Waits first for a page of the given type on top, then for that page to finish loading, since its
// fields are filled only once it has loaded. A function that returns a value cannot use ASSERT, so
// failures are recorded with EXPECT and the result may be null; callers assert on it before using
// it.
template <typename Screen>
Screen* waitForForm(FinanceWindow& w)
{
    auto* page = w.waitForTop<Screen>();
    EXPECT_TRUE(page);
    if (page) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
    }
    return page;
}

// Reads the database through a repository of its own rather than the state of the finance holder,
// so the tests check what was really stored and not what the screens believe.
QList<IncomeEntity> storedIncomes(FinanceWindow& w)
{
    return TestAwait::await(IncomeRepository(*w.provider).getListByProjectUUID(QStringLiteral("project-uuid")));
}

// The counterpart of storedIncomes for expenses, reading the database directly in the same way.
QList<ExpenseEntity> storedExpenses(FinanceWindow& w)
{
    return TestAwait::await(ExpenseRepository(*w.provider).getListByProjectUUID(QStringLiteral("project-uuid")));
}

// Opens the income list of a fresh project and waits for its rows.
ProjectIncomeListScreen* openIncomes(FinanceWindow& w, qint64 projectId)
{
    // Opening the list also makes the finance holder load the project. Forms pushed on top need
    // that to save: with no project held, the holder refuses the change.
    auto* list = w.open(new ProjectIncomeListScreen(projectId));
    EXPECT_TRUE(w.waitLoaded());
    return list;
}

TEST(FinanceForm, SumMessages)
{
    // Each text is paired with the message it must give, where nullopt means the sum is accepted.
    // Blank text, spaces included, asks for a sum; a zero in either spelling is refused as not
    // above zero; "1234,5" passes with a decimal comma; "1,2,3" has two commas and is no number.
    const std::vector<std::pair<QString, std::optional<QString>>> cases {
        {QString(), QStringLiteral("Укажите сумму")},
        {QStringLiteral("   "), QStringLiteral("Укажите сумму")},
        {QStringLiteral("0"), QStringLiteral("Сумма должна быть больше нуля")},
        {QStringLiteral("0,00"), QStringLiteral("Сумма должна быть больше нуля")},
        {QStringLiteral("1234,5"), std::nullopt},
        {QStringLiteral("1,2,3"), QStringLiteral("Введите сумму числом")},
    };
    const std::shared_ptr<AppLocalizations> russian = loadAppLocalizations(QStringLiteral("ru"));
    for (const auto& [text, message] : cases)
        EXPECT_EQ(FinanceForm::sumError(text, *russian), message) << text.toStdString();
    // The comma is read as the decimal sign, so "1234,5" becomes 1234.5. An optional amount
    // differs from a required one in that empty text is no error, while text that is not a number
    // still is.
    EXPECT_EQ(FinanceForm::amount(QStringLiteral("1234,5")), 1234.5);
    EXPECT_EQ(FinanceForm::optionalAmountError(QString(), *russian), std::nullopt);
    EXPECT_EQ(
        FinanceForm::optionalAmountError(QStringLiteral("1.2.3"), *russian), QStringLiteral("Введите сумму числом"));
}

TEST(FinanceForm, PickerRangeAndItsOpeningDay)
{
    // The range runs from 1 January five years back to 1 January five years ahead. For 9 March
    // 2024 that is 2019-01-01 to 2029-01-01, so of the last year just its first day can be picked.
    const QDate today(2024, 3, 9);
    EXPECT_EQ(FinanceForm::firstDay(today), QDate(2019, 1, 1));
    EXPECT_EQ(FinanceForm::lastDay(today), QDate(2029, 1, 1));
    const QDate first(2019, 1, 1);
    const QDate last(2029, 1, 1);
    // The opening day is the initial day clamped into the range: 2018-12-31 is one day too early
    // and moves to 2019-01-01, 2035-05-05 moves back to 2029-01-01, and both a day inside and the
    // last day itself stay as they are. An invalid date opens on the first day.
    const std::vector<std::pair<QDate, QDate>> cases {
        {QDate(2010, 6, 1), first},
        {QDate(2018, 12, 31), first},
        {QDate(2024, 3, 9), QDate(2024, 3, 9)},
        {QDate(2029, 1, 1), last},
        {QDate(2035, 5, 5), last},
        {QDate(), first},
    };
    for (const auto& [initial, opening] : cases)
        EXPECT_EQ(DatePicker::openingDay(initial, first, last), opening) << initial.toString().toStdString();
}

// A stored sum is shown so that saving it untouched stores the same sum, whatever
// the language (with grouping, 1,234.5 in English could not be read back).
TEST(IncomeEdit, StoredSumsRoundTripInEveryLanguage)
{
    struct Case {
        const char* language;
        double sum;
        QString shown;
    };
    // The sums are shown with the decimal sign of the language but without grouping: 1234567.89 is
    // "1234567,89" in Russian and German and "1234567.89" in English.
    const QList<Case> cases {
        {"ru", 1234.5, QStringLiteral("1234,5")},
        {"ru", 1234567.89, QStringLiteral("1234567,89")},
        {"en", 1234.5, QStringLiteral("1234.5")},
        {"en", 1234567.89, QStringLiteral("1234567.89")},
        {"de", 1234.5, QStringLiteral("1234,5")},
        {"de", 1234567.89, QStringLiteral("1234567,89")},
    };
    for (const Case& c : cases) {
        // A new window for each case brings a fresh database, so the first stored income below is
        // the one this case added. Its constructor switches to Russian, hence the language of the
        // case is set after it.
        FinanceWindow w;
        w.scope->setLocale(QString::fromLatin1(c.language));
        if (QLatin1String(c.language) == QLatin1String("de")) {
            // No interface texts in German: its number locale alone, as a German
            // system's would give it.
            setLanguageShortening(QStringLiteral("de"));
            NumberHelper::updateFormat();
        }
        const qint64 projectId = w.addProject(0, 0);
        w.addIncome(FinanceGroup::works, c.sum, 0, IncomeStatus::expected);
        // addIncome returns nothing, so the id given by the database is read back from the stored
        // row.
        const qint64 incomeId = *storedIncomes(w).first().id;
        openIncomes(w, projectId);
        w.navigator()->pushNamed(QString::fromLatin1(Routes::financesIncomeEdit),
            QVariantMap {{QStringLiteral("projectId"), projectId}, {QStringLiteral("incomeId"), incomeId}});
        auto* form = waitForForm<ProjectIncomeEditScreen>(w);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->sumField()->text(), c.shown) << c.language;
        // Nothing is typed before saving. The form leaving the top shows that the save went
        // through, and the stored sum is then compared exactly, so a rounding or misread separator
        // on the way would fail the case.
        click(form->saveButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator()->currentPage() != form; }, 5000)) << c.language;
        EXPECT_EQ(storedIncomes(w).first().sum, c.sum) << c.language;
        w.scope->setLocale(QStringLiteral("ru"));
    }
}

TEST(IncomeEdit, SourceMovesTheGroupUntilItIsFixed)
{
    FinanceWindow w;
    const qint64 projectId = w.addProject(0, 0);
    w.addIncome(FinanceGroup::other, 500, 0, IncomeStatus::expected);
    const qint64 storedId = *storedIncomes(w).first().id;
    openIncomes(w, projectId);
    // These are positions in the source box, which choose() takes as they are. Reordering the
    // entries of the box means changing these numbers too.
    const int materialsSale = 5;
    const int other = 6;
    const int prepayment = 1;

    struct Case {
        const char* name;
        QVariantMap arguments;
        bool tapChip; // tap "Прочее" before choosing sources
        FinanceGroup afterMaterialsSale;
    };
    // The bare arguments open a new income with a free group. The other two maps add one key each:
    // initialGroup 0, which is works, or the id of the stored income, whose group is other.
    const QVariantMap fresh {{QStringLiteral("projectId"), projectId}};
    QVariantMap given = fresh;
    given.insert(QStringLiteral("initialGroup"), 0);
    QVariantMap stored = fresh;
    stored.insert(QStringLiteral("incomeId"), storedId);
    // Choosing the materials sale moves the group to materials in the first case alone. A tapped
    // chip, a group given by the caller and the group of a stored income each hold against it, so
    // those cases keep other, works and other.
    const QList<Case> cases {
        {"new", fresh, false, FinanceGroup::materials},
        {"chip", fresh, true, FinanceGroup::other},
        {"given group", given, false, FinanceGroup::works},
        {"stored", stored, false, FinanceGroup::other},
    };
    for (const Case& c : cases) {
        w.navigator()->pushNamed(QString::fromLatin1(Routes::financesIncomeEdit), c.arguments);
        auto* form = waitForForm<ProjectIncomeEditScreen>(w);
        ASSERT_TRUE(form);
        if (c.tapChip)
            click(form->groupChips()[2]);
        choose(form->sourceBox(), materialsSale);
        // The group is checked twice, in the edited income and on the chips, as the two could
        // drift apart. The chips stand in the order of the enum, so the group's number is also its
        // chip's index.
        EXPECT_EQ(form->income()->groupType, c.afterMaterialsSale) << c.name;
        EXPECT_TRUE(form->groupChips()[static_cast<int>(c.afterMaterialsSale)]->isChecked()) << c.name;
        // Leaves without saving, so the next case starts again from the list with the stored
        // income unchanged.
        w.navigator()->pop();
    }

    // Unfixed, each source picks its group.
    w.navigator()->pushNamed(QString::fromLatin1(Routes::financesIncomeEdit), fresh);
    auto* form = waitForForm<ProjectIncomeEditScreen>(w);
    ASSERT_TRUE(form);
    // Two choices in a row show that picking a source does not fix the group by itself: it goes to
    // other and then on to works.
    choose(form->sourceBox(), other);
    EXPECT_EQ(form->income()->groupType, FinanceGroup::other);
    choose(form->sourceBox(), prepayment);
    EXPECT_EQ(form->income()->groupType, FinanceGroup::works);
}

TEST(IncomeEdit, ANewIncomeStartsBlankAndChecksItsSums)
{
    FinanceWindow w;
    const qint64 projectId = w.addProject(0, 0);
    openIncomes(w, projectId);
    // The incomeId key is present but holds an empty QVariant. That must count as no id and open a
    // blank new income.
    w.navigator()->pushNamed(QString::fromLatin1(Routes::financesIncomeEdit),
        QVariantMap {{QStringLiteral("projectId"), projectId}, {QStringLiteral("incomeId"), QVariant()}});
    auto* form = waitForForm<ProjectIncomeEditScreen>(w);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->linkBadge()->isVisible());
    EXPECT_EQ(form->sourceBox()->currentText(), QStringLiteral("Оплата по смете"));
    EXPECT_EQ(form->statusBox()->currentText(), QStringLiteral("Ожидается"));
    EXPECT_EQ(form->methodBox()->currentText(), QStringLiteral("Не важно"));
    EXPECT_EQ(form->sumField()->text(), QString());
    EXPECT_EQ(form->paidField()->text(), QString());
    // The day comes from the clock pinned by the window, which is why a fixed date can be expected
    // here.
    EXPECT_EQ(form->dateField()->text(), QStringLiteral("09.03.2024"));

    click(form->saveButton());
    EXPECT_EQ(form->sumError()->text(), QStringLiteral("Укажите сумму"));
    // Both fields are wrong at once, and each must show its own message after a single click, so
    // the check of the sum may not stop before the paid amount. The form stays on top and nothing
    // is written.
    form->sumField()->setText(QStringLiteral("1,2,3"));
    form->paidField()->setText(QStringLiteral("5..5"));
    click(form->saveButton());
    EXPECT_EQ(form->sumError()->text(), QStringLiteral("Введите сумму числом"));
    EXPECT_EQ(form->paidError()->text(), QStringLiteral("Введите сумму числом"));
    EXPECT_EQ(w.navigator()->currentPage(), form);
    EXPECT_TRUE(storedIncomes(w).isEmpty());

    // An empty paid amount is stored as 0, and a comment of spaces alone is stored as empty text.
    form->sumField()->setText(QStringLiteral("1234,5"));
    form->paidField()->clear();
    form->commentField()->setPlainText(QStringLiteral("   "));
    click(form->saveButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator()->currentPage() != form; }, 5000));
    const QList<IncomeEntity> stored = storedIncomes(w);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].sum, 1234.5);
    EXPECT_EQ(stored[0].paidSum, 0);
    EXPECT_EQ(stored[0].comment, QString());
}

TEST(IncomeEdit, AFailedReadLeavesTheForm)
{
    FinanceWindow w;
    const qint64 projectId = w.addProject(0, 0);
    openIncomes(w, projectId);
    // The table is dropped after the list has loaded, so the read that fails is the form's own.
    // The id 7 does not matter, as there is no table left to look in.
    TestDatabase::exec(*w.provider, QStringLiteral("DROP TABLE Income"));
    w.navigator()->pushNamed(QString::fromLatin1(Routes::financesIncomeEdit),
        QVariantMap {{QStringLiteral("projectId"), projectId}, {QStringLiteral("incomeId"), 7}});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<ProjectIncomeListScreen*>(w.navigator()->currentPage()) != nullptr; }, 5000));
    EXPECT_TRUE(w.waitForSnack().startsWith(QStringLiteral("Не удалось открыть доход")));
}

TEST(IncomeEdit, TheDatePickerOpensOnTheNearestDayItOffers)
{
    FinanceWindow w;
    const qint64 projectId = w.addProject(0, 0);
    w.addIncome(FinanceGroup::works, 100, 0, IncomeStatus::expected);
    // The date is written with SQL because addIncome counts days from the pinned clock, and this
    // test needs one well before the picker's range. The statement has no condition, which is fine
    // with a single income stored.
    TestDatabase::exec(*w.provider, QStringLiteral("UPDATE Income SET date = '2010-06-01T10:00:00.000'"));
    const qint64 incomeId = *storedIncomes(w).first().id;
    openIncomes(w, projectId);
    w.navigator()->pushNamed(QString::fromLatin1(Routes::financesIncomeEdit),
        QVariantMap {{QStringLiteral("projectId"), projectId}, {QStringLiteral("incomeId"), incomeId}});
    auto* form = waitForForm<ProjectIncomeEditScreen>(w);
    ASSERT_TRUE(form);
    // The field shows the stored day as it is, outside the range or not; the clamping concerns the
    // calendar alone, which opens on 2019-01-01.
    EXPECT_EQ(form->dateField()->text(), QStringLiteral("01.06.2010"));
    form->openDatePicker();
    QCalendarWidget* calendar = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (calendar = form->findChild<QCalendarWidget*>(QStringLiteral("datePicker"))) != nullptr; }, 5000));
    EXPECT_EQ(calendar->minimumDate(), QDate(2019, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2029, 1, 1));
    EXPECT_EQ(calendar->selectedDate(), QDate(2019, 1, 1));
    calendar->setSelectedDate(QDate(2024, 2, 1));
    form->findChild<QDialog*>(QStringLiteral("datePickerDialog"))->accept();
    EXPECT_EQ(form->dateField()->text(), QStringLiteral("01.02.2024"));
    // Picking a day replaces the whole value: the time of 10:00 that was stored is gone and the
    // income now stands at local midnight.
    EXPECT_EQ(form->income()->date->toQDateTime(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
}

// As a new user would: raise an income for an invoice from "Выставить", save it,
// then mark it paid from the income list.
TEST(IncomeList, RaiseAnIncomeForAnInvoiceAndMarkItPaid)
{
    FinanceWindow w;
    const qint64 projectId = w.addProject(0, 0);
    w.addInvoice(3, 4200, QStringLiteral("inv-3"), w.clock.now());
    auto* documents = w.open(new ProjectFinanceDocumentsScreen(projectId));
    ASSERT_TRUE(w.waitLoaded());
    // The second tab holds the invoices. It is chosen before the row is looked up, and the row's
    // button then opens the form with the link and the invoice's sum of 4200 filled in.
    documents->tabBar()->setCurrentIndex(1);
    click(documents->findChild<QWidget*>(QStringLiteral("invoiceRow"))
              ->findChild<QPushButton*>(QStringLiteral("issueButton")));
    auto* form = waitForForm<ProjectIncomeEditScreen>(w);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->linkBadge()->isVisibleTo(form));
    EXPECT_EQ(form->sumField()->text(), QStringLiteral("4200"));
    click(form->saveButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator()->currentPage() == documents; }, 5000));
    // Back on the documents page, the holder may still be working on the change. The wait lets it
    // finish and the page redraw before the invoice's chip is read.
    ASSERT_TRUE(w.waitLoaded());
    EXPECT_EQ(documents->findChild<QWidget*>(QStringLiteral("invoiceRow"))
                  ->findChild<QLabel*>(QStringLiteral("statusChip"))
                  ->text(),
        QStringLiteral("Выставлен"));

    auto* list = w.open(new ProjectIncomeListScreen(projectId));
    QWidget* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (row = list->findChild<QWidget*>(QStringLiteral("incomeRow"))) != nullptr; }, 5000));
    // The income raised from an invoice no longer offers "invoiced". Once it is paid, "paid" goes
    // as well and just editing and deleting remain.
    EXPECT_EQ(menuEntries(row), (QStringList {"paid", "edit", "delete"}));
    trigger(row, QStringLiteral("paid"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedIncomes(w).first().status == IncomeStatus::paid; }, 5000));
    ASSERT_TRUE(w.waitLoaded());
    // The row is looked up again after the reload, because the earlier pointer may belong to a
    // widget the list has since replaced.
    row = list->findChild<QWidget*>(QStringLiteral("incomeRow"));
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("statusChip"))->text(), QStringLiteral("Оплачено"));
    EXPECT_EQ(menuEntries(row), (QStringList {"edit", "delete"}));
    // Marking as paid also raises the paid sum to the full 4200, not the status alone.
    EXPECT_EQ(storedIncomes(w).first().paidSum, 4200);
}

TEST(IncomeList, FiltersMenusAndDelete)
{
    FinanceWindow w;
    const qint64 projectId = w.addProject(0, 0);
    // The last argument of addIncome is the offset in days, so these incomes lie three days back,
    // one day back and today. The list shows the newest first: rows()[0] is the paid one of 3000
    // and rows()[2] the expected one of 1000.
    w.addIncome(FinanceGroup::works, 1000, 0, IncomeStatus::expected, std::nullopt, std::nullopt, -3);
    w.addIncome(FinanceGroup::materials, 2000, 500, IncomeStatus::partial, std::nullopt, std::nullopt, -1);
    w.addIncome(FinanceGroup::materials, 3000, 3000, IncomeStatus::paid);
    auto* list = openIncomes(w, projectId);
    // Searches the list anew on each call, since the filters and the deletion below change which
    // rows exist.
    const auto rows = [&] { return list->findChildren<QWidget*>(QStringLiteral("incomeRow")); };
    ASSERT_EQ(rows().size(), 3);
    EXPECT_EQ(menuEntries(rows()[2]), (QStringList {"invoiced", "paid", "edit", "delete"}));
    EXPECT_EQ(menuEntries(rows()[1]), (QStringList {"paid", "edit", "delete"}));
    EXPECT_TRUE(rows()[1]->findChild<QLabel*>(QStringLiteral("paidLine")));
    EXPECT_FALSE(rows()[0]->findChild<QLabel*>(QStringLiteral("paidLine"))); // paid in full

    // The expected filter takes the partly paid income along with the unpaid one. Both are also
    // dated before today, so overdue gives two as well, and adding the materials group leaves the
    // one of 2000.
    list->tapFilter(IncomeFilter::expected);
    EXPECT_EQ(rows().size(), 2);
    list->tapFilter(IncomeFilter::overdue); // the clock's today is the newest income's day
    EXPECT_EQ(rows().size(), 2);
    list->tapGroup(FinanceGroup::materials);
    EXPECT_EQ(rows().size(), 1);
    list->tapGroup(FinanceGroup::materials); // the chosen chip clears the choice
    EXPECT_FALSE(list->group());
    // The only paid income belongs to materials, so paid together with works matches nothing. The
    // group chips must stay visible beside the empty text, or the user could not undo the choice.
    list->tapFilter(IncomeFilter::paid);
    list->tapGroup(FinanceGroup::works);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(list->findChild<QLabel*>(QStringLiteral("emptyText"))->isVisible());
    EXPECT_TRUE(list->findChild<QWidget*>(QStringLiteral("groupFilterBar"))->isVisible());
    list->tapGroup(std::nullopt);
    list->tapFilter(IncomeFilter::all);

    // Dismissing the question keeps the income; confirming deletes it.
    MessageBox::takeAsked();
    // The answer is set before the entry is triggered, because the question is asked and answered
    // while trigger() runs. The titles taken right after show that it was asked.
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    trigger(rows()[0], QStringLiteral("delete"));
    EXPECT_EQ(MessageBox::takeAskedTitles(), QStringList {QStringLiteral("Удалить доход?")});
    EXPECT_EQ(storedIncomes(w).size(), 3);
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    trigger(rows()[0], QStringLiteral("delete"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedIncomes(w).size() == 2; }, 5000));
    ASSERT_TRUE(w.waitLoaded());
    EXPECT_EQ(rows().size(), 2);
}

TEST(ExpenseEdit, CategoryMovesTheGroupUntilItIsLocked)
{
    FinanceWindow w;
    const qint64 projectId = w.addProject(0, 0);
    w.addExpense(FinanceGroup::other, 50, true);
    const qint64 storedId = *storedExpenses(w).first().id;
    w.open(new ProjectExpenseListScreen(projectId));
    ASSERT_TRUE(w.waitLoaded());
    // Positions in the category box, to be kept in step with the order of its entries.
    const int transport = 5;
    const int purchases = 6;
    const auto open = [&](const QVariantMap& extra) {
        QVariantMap arguments {{QStringLiteral("projectId"), projectId}};
        arguments.insert(extra);
        w.navigator()->pushNamed(QString::fromLatin1(Routes::financesExpenseEdit), arguments);
        return waitForForm<ProjectExpenseEditScreen>(w);
    };

    auto* form = open({});
    ASSERT_TRUE(form);
    EXPECT_EQ(form->categoryBox()->currentText(), QStringLiteral("Материалы"));
    EXPECT_TRUE(form->paidSwitch()->isChecked());
    EXPECT_EQ(form->paidSwitch()->text(), QStringLiteral("Оплачено"));
    EXPECT_TRUE(form->templateTiles()[0]->property("chosen").toBool());
    // With the group still free, transport moves it to works and purchases to materials.
    choose(form->categoryBox(), transport);
    EXPECT_EQ(form->expense()->groupType, FinanceGroup::works);
    choose(form->categoryBox(), purchases);
    EXPECT_EQ(form->expense()->groupType, FinanceGroup::materials);
    form->applyTemplate(3); // "Без документов"
    EXPECT_EQ(form->expense()->category, ExpenseCategory::other);
    EXPECT_EQ(form->expense()->groupType, FinanceGroup::other);
    EXPECT_FALSE(form->paidSwitch()->isChecked());
    EXPECT_EQ(form->paidSwitch()->text(), QStringLiteral("К оплате"));
    // From here neither a category nor a template may move the group: transport would lead to
    // works, yet materials stays.
    click(form->groupChips()[1]); // locks "Материалы"
    choose(form->categoryBox(), transport);
    form->applyTemplate(1);
    EXPECT_EQ(form->expense()->groupType, FinanceGroup::materials);
    w.navigator()->pop();

    // Purchases alone would lead to materials, so works here proves that the given group wins over
    // the given category. A group given this way is locked from the start.
    form = open({{QStringLiteral("initialGroup"), QVariant::fromValue(FinanceGroup::works)},
        {QStringLiteral("initialCategory"), QVariant::fromValue(ExpenseCategory::purchases)}});
    ASSERT_TRUE(form);
    EXPECT_EQ(form->categoryBox()->currentText(), QStringLiteral("Закупки"));
    EXPECT_EQ(form->expense()->groupType, FinanceGroup::works);
    EXPECT_TRUE(form->groupLocked());
    w.navigator()->pop();

    form = open({{QStringLiteral("expenseId"), storedId}});
    ASSERT_TRUE(form);
    // Templates are offered for new expenses and hidden for a stored one. The stored group also
    // holds: transport leaves it at other.
    EXPECT_FALSE(form->templateTiles()[0]->isVisibleTo(form));
    choose(form->categoryBox(), transport);
    EXPECT_EQ(form->expense()->groupType, FinanceGroup::other);
}

TEST(ExpenseEdit, AFailedSaveKeepsTheFormAndASavedOneIsTrimmed)
{
    FinanceWindow w;
    const qint64 projectId = w.addProject(0, 0);
    // No project is held yet: the holder refuses the change.
    auto* form = w.open(new ProjectExpenseEditScreen({}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isLoaded(); }, 5000));
    form->sumField()->setText(QStringLiteral("12,5"));
    form->supplierField()->setText(QStringLiteral("  Петров  "));
    form->commentField()->setPlainText(QStringLiteral("  плитка  "));
    click(form->saveButton());
    EXPECT_EQ(w.waitForSnack(), FinanceBloc::kNoProjectHeld);
    EXPECT_EQ(w.navigator()->currentPage(), form);
    // A refused save must cost the user nothing: the texts stay as typed, spaces included, since
    // trimming applies to what is stored and not to the fields. isSaving() has to be false again
    // for the next click to work.
    EXPECT_EQ(form->sumField()->text(), QStringLiteral("12,5"));
    EXPECT_EQ(form->supplierField()->text(), QStringLiteral("  Петров  "));
    EXPECT_FALSE(form->isSaving());
    EXPECT_TRUE(storedExpenses(w).isEmpty());

    // With the project loaded the same save is stored, trimmed, and the form closes.
    w.bloc()->add(FinanceInitEvent {projectId});
    ASSERT_TRUE(w.waitLoaded());
    click(form->saveButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedExpenses(w).size() == 1; }, 5000));
    const ExpenseEntity stored = storedExpenses(w).first();
    EXPECT_EQ(stored.sum, 12.5);
    EXPECT_EQ(stored.contractor, QStringLiteral("Петров"));
    EXPECT_EQ(stored.comment, QStringLiteral("плитка"));
}

TEST(ExpenseList, SectionsFiltersAndTheMenu)
{
    FinanceWindow w;
    const qint64 projectId = w.addProject(0, 0);
    w.addExpense(FinanceGroup::materials, 100, false);
    w.addExpense(FinanceGroup::materials, 40, true);
    w.addExpense(FinanceGroup::other, 7, true);
    auto* list = w.open(new ProjectExpenseListScreen(projectId));
    ASSERT_TRUE(w.waitLoaded());
    const auto titles = [&] {
        QStringList found;
        for (QLabel* label : list->findChildren<QLabel*>(QStringLiteral("groupTitle")))
            found << label->text();
        return found;
    };
    // Works has no expenses and so gets no section. The two materials expenses share one category
    // title and the other section has its own, which makes two titles for three rows.
    EXPECT_EQ(titles(), (QStringList {"Материалы", "Прочее"}));
    EXPECT_EQ(list->findChildren<QLabel*>(QStringLiteral("categoryTitle")).size(), 2);
    // Without a supplier the category names the row.
    EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("expenseTitle"))->text(), QStringLiteral("Материалы"));

    list->tapFilter(ExpenseFilter::unpaid);
    EXPECT_EQ(titles(), (QStringList {"Материалы"}));
    // The section's sum follows the filter: it counts the unpaid 100 and leaves out the paid 40.
    EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("groupSum"))->text(), FinanceUi::money(100));
    QWidget* row = list->findChild<QWidget*>(QStringLiteral("expenseRow"));
    EXPECT_EQ(menuEntries(row), (QStringList {"toggle_paid", "edit", "delete"}));
    // Paying the one unpaid expense takes it out of the unpaid filter, so the list runs empty
    // although all three expenses are still stored.
    trigger(row, QStringLiteral("toggle_paid"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return list->findChildren<QWidget*>(QStringLiteral("expenseRow")).isEmpty(); }, 5000));
    EXPECT_TRUE(list->findChild<QLabel*>(QStringLiteral("emptyText"))->isVisible());

    // Back to all expenses, as under the unpaid filter there would be no row whose menu could be
    // used.
    list->tapFilter(ExpenseFilter::all);
    MessageBox::takeAsked();
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    trigger(list->findChild<QWidget*>(QStringLiteral("expenseRow")), QStringLiteral("delete"));
    EXPECT_EQ(MessageBox::takeAskedTitles(), QStringList {QStringLiteral("Удалить расход?")});
    EXPECT_EQ(storedExpenses(w).size(), 3);
}

} // namespace
