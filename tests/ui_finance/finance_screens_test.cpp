// The finances overview and the finance documents screen, driven as a user would.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "finance_window.h"

#include "domain/entities/finance_documents.h"
#include "l10n/app_localizations.h"
#include "ui/router/router.h"
#include "ui/screens/projects/finance/finance_widgets.h"
#include "ui/screens/projects/finance/income_edit_route.h"
#include "ui/screens/projects/finance/project_finance_documents_screen.h"
#include "ui/screens/projects/finance/project_finances_screen.h"
#include "ui/screens/projects/finance/project_income_edit_screen.h"
#include "ui/widgets/bottom_sheet.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

namespace {

// Finds a descendant at any depth by object name and gives null when there is none. The tests use
// it both to reach a widget and to check that one is absent.
QWidget* child(QWidget* root, const QString& name)
{
    return root->findChild<QWidget*>(name);
}

// A null root gives an empty list, so a missing card makes the contains() check fail with a
// message instead of crashing the run.
QStringList labelsIn(QWidget* root)
{
    QStringList texts;
    if (!root)
        return texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// With an estimate of zero and no money moved there is nothing to divide by, so the percentages
// are left out altogether instead of being shown as zero.
TEST(FinancesOverview, AnEmptyProjectShowsEmptyBarsAndNoChip)
{
    FinanceWindow w;
    const qint64 id = w.addProject(0, 0);
    auto* screen = w.open(new ProjectFinancesScreen(id));
    ASSERT_TRUE(w.waitLoaded());
    EXPECT_TRUE(labelsIn(child(screen, QStringLiteral("worksCard"))).contains(QStringLiteral("не сформирована")));
    EXPECT_EQ(screen->findChildren<QLabel*>(QStringLiteral("marginChip")).size(), 0);
    EXPECT_FALSE(child(screen, QStringLiteral("otherCard")));
    EXPECT_FALSE(child(screen, QStringLiteral("bannerPercent")));
    // A result of exactly zero is captioned as earned; the loss caption is for results below zero.
    EXPECT_EQ(
        qobject_cast<QLabel*>(child(screen, QStringLiteral("bannerCaption")))->text(), QStringLiteral("Заработано"));
    for (FillBar* bar : screen->findChildren<FillBar*>()) {
        // The exact comparison also catches a zero divided by zero, since NaN is not equal to 0.0.
        EXPECT_EQ(bar->fraction(), 0.0);
    }
}

// An act not yet issued is not billed, the rest of the estimate is still to be
// received, and the project's reworks show in the works card.
TEST(FinancesOverview, ReworksShowAndTheEstimateStillOwedIsToBeReceived)
{
    FinanceWindow w;
    const qint64 id = w.addProject(45293, 0);
    // No date is passed, which is what leaves this act not issued. The income below is paid but
    // not tied to it.
    w.addAct(1, 22103, 0, QStringLiteral("act-1"));
    w.addRework(1, 27658.2);
    w.addIncome(FinanceGroup::works, 22103, 22103, IncomeStatus::paid);
    auto* screen = w.open(new ProjectFinancesScreen(id));
    ASSERT_TRUE(w.waitLoaded());
    const QStringList works = labelsIn(child(screen, QStringLiteral("worksCard")));
    EXPECT_TRUE(works.contains(screen->l10n()->rework_list_title())) << works.join(u'|').toStdString();
    // Expected amounts go through the same formatter as the screen, so the test does not depend on
    // separators or the currency sign.
    EXPECT_TRUE(works.contains(FinanceUi::money(27658.2))) << works.join(u'|').toStdString();
    // 45293 in the estimate less 22103 received leaves 23190. The rework of 27658.2 has its own
    // line and does not raise this figure. The materials estimate is zero, so the total card shows
    // the same amount.
    EXPECT_TRUE(works.contains(FinanceUi::money(23190))) << works.join(u'|').toStdString();
    EXPECT_TRUE(works.contains(QStringLiteral("—"))); // nothing billed yet
    const QStringList total = labelsIn(child(screen, QStringLiteral("totalCard")));
    EXPECT_TRUE(total.contains(FinanceUi::money(23190))) << total.join(u'|').toStdString();
}

// 1000 received less 1500 paid out is -500, or -50% of what was received. The unpaid 100 stays out
// of it; counted in, it would make -60%.
TEST(FinancesOverview, ALossShowsInTheBannerTheMetricsAndTheChip)
{
    FinanceWindow w;
    const qint64 id = w.addProject(10000, 5000);
    w.addIncome(FinanceGroup::works, 1000, 1000, IncomeStatus::paid);
    w.addExpense(FinanceGroup::works, 1500, true);
    w.addExpense(FinanceGroup::other, 100, false); // unpaid: the other card stays hidden
    auto* screen = w.open(new ProjectFinancesScreen(id));
    ASSERT_TRUE(w.waitLoaded());
    EXPECT_EQ(qobject_cast<QLabel*>(child(screen, QStringLiteral("bannerCaption")))->text(), QStringLiteral("Убыток"));
    EXPECT_EQ(qobject_cast<QLabel*>(child(screen, QStringLiteral("bannerPercent")))->text(),
        ProjectFinancesScreen::percentText(-50.0) + QStringLiteral("% от полученного"));
    const QStringList works = labelsIn(child(screen, QStringLiteral("worksCard")));
    EXPECT_TRUE(works.contains(QStringLiteral("Убыток")));
    // The chip shows the direction with an arrow and the number without its sign, while the banner
    // above keeps the minus.
    EXPECT_TRUE(works.contains(QStringLiteral("▼ 50,0%")));
    EXPECT_FALSE(child(screen, QStringLiteral("otherCard")));
    // The unpaid expense still shows up here, as money owed to suppliers.
    EXPECT_TRUE(
        labelsIn(child(screen, QStringLiteral("totalCard"))).contains(QStringLiteral("Не оплачено поставщикам:")));
}

// A part payment is enough: 100 of the 300 has come in, so the card appears.
TEST(FinancesOverview, TheOtherCardAppearsForPaidOtherMoney)
{
    FinanceWindow w;
    const qint64 id = w.addProject(100, 0);
    w.addIncome(FinanceGroup::other, 300, 100, IncomeStatus::partial);
    auto* screen = w.open(new ProjectFinancesScreen(id));
    ASSERT_TRUE(w.waitLoaded());
    EXPECT_TRUE(child(screen, QStringLiteral("otherCard")));
    // One decimal is kept, so 12345.678 is rounded to 345,7 after the thousands. The separator is
    // taken from the Russian locale because it is not a plain space that could be typed here.
    EXPECT_EQ(ProjectFinancesScreen::percentText(12345.678),
        QStringLiteral("12") + QLocale(QLocale::Russian).groupSeparator() + QStringLiteral("345,7"));
}

TEST(FinancesOverview, TheSheetAndTheTilesOpenTheirRoutes)
{
    FinanceWindow w;
    const qint64 id = w.addProject(100, 0);
    auto* screen = w.open(new ProjectFinancesScreen(id));
    ASSERT_TRUE(w.waitLoaded());

    click(screen->floatingButton());
    // addSheet() is non-null just while the sheet is open, so it serves as the check for both
    // opening and closing.
    ASSERT_TRUE(screen->addSheet());
    click(child(screen->addSheet(), QStringLiteral("addIncome")));
    // Choosing an entry does not change the page at once, so the test polls until another page is
    // on top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator()->currentPage() != screen; }, 2000));
    auto* page = qobject_cast<ProjectIncomeEditScreen*>(w.navigator()->currentPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->routeName(), QString::fromLatin1(Routes::financesIncomeEdit));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
    EXPECT_FALSE(page->income()->id); // a new income
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->addSheet(); }, 2000)); // closed first
    w.navigator()->pop();

    // The second round opens the sheet by its method, as the button was already tried above.
    screen->openAddSheet();
    click(child(screen->addSheet(), QStringLiteral("addExpense")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator()->currentPage() != screen; }, 2000));
    EXPECT_EQ(w.navigator()->currentPage()->routeName(), QString::fromLatin1(Routes::financesExpenseEdit));
    w.navigator()->pop();

    // All tiles share one object name and are told apart by their title property. The titles are
    // compared in Russian, the language the window starts in.
    QWidget* soon = nullptr;
    QWidget* documents = nullptr;
    for (QWidget* tile : screen->findChildren<QWidget*>(QStringLiteral("sectionTile"))) {
        if (tile->property("tileTitle").toString() == QStringLiteral("Сводная история"))
            soon = tile;
        if (tile->property("tileTitle").toString() == QStringLiteral("Счета и акты"))
            documents = tile;
    }
    click(soon);
    // The tile of a section that is not ready yet keeps the user on the same page and just shows a
    // notice.
    EXPECT_EQ(w.navigator()->currentPage(), screen);
    EXPECT_TRUE(w.texts().contains(QStringLiteral("Раздел скоро будет доступен")));
    click(documents);
    EXPECT_TRUE(qobject_cast<ProjectFinanceDocumentsScreen*>(w.navigator()->currentPage()));
}

// No project is added, so the id 404 matches nothing and the load ends in an error state.
TEST(FinancesOverview, AnUnknownProjectShowsItsErrorAndAFailureShowsASnackBar)
{
    FinanceWindow w;
    auto* screen = w.open(new ProjectFinancesScreen(404));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<FinanceErrorState>(w.bloc()->state()); }, 5000));
    // The bloc reaches the state first; this round of events lets the screen show it before its
    // widgets are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(child(screen, QStringLiteral("financeError"))->isVisible());
    EXPECT_EQ(qobject_cast<QLabel*>(child(screen, QStringLiteral("financeError")))->text(),
        QStringLiteral("project_not_found"));
    EXPECT_TRUE(screen->floatingButton()->isVisible());

    // A change sent now has no project to land on: the screen says so.
    w.bloc()->add(FinanceAddIncomeEvent {IncomeEntity::empty(QString())});
    // The failed load left the bloc without a project, so the event is turned down, and the reason
    // shows among the window's texts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.texts().contains(FinanceBloc::kNoProjectHeld); }, 5000));
}

TEST(FinanceDocuments, TabsRowsChipsAndTheExecutorBand)
{
    FinanceWindow w;
    const qint64 id = w.addProject(10000, 5000);
    // 86400000000 microseconds are 24 hours, so these documents are exactly one day older than the
    // ones dated now.
    const DateTimeValue older {w.clock.now().microsSinceEpoch - 86400000000LL, false};
    w.addInvoice(3, 10000, QStringLiteral("inv-3"), w.clock.now());
    w.addInvoice(7, std::nullopt, QStringLiteral("inv-7"), older);
    w.addAct(1, 6000, 0, QStringLiteral("act-1"), older);
    // The executor flag is left unset here, unlike the 0 and 1 of the other acts, to see which
    // list such an act falls into.
    w.addAct(2, 2000, std::nullopt, QStringLiteral("act-2"), w.clock.now());
    w.addAct(1, 3000, 1, QStringLiteral("exec-1"), older);
    w.addIncome(FinanceGroup::materials, 10000, 5000, IncomeStatus::partial, QStringLiteral("inv-3"));
    // Two incomes of act 1: the newer decides.
    w.addIncome(FinanceGroup::works, 6000, 0, IncomeStatus::invoiced, std::nullopt, QStringLiteral("act-1"), -2);
    // The last argument places this income after the one above. The two differ in status, so the
    // chip tells which of them was used.
    w.addIncome(FinanceGroup::works, 6000, 0, IncomeStatus::expected, std::nullopt, QStringLiteral("act-1"), -1);
    auto* screen = w.open(new ProjectFinanceDocumentsScreen(id));
    ASSERT_TRUE(w.waitLoaded());

    // Collects the titles of the rows with a given name in the order the rows were added to the
    // screen.
    const auto titles = [&](const QString& rowName) {
        QStringList found;
        for (QWidget* row : screen->findChildren<QWidget*>(rowName))
            found << row->findChild<QLabel*>(QStringLiteral("documentTitle"))->text();
        return found;
    };
    // The act without an executor flag is a client act; the newest comes first.
    EXPECT_EQ(titles(QStringLiteral("actRow")), (QStringList {"Акт №2", "Акт №1"}));
    EXPECT_EQ(titles(QStringLiteral("executorActRow")), (QStringList {"Акт исп-ля №1"}));
    // Invoice 3 stands before invoice 7 because it is a day newer, which shows that the date
    // decides and not the number.
    EXPECT_EQ(titles(QStringLiteral("invoiceRow")), (QStringList {"Счёт №3", "Счёт №7"}));
    const QList<QWidget*> acts = screen->findChildren<QWidget*>(QStringLiteral("actRow"));
    // acts[1] is act 1, as the order was checked above. Its newer income is expected, so the chip
    // says waiting, and with an income already linked there is no issue button.
    EXPECT_EQ(acts[1]->findChild<QLabel*>(QStringLiteral("statusChip"))->text(), QStringLiteral("Ожидает"));
    EXPECT_FALSE(acts[1]->findChild<QPushButton*>(QStringLiteral("issueButton")));
    EXPECT_EQ(acts[0]->findChild<QLabel*>(QStringLiteral("statusChip"))->text(), QStringLiteral("Не выставлен"));
    // No income points to act 2, so it can still be issued and has the button.
    EXPECT_TRUE(acts[0]->findChild<QPushButton*>(QStringLiteral("issueButton")));
    const QList<QWidget*> invoices = screen->findChildren<QWidget*>(QStringLiteral("invoiceRow"));
    EXPECT_EQ(
        invoices[0]->findChild<QLabel*>(QStringLiteral("statusChip"))->text(), QStringLiteral("Частично оплачен"));
    // The invoice is paid by 5000 of 10000, which brings up the extra line with the paid amount.
    const QLabel* paid = invoices[0]->findChild<QLabel*>(QStringLiteral("paidLine"));
    ASSERT_TRUE(paid);
    EXPECT_TRUE(paid->text().startsWith(QStringLiteral("Оплачено: ")));
    EXPECT_TRUE(child(screen, QStringLiteral("executorTotal")));
    // The header's billed amount is what the chips call issued: invoice 3 (part paid)
    // only; act 1 is waiting and act 2 not issued.
    const QWidget* header = child(screen, QStringLiteral("documentsHeader"));
    ASSERT_TRUE(header);
    const QList<QLabel*> amounts = header->findChildren<QLabel*>(QStringLiteral("metricAmount"));
    // ASSERT, because the line below takes an element by index.
    ASSERT_EQ(amounts.size(), 2);
    EXPECT_EQ(amounts[0]->text(), FinanceUi::money(10000));

    // The linked act opens the newer income.
    const qint64 newest = *FinanceDocuments::linkedIncome(std::get<FinanceLoadedState>(w.bloc()->state()).incomes,
        ReportEntity(ReportFields {.uuid = QStringLiteral("act-1")}))
                               ->id;
    click(acts[1]);
    // A click on a row changes the page at once, so the current page is read without waiting; the
    // form's own loading is what has to be awaited.
    auto* page = qobject_cast<ProjectIncomeEditScreen*>(w.navigator()->currentPage());
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
    EXPECT_EQ(page->income()->id, newest);
    w.navigator()->pop();

    // "Выставить" on invoice 7 (no sum) starts a new income for it.
    screen->tabBar()->setCurrentIndex(1);
    // The rows found earlier can still be used, since the screen stayed alive under the form that
    // was just popped.
    click(invoices[1]->findChild<QPushButton*>(QStringLiteral("issueButton")));
    page = qobject_cast<ProjectIncomeEditScreen*>(w.navigator()->currentPage());
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 5000));
    // The reference points into the page's own income, so it is used only while the page is open,
    // before the pop below.
    const IncomeEntity& income = *page->income();
    EXPECT_EQ(income.accountUUID, QStringLiteral("inv-7"));
    // A missing sum leaves the field empty instead of putting a zero into it.
    EXPECT_EQ(page->sumField()->text(), QString()); // no sum
    EXPECT_EQ(income.groupType, FinanceGroup::materials);
    // The group follows from the invoice being for materials, so the form does not let the user
    // change it.
    EXPECT_TRUE(page->groupFixed());
    EXPECT_EQ(income.sourceType, IncomeSourceType::materialsSale);
    EXPECT_EQ(income.status, IncomeStatus::invoiced);
    EXPECT_EQ(page->commentField()->toPlainText(), QStringLiteral("Счёт №7"));
    EXPECT_EQ(page->linkBadge()->text().contains(QStringLiteral("Доход привязан к счёту на материалы")), true);
    w.navigator()->pop();
    // Coming back from the form keeps the invoices tab selected instead of returning to the first
    // one.
    EXPECT_EQ(screen->tabBar()->currentIndex(), 1);
}

// Each of the three lists has its own empty title. They are sorted before the comparison, so the
// order of the tabs in the widget tree does not matter.
TEST(FinanceDocuments, AnEmptyProjectShowsThreeEmptyStates)
{
    FinanceWindow w;
    const qint64 id = w.addProject(0, 0);
    auto* screen = w.open(new ProjectFinanceDocumentsScreen(id));
    ASSERT_TRUE(w.waitLoaded());
    QStringList titles;
    for (QLabel* label : screen->findChildren<QLabel*>(QStringLiteral("emptyTitle")))
        titles << label->text();
    titles.sort();
    EXPECT_EQ(titles, (QStringList {"Актов исполнителей нет", "Актов пока нет", "Счетов пока нет"}));
    EXPECT_FALSE(child(screen, QStringLiteral("executorTotal")));
}

TEST(FinanceDocuments, AnErrorShowsItsTextInsteadOfTheLoader)
{
    FinanceWindow w;
    auto* screen = w.open(new ProjectFinanceDocumentsScreen(404));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<FinanceErrorState>(w.bloc()->state()); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(child(screen, QStringLiteral("financeError"))->isVisible());
}

// First checks the map written for an act key by key, then feeds a map from each writer to the
// route generator, so that a change on one side which the other does not follow is noticed.
TEST(IncomeEditRouteMaps, WritersAndTheRouteReadingThem)
{
    ReportEntity act(ReportFields {.workSum = 2500.5, .number = 4, .uuid = QStringLiteral("a")});
    const QVariantMap forAct = IncomeEditRoute::forAct(9, act);
    EXPECT_EQ(forAct.value(QStringLiteral("projectId")).toLongLong(), 9);
    // The key has to be there with an invalid value, which stands for a new income. value() also
    // gives an invalid variant for a missing key, so contains() is what tells the two apart.
    EXPECT_TRUE(forAct.contains(QStringLiteral("incomeId")));
    EXPECT_FALSE(forAct.value(QStringLiteral("incomeId")).isValid());
    EXPECT_EQ(forAct.value(QStringLiteral("reportUUID")).toString(), QStringLiteral("a"));
    EXPECT_EQ(forAct.value(QStringLiteral("initialSum")).toDouble(), 2500.5);
    EXPECT_EQ(forAct.value(QStringLiteral("initialGroup")).toInt(), 0);
    EXPECT_EQ(forAct.value(QStringLiteral("initialSourceType")).toInt(), 0);
    EXPECT_EQ(forAct.value(QStringLiteral("initialComment")).toString(), QStringLiteral("Акт №4"));
    // Covers an act, a new income, an existing income and an invoice that has just a number, with
    // no uuid or sum. Each must resolve to a screen, and the resolver's error text is printed if
    // one does not.
    for (const QVariantMap& map : {forAct, IncomeEditRoute::newIncome(9), IncomeEditRoute::editIncome(9, 3),
             IncomeEditRoute::forInvoice(9, AccountEntity(AccountFields {.number = 7}))}) {
        const RouteResolution r
            = RouteGenerator::resolve(RouteSettings {QString::fromLatin1(Routes::financesIncomeEdit), map});
        EXPECT_EQ(r.outcome, RouteResolution::Outcome::Screen) << r.error.toStdString();
    }
}

} // namespace
