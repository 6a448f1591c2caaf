// The finance screens follow the interface language: each screen, opened in Russian
// and then switched to English while it shows, keeps no Russian text anywhere (labels,
// buttons, drop-down items, tabs, row menus).

#include "finance_window.h"

#include "ui/router/router.h"
#include "ui/screens/projects/finance/income_edit_route.h"
#include "ui/screens/projects/finance/project_expense_edit_screen.h"
#include "ui/screens/projects/finance/project_expense_list_screen.h"
#include "ui/screens/projects/finance/project_finance_documents_screen.h"
#include "ui/screens/projects/finance/project_finances_screen.h"
#include "ui/screens/projects/finance/project_income_edit_screen.h"
#include "ui/screens/projects/finance/project_income_list_screen.h"
#include "ui/widgets/bottom_sheet.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>

#include <functional>

namespace {

// Every text the window holds, shown or not.
QStringList allTexts(QWidget* root)
{
    // findChildren() searches the whole tree below the root, hidden widgets included, so closed
    // menus and pages behind other tabs are read too. Text typed into edit fields is not
    // collected.
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        texts << label->text();
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    // A closed drop-down paints just its current item, so each item is read by index to catch one
    // that was left untranslated.
    for (QComboBox* box : root->findChildren<QComboBox*>())
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
    for (QTabBar* tabs : root->findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    for (QMenu* menu : root->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            texts << action->text();
    return texts;
}

// Keeps the texts with at least one character from U+0400 to U+04FF. "Акт №1" is kept for its
// letters, while "№" or "₽" alone lies outside that range and does not count.
QStringList russianTexts(QWidget* root)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return allTexts(root).filter(cyrillic);
}

// A project with client and executor acts, an invoice with a part-paid income, and
// paid and unpaid expenses: every row kind, chip and menu entry.
qint64 project(FinanceWindow& w)
{
    // The client act 1 and the executor act 1 share a number on purpose; incomes are tied to
    // documents by uuid, never by number.
    const qint64 id = w.addProject(90000, 40000);
    w.addAct(1, 60000, 0, QStringLiteral("act-1"), w.clock.now());
    w.addAct(2, 30000, 0, QStringLiteral("act-2"), w.clock.now());
    w.addAct(1, 20000, 1, QStringLiteral("exec-1"), w.clock.now());
    w.addInvoice(1, 40000, QStringLiteral("inv-1"), w.clock.now());
    // The last two texts name the invoice and the act the income belongs to, with nullopt for
    // none. This one pays act-1 in full, the next covers 10000 of the 40000 on inv-1, and the
    // third belongs to no document. act-2 gets no income, so its row still offers to issue it.
    w.addIncome(FinanceGroup::works, 60000, 60000, IncomeStatus::paid, std::nullopt, QStringLiteral("act-1"));
    w.addIncome(FinanceGroup::materials, 40000, 10000, IncomeStatus::partial, QStringLiteral("inv-1"));
    w.addIncome(FinanceGroup::other, 5000, 0, IncomeStatus::expected, std::nullopt, std::nullopt, -3);
    w.addExpense(FinanceGroup::works, 20000, true);
    w.addExpense(FinanceGroup::materials, 30000, false);
    w.addExpense(FinanceGroup::other, 1000, true);
    return id;
}

} // namespace

// The language is switched while the screen is already open, so this checks that live widgets are
// updated, not just that new ones are built in the right language.
TEST(FinanceLanguage, ScreensSwitchedToEnglishShowNoRussian)
{
    // open() runs in Russian and must leave the screen loaded. The optional second step defaults
    // to an empty function, which the loop tests before calling, so most cases can leave it out.
    struct Case {
        const char* name;
        // The functions return void because the ASSERT macros inside them need that; a failed one
        // leaves just that function.
        std::function<void(FinanceWindow&, qint64)> open;
        // Run in English (a sheet is opened from the screen as it is).
        std::function<void(FinanceWindow&)> then = {};
    };
    // Opens a form by its route and waits for it. The current page is looked up again on each
    // poll, so the wait holds until a finance form is on top and has loaded its data.
    auto form = [](FinanceWindow& w, const char* route, const QVariantMap& arguments) {
        w.navigator()->pushNamed(QString::fromLatin1(route), arguments);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto* page = qobject_cast<FinanceFormPage*>(w.navigator()->currentPage());
                return page && page->isLoaded();
            },
            5000));
    };
    const std::vector<Case> cases {
        {"overview",
            [](FinanceWindow& w, qint64 id) {
                w.open(new ProjectFinancesScreen(id));
                ASSERT_TRUE(w.waitLoaded());
            },
            [](FinanceWindow& w) {
                // The sheet is opened after the switch, so its texts are built in English and
                // checked along with the overview behind it.
                qobject_cast<ProjectFinancesScreen*>(w.navigator()->currentPage())->openAddSheet();
            }},
        {"documents",
            [](FinanceWindow& w, qint64 id) {
                w.open(new ProjectFinanceDocumentsScreen(id));
                ASSERT_TRUE(w.waitLoaded());
            }},
        {"incomes",
            [](FinanceWindow& w, qint64 id) {
                w.open(new ProjectIncomeListScreen(id));
                ASSERT_TRUE(w.waitLoaded());
            }},
        {"expenses",
            [](FinanceWindow& w, qint64 id) {
                w.open(new ProjectExpenseListScreen(id));
                ASSERT_TRUE(w.waitLoaded());
            }},
        {"income for an invoice",
            [form](FinanceWindow& w, qint64 id) {
                // The form is pushed on top of a loaded overview, so the project's finances are
                // already there when it opens.
                w.open(new ProjectFinancesScreen(id));
                ASSERT_TRUE(w.waitLoaded());
                // This invoice is not among the stored ones, as project() adds just inv-1. The
                // form gets what it needs from the route arguments.
                AccountFields invoice;
                invoice.uuid = QStringLiteral("inv-9");
                invoice.number = 9;
                invoice.materialSum = 100;
                form(w, Routes::financesIncomeEdit, IncomeEditRoute::forInvoice(id, AccountEntity(invoice)));
                auto* page = qobject_cast<ProjectIncomeEditScreen*>(w.navigator()->currentPage());
                // An error line under each amount.
                page->sumField()->setText(QStringLiteral("0"));
                // Two commas make this no valid amount. With the zero sum above, save() leaves the
                // form open with both messages in Russian, and the switch has to translate them in
                // place.
                page->paidField()->setText(QStringLiteral("1,2,3"));
                page->save();
            }},
        {"new expense",
            [form](FinanceWindow& w, qint64 id) {
                w.open(new ProjectFinancesScreen(id));
                ASSERT_TRUE(w.waitLoaded());
                form(w, Routes::financesExpenseEdit, QVariantMap {{QStringLiteral("projectId"), id}});
                // Saving the untouched form brings up its messages in Russian before the switch.
                qobject_cast<ProjectExpenseEditScreen*>(w.navigator()->currentPage())->save();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window per case starts in Russian again; the switch made by the case before would
        // otherwise carry over and the check for Russian texts would fail.
        FinanceWindow w;
        const qint64 id = project(w);
        c.open(w, id);
        QCoreApplication::processEvents();
        // The check sees the screen's texts: in Russian there are some.
        EXPECT_FALSE(russianTexts(w.window.get()).isEmpty());
        w.scope->setLocale(QStringLiteral("en"));
        // Lets queued updates run before the texts are read, so a label that is about to change is
        // not counted as left over.
        QCoreApplication::processEvents();
        if (c.then) {
            c.then(w);
            QCoreApplication::processEvents();
        }
        const QStringList left = russianTexts(w.window.get());
        // The failure message lists the leftover texts themselves, and the trace above adds the
        // name of the case.
        EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(" | ")).toStdString();
    }
}
