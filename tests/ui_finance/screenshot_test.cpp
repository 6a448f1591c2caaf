// Renders the finance screens to PNG files for a look by eye, in the light and the
// dark theme and in Russian and English. Runs only when TARVIK_SHOT_DIR names a
// folder; otherwise it is skipped.

#include "finance_window.h"
#include "test_shots.h"

#include "domain/entities/night_theme_entity.h"
#include "ui/router/router.h"
#include "ui/screens/projects/finance/income_edit_route.h"
#include "ui/screens/projects/finance/project_expense_edit_screen.h"
#include "ui/screens/projects/finance/project_expense_list_screen.h"
#include "ui/screens/projects/finance/project_finance_documents_screen.h"
#include "ui/screens/projects/finance/project_finances_screen.h"
#include "ui/screens/projects/finance/project_income_edit_screen.h"
#include "ui/screens/projects/finance/project_income_list_screen.h"
#include "ui/themes/theme.h"
#include "ui/widgets/bottom_sheet.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>

namespace {

// A project with acts, invoices, incomes and expenses of every group.
qint64 richProject(FinanceWindow& w)
{
    // The returned id is what the screens are opened with. The seeding calls that follow name no
    // project themselves.
    const qint64 id = w.addProject(185000, 64000);
    const DateTimeValue now = w.clock.now();
    // A day is 86,400,000,000 microseconds, so this is five days before the fixture's clock.
    // Dating rows from that clock gives the lists two distinct dates whatever the day of the run.
    const DateTimeValue older {now.microsSinceEpoch - 5 * 86400000000LL, false};
    w.addAct(1, 60000, 0, QStringLiteral("act-1"), older);
    w.addAct(2, 45000, 0, QStringLiteral("act-2"), now);
    w.addAct(1, 38000, 1, QStringLiteral("exec-1"), older);
    w.addInvoice(1, 42000, QStringLiteral("inv-1"), older);
    w.addInvoice(2, 10000, QStringLiteral("inv-2"), now);
    // The document names repeat the uuids seeded above. The act act-1 of 60000 gets an income of
    // the same sum, inv-1 of 42000 is matched in full, and inv-2 of 10000 gets 5000 and is
    // partial. No income names act-2, so the pages also have a document without one.
    w.addIncome(FinanceGroup::works, 60000, 60000, IncomeStatus::paid, std::nullopt, QStringLiteral("act-1"));
    w.addIncome(FinanceGroup::works, 30000, 30000, IncomeStatus::paid);
    w.addIncome(FinanceGroup::materials, 42000, 42000, IncomeStatus::paid, QStringLiteral("inv-1"));
    w.addIncome(FinanceGroup::materials, 10000, 5000, IncomeStatus::partial, QStringLiteral("inv-2"));
    w.addIncome(FinanceGroup::other, 3000, 3000, IncomeStatus::paid);
    w.addExpense(FinanceGroup::works, 38000, true);
    w.addExpense(FinanceGroup::materials, 36500, true);
    w.addExpense(FinanceGroup::materials, 4200, false);
    w.addExpense(FinanceGroup::other, 1200, true);
    return id;
}

} // namespace

// Walks the finance overview and the documents page with a full project, then turns the same
// project into a loss, and ends with an empty project.
TEST(FinanceScreenshots, RenderPages)
{
    TARVIK_SHOTS_OR_SKIP();
    // The body is a lambda run for each look. A failed ASSERT returns from the lambda it stands
    // in, so it cuts short that look or that shot and not the whole test.
    TestShots::forEachLook([](const TestShots::Look& look) {
        // A new window for each look means that the theme, the locale and the rows are set up
        // again, and the rewriting of rows further down does not have to be undone.
        FinanceWindow w;
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.scope->setLocale(look.languageCode());
        // Waits for the data first, then runs the event loop several times, because handling one
        // round of events can post further layout and paint work. A picture taken earlier could
        // show a half-built page.
        auto shoot = [&](const QString& name) {
            ASSERT_TRUE(w.waitLoaded());
            for (int pass = 0; pass < 6; ++pass)
                QApplication::processEvents();
            EXPECT_TRUE(TestShots::save(w.window.get(), name + look.suffix()));
        };
        const qint64 rich = richProject(w);
        auto* overview = w.open(new ProjectFinancesScreen(rich));
        shoot(QStringLiteral("finances"));
        // A page without a scroll area just goes without the bottom shot; the test does not fail.
        // The scroll bar's maximum is known here because the shot above has already let the layout
        // settle.
        if (auto* scroll = overview->findChild<QAbstractScrollArea*>()) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            shoot(QStringLiteral("finances_bottom"));
        }
        overview->openAddSheet();
        shoot(QStringLiteral("finances_sheet"));
        // The sheet is closed before the next page opens, so it can't cover the later shots.
        overview->addSheet()->dismiss();
        auto* documents = w.open(new ProjectFinanceDocumentsScreen(rich));
        for (int tab = 0; tab < 3; ++tab) {
            documents->tabBar()->setCurrentIndex(tab);
            shoot(QStringLiteral("documents_tab%1").arg(tab));
        }
        // Two pops for the two pages opened above: the documents page, then the overview beneath
        // it.
        w.navigator()->pop();
        w.navigator()->pop();

        // A loss (the documents and incomes moved away, one partial income left), then
        // a project with nothing yet.
        TestDatabase::exec(*w.provider, QStringLiteral("UPDATE Income SET projectUUID = 'moved'"));
        // These updates have no WHERE, so they take every row of their table away from the
        // project. Expenses stay: 38000 + 36500 + 4200 + 1200 = 79900.
        TestDatabase::exec(*w.provider, QStringLiteral("UPDATE Report SET projectUUID = 'moved'"));
        TestDatabase::exec(*w.provider, QStringLiteral("UPDATE Account SET projectUUID = 'moved'"));
        // Has to come after the updates, which would otherwise move this income too. With 8000
        // received of 20000 against 79900 of expenses, the project shows a loss.
        w.addIncome(FinanceGroup::works, 20000, 8000, IncomeStatus::partial);
        w.open(new ProjectFinancesScreen(rich));
        shoot(QStringLiteral("finances_loss"));
        w.navigator()->pop();
        // Its own uuid keeps the expenses left on the first project out of this one.
        const qint64 empty = w.addProject(0, 0, QStringLiteral("empty-uuid"));
        w.open(new ProjectFinancesScreen(empty));
        shoot(QStringLiteral("finances_empty"));
        auto* emptyDocuments = w.open(new ProjectFinanceDocumentsScreen(empty));
        emptyDocuments->tabBar()->setCurrentIndex(2);
        shoot(QStringLiteral("documents_empty"));
    });
}

// Covers the income and expense lists with their filters, and the edit forms opened as new, from
// an invoice and from a stored row.
TEST(FinanceScreenshots, RenderIncomeAndExpensePages)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([](const TestShots::Look& look) {
        FinanceWindow w;
        w.theme->saveSettings(NightThemeEntity {look.dark, false, 0, 23});
        w.scope->setLocale(look.languageCode());
        auto settle = [] {
            for (int pass = 0; pass < 6; ++pass)
                QApplication::processEvents();
        };
        // Unlike the helper in the test above, this one does not wait for data. The caller must
        // first wait for the list or the form, since a form reports its loading through its own
        // isLoaded().
        auto shoot = [&](const QString& name) {
            settle();
            EXPECT_TRUE(TestShots::save(w.window.get(), name + look.suffix()));
        };
        // The null check comes first because waitForTop may give no page. The form then has five
        // seconds to load.
        auto waitForm = [&](FinanceFormPage* form) {
            ASSERT_TRUE(form);
            ASSERT_TRUE(QTest::qWaitFor([&] { return form->isLoaded(); }, 5000));
        };
        const qint64 rich = richProject(w);
        // A comment and older dates, so that the rows show every line.
        TestDatabase::exec(*w.provider,
            QStringLiteral("UPDATE Income SET comment = 'Перевод от клиента за второй этап', "
                           "date = '2024-02-20T10:00:00.000' WHERE status != 3"));
        // Of the seeded expenses, 38000 and 36500 pass the limit while 4200 and 1200 do not, so
        // the list shows rows both with and without a contractor and comment.
        TestDatabase::exec(*w.provider,
            QStringLiteral("UPDATE Expense SET contractor = 'ООО «СтройДвор»', comment = 'Плитка и клей' "
                           "WHERE sum > 30000"));
        auto* incomes = w.open(new ProjectIncomeListScreen(rich));
        ASSERT_TRUE(w.waitLoaded());
        shoot(QStringLiteral("income_list"));
        incomes->tapFilter(IncomeFilter::overdue);
        incomes->tapGroup(FinanceGroup::materials);
        shoot(QStringLiteral("income_list_overdue"));
        incomes->tapGroup(FinanceGroup::other);
        shoot(QStringLiteral("income_list_empty"));

        // Opened by route name, so the route's argument handling runs too. The router builds the
        // page, which is why the test has to fetch it with waitForTop.
        w.navigator()->pushNamed(QString::fromLatin1(Routes::financesIncomeEdit), IncomeEditRoute::newIncome(rich));
        auto* income = w.waitForTop<ProjectIncomeEditScreen>();
        waitForm(income);
        // "1,2,3" is not a number, so the save can't go through and the shot shows how the form
        // answers. The form must stay open, as the date picker is opened from it next.
        income->sumField()->setText(QStringLiteral("1,2,3"));
        income->save();
        shoot(QStringLiteral("income_edit_new"));
        income->openDatePicker();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return income->findChild<QDialog*>(QStringLiteral("datePickerDialog")) != nullptr; }, 5000));
        // The dialog is a window of its own and would be missing from a picture of the main
        // window, so it is grabbed directly. QPixmap::save picks the format from the end of the
        // file name, so the look's suffix has to bring the extension.
        if (auto* picker = income->findChild<QDialog*>(QStringLiteral("datePickerDialog"))) {
            settle();
            EXPECT_TRUE(
                picker->grab().save(TestShots::folder() + QStringLiteral("/income_date_picker") + look.suffix()));
            picker->reject();
        }
        w.navigator()->pop();
        // This invoice is built in memory and inv-9 is never seeded; the form gets its values from
        // the route argument. The half in 12345.5 shows how a fraction is displayed.
        AccountFields invoice;
        invoice.uuid = QStringLiteral("inv-9");
        invoice.number = 9;
        invoice.materialSum = 12345.5;
        w.navigator()->pushNamed(
            QString::fromLatin1(Routes::financesIncomeEdit), IncomeEditRoute::forInvoice(rich, AccountEntity(invoice)));
        income = w.waitForTop<ProjectIncomeEditScreen>();
        waitForm(income);
        shoot(QStringLiteral("income_edit_invoice"));
        w.navigator()->pop();
        w.navigator()->pop();

        auto* expenses = w.open(new ProjectExpenseListScreen(rich));
        ASSERT_TRUE(w.waitLoaded());
        shoot(QStringLiteral("expense_list"));
        expenses->tapFilter(ExpenseFilter::unpaid);
        shoot(QStringLiteral("expense_list_unpaid"));
        // Without an expenseId the route opens a new expense; the later push adds one to open a
        // stored row.
        w.navigator()->pushNamed(
            QString::fromLatin1(Routes::financesExpenseEdit), QVariantMap {{QStringLiteral("projectId"), rich}});
        auto* expense = w.waitForTop<ProjectExpenseEditScreen>();
        waitForm(expense);
        expense->applyTemplate(3);
        expense->supplierField()->setText(QStringLiteral("Вывоз мусора, Иван"));
        // The form is shot after the save and then popped by hand, which counts on it still being
        // on top. Had it closed itself, the pop would take the list away.
        expense->save();
        shoot(QStringLiteral("expense_edit_new"));
        w.navigator()->pop();
        // std::get throws unless the state is the loaded one, and first() needs a non-empty list,
        // which the seeded expenses provide.
        const qint64 storedId = std::get<FinanceLoadedState>(w.bloc()->state()).expenses.first().id.value_or(0);
        w.navigator()->pushNamed(QString::fromLatin1(Routes::financesExpenseEdit),
            QVariantMap {{QStringLiteral("projectId"), rich}, {QStringLiteral("expenseId"), storedId}});
        expense = w.waitForTop<ProjectExpenseEditScreen>();
        waitForm(expense);
        shoot(QStringLiteral("expense_edit_stored"));
    });
}
