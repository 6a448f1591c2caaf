/*
 * Drives the client's and the executor's estimate screens through their routes, then compares the
 * texts shown, the rows stored and the events sent to the shared estimate holder. A typical test
 * stores its data, opens a screen, taps lines or picks menu entries, and waits before it looks,
 * because loading and saving finish on the event loop. Expected amounts are worked out by hand
 * from the stored counts, prices and modifiers. After a reload the tests ask the page for its
 * lines again instead of keeping old pointers.
 */
#include "estimate_fakes.h"
#include "loop_check.h"

#include "constants/constants.h"
#include "interface_language_scope.h"
#include "l10n/app_localizations.h"
#include "ui/screens/estimate/estimate_pick_page.h"
#include "ui/screens/estimate/estimate_send.h"
#include "ui/screens/estimate/percent_form.h"
#include "ui/screens/estimate/project_estimate_screen.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Amounts in the Russian style: no-break spaces between thousands and before the sign,
// which stands where the language puts it (as on the project page).
QString rub(const char* digits)
{
    // Only the spaces are swapped; the decimal comma must already be in the argument. "900,00"
    // becomes 900,00, a no-break space and the sign.
    return QString::fromUtf8(digits).replace(QLatin1Char(' '), QChar(0x00A0)) + QChar(0x00A0) + QStringLiteral("₽");
}

// GoogleTest builds a new fixture object for each test, so the recorded events and the page stack
// start afresh every time.
class EstimateScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a screen can draw an amount, since the expected texts contain this sign.
        setCurrencySymbol(QStringLiteral("₽"));
        w.window->show();
        w.window->start(QStringLiteral("projects"));
    }

    // Type 0 gives the view by rooms and type 1 the view by stages. The page stays on the stack,
    // so a second call opens a screen on top of the first.
    ProjectEstimateScreen* open(qint64 projectId, int type = 0, const char* route = "projects/detail/estimate")
    {
        auto* page = qobject_cast<ProjectEstimateScreen*>(w.nav()->pushNamed(QString::fromLatin1(route),
            QVariantMap {{QStringLiteral("projectId"), projectId}, {QStringLiteral("type"), type}}));
        EXPECT_NE(page, nullptr);
        // The EXPECT above does not stop the function, so the condition checks for null itself.
        // With a wrong route this waits out the five seconds and returns null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page && !page->isLoading(); }, 5000));
        return page;
    }
    void settle()
    {
        // First the holder must run out of work, then one pass of the event loop lets what it
        // queued reach the widgets.
        EXPECT_TRUE(TestAwait::idleWithin(5000, w.estimate));
        QCoreApplication::processEvents();
    }
    // Counts the loads of all screens in the test, because they share the holder.
    int initEvents() const { return int(w.estimate->sent<EstimateInitEvent>().size()); }

    // Amounts in Russian (the rub() forms), whatever the machine's language.
    NumberLanguageScope russian {QStringLiteral("ru"), QStringLiteral("ru-RU")};
    // Declared after the language scope, so the window is built and destroyed while the Russian
    // style is still in force.
    EstimateWindow w;
};

// The modifiers 10 and 5 are taken off as percentages, 10 from the works and 5 from the materials.
TEST_F(EstimateScreenTest, RoomViewShowsLinesAndTheThreeTotalsAfterTheModifiers)
{
    const qint64 id = w.projectWith(10, 5);
    const qint64 kitchen = w.addRoom(id, QStringLiteral("Кухня"), 12);
    const qint64 hall = w.addRoom(id, QStringLiteral("Коридор"), 5);
    w.addRoom(id, QStringLiteral("Пустая"), 3);
    // Before the modifier the three works come to 16 345, 3 440 and 10 000, together 29 785. Less
    // 10 percent that is 26 806,50.
    w.addWork(kitchen, QStringLiteral("Покраска"), 46.7, 350);
    w.addWork(kitchen, QStringLiteral("Грунтовка"), 17.2, 200);
    w.addWork(hall, QStringLiteral("Стяжка"), 20, 500);
    // The two rooms share a material of the same title and unit, which becomes one line. Its
    // counts are added before rounding up: 2.3 + 1.5 = 3.8 gives 4, whereas rounding each room
    // first would give 3 + 2 = 5.
    w.addMaterial(kitchen, QStringLiteral("Краска"), 450, 2.3, QStringLiteral("М"));
    w.addMaterial(hall, QStringLiteral("Краска"), 450.05, 1.5, QStringLiteral("М"));
    w.addMaterial(hall, QStringLiteral("Грунт"), 300, 0.4, QStringLiteral("Ведро"));

    ProjectEstimateScreen* page = open(id);
    // Opening the screen also reports a screen view to the analytics sink.
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("screen_view: estimate")));
    // Rooms without works are left out.
    EXPECT_EQ(page->sectionTitles(),
        QStringList(
            {QStringLiteral("Кухня"), QStringLiteral("Коридор"), currentAppLocalizations(page)->text_materials()}));
    ASSERT_EQ(page->workLines().size(), 3);
    EstimateLine* first = page->workLines().first();
    EXPECT_TRUE(first->title().endsWith(QStringLiteral(". Покраска")));
    EXPECT_EQ(first->amount(), rub("14 710,50")); // 46.7 × 350 × 0.9
    EXPECT_FALSE(first->menuButton()->isHidden());
    ASSERT_EQ(page->materialLines().size(), 2);
    EXPECT_EQ(page->materialLines().first()->quantity(), QStringLiteral("4,00 м.п."));
    // 0.4 is rounded up to one whole unit. The unit "Ведро" is printed as stored, while "М" above
    // appears as "м.п.".
    EXPECT_EQ(page->materialLines().at(1)->quantity(), QStringLiteral("1,00 Ведро"));
    EXPECT_EQ(page->worksTotal(), rub("26 806,50"));
    // 4 × 450 + 1 × 300 = 2 100, less 5 percent. The merged line thus counts at 450 and not at the
    // hall's 450.05.
    EXPECT_EQ(page->materialsTotal(), rub("1 995,00"));
    // The sum of the two totals after their own modifiers: 26 806,50 + 1 995,00.
    EXPECT_EQ(page->overallTotal(), rub("28 801,50"));
    const auto loc = currentAppLocalizations(page);
    EXPECT_EQ(page->worksTotalLabel(), loc->works_total_percent(10));
    EXPECT_EQ(page->overallTotalLabel(), loc->general_total_percent());
    // No contract date: the header shows the container's pinned today (2024-03-09).
    EXPECT_EQ(page->headerSubtitle(), loc->from_short() + QStringLiteral(" 09.03.2024"));
    // The project keeps the material sum before the 5 percent is taken off; only the total on the
    // screen has it applied.
    EXPECT_EQ(page->project()->materialSum, 2100.0);
    // Compared as a list, so the order of the entries counts as well as their presence.
    EXPECT_EQ(page->mainMenuValues(),
        QStringList({QStringLiteral("estimate_exec"), QStringLiteral("report"), QStringLiteral("account"),
            QStringLiteral("additional_work"), QStringLiteral("refresh_prices")}));
}

// Every number of the estimate screen is written in the style of the interface
// language: English shows English amounts and quantities.
TEST_F(EstimateScreenTest, NumbersFollowTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        const char* system;
        QString amount, quantity, total;
    };
    // Both rows expect the same values. Only the separators and the place of the sign change; the
    // unit text stays as it is.
    const Case cases[] = {
        {"ru", "ru-RU", rub("14 710,50"), QStringLiteral("4,00 м.п."), rub("28 801,50")},
        {"en", "en-US", QStringLiteral("₽14,710.50"), QStringLiteral("4.00 м.п."), QStringLiteral("₽28,801.50")},
    };
    const qint64 id = w.projectWith(10, 5);
    const qint64 kitchen = w.addRoom(id, QStringLiteral("Кухня"), 12);
    const qint64 hall = w.addRoom(id, QStringLiteral("Коридор"), 5);
    w.addWork(kitchen, QStringLiteral("Покраска"), 46.7, 350);
    w.addWork(kitchen, QStringLiteral("Грунтовка"), 17.2, 200);
    w.addWork(hall, QStringLiteral("Стяжка"), 20, 500);
    w.addMaterial(kitchen, QStringLiteral("Краска"), 450, 2.3, QStringLiteral("М"));
    w.addMaterial(hall, QStringLiteral("Краска"), 450.05, 1.5, QStringLiteral("М"));
    w.addMaterial(hall, QStringLiteral("Грунт"), 300, 0.4, QStringLiteral("Ведро"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Created before the screen opens, so that its texts are built in this style. It ends with
        // the loop pass, which brings the fixture's Russian style back.
        NumberLanguageScope language(QString::fromLatin1(c.language), QString::fromLatin1(c.system));
        ProjectEstimateScreen* page = open(id);
        ASSERT_FALSE(page->workLines().isEmpty());
        EXPECT_EQ(page->workLines().first()->amount(), c.amount);
        ASSERT_FALSE(page->materialLines().isEmpty());
        EXPECT_EQ(page->materialLines().first()->quantity(), c.quantity);
        EXPECT_EQ(page->overallTotal(), c.total);
        // Closes the page while the row's language still applies, so the next row opens a new
        // screen over the same stack.
        w.nav()->pop();
    }
}

TEST_F(EstimateScreenTest, TheModifiersFormSavesWholeNumbersAndRefusesTooLongOnes)
{
    const qint64 id = w.projectWith(10, 5);
    const qint64 room = w.addRoom(id, QStringLiteral("Кухня"), 12);
    w.addWork(room, QStringLiteral("Покраска"), 10, 100);
    ProjectEstimateScreen* page = open(id);
    // 10 × 100 less the initial 10 percent. This is the starting point that the first row below
    // changes.
    EXPECT_EQ(page->worksTotal(), rub("900,00"));

    struct Case {
        QString percent, material, boost;
        bool saved;
        qint64 storedPercent, storedMaterial, storedBoost;
        QString worksTotal;
    };
    // The rows build on each other. The first clears the percent and adds 20 percent, so 1 000
    // becomes 1 200, and "007" is stored as 7. The second is refused because of its eleven digits,
    // so it must leave all three values of the first row in place, even though its other two
    // fields are empty.
    const QList<Case> cases {
        {QString(), QStringLiteral("007"), QStringLiteral("20"), true, 0, 7, 20, rub("1 200,00")},
        {QStringLiteral("99999999999"), QString(), QString(), false, 0, 7, 20, rub("1 200,00")},
    };
    for (const Case& c : cases) {
        page->percentForm();
        auto* form = qobject_cast<PercentForm*>(w.nav()->currentPage());
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->fields().size(), 3);
        const QStringList texts {c.percent, c.material, c.boost};
        for (int i = 0; i < 3; ++i) {
            form->fields().at(i)->setText(texts.at(i));
            // setText() does not send textEdited in Qt, so the signal of a typing user is emitted
            // by hand.
            Q_EMIT form->fields().at(i)->textEdited(texts.at(i));
        }
        form->apply();
        settle();
        // A successful save closes the form and uncovers the estimate; a refused one leaves the
        // form on top.
        EXPECT_EQ(w.nav()->currentPage() == page, c.saved) << c.percent.toStdString();
        const ProjectEntity stored = *TestAwait::await(ProjectRepository(*w.provider).getProject(id));
        // A missing value would read as -1, so the 0 expected here proves that an empty field is
        // stored as zero and not as null.
        EXPECT_EQ(stored.percent.value_or(-1), c.storedPercent);
        EXPECT_EQ(stored.percentMaterial.value_or(-1), c.storedMaterial);
        EXPECT_EQ(stored.boostCoefficient.value_or(-1), c.storedBoost);
        EXPECT_EQ(page->worksTotal(), c.worksTotal);
        if (!c.saved) {
            auto* snack = w.window->findChild<QLabel*>(QStringLiteral("snackBar"));
            ASSERT_NE(snack, nullptr);
            EXPECT_EQ(snack->text(), currentAppLocalizations(page)->calc_error());
            // The refused form is still open and has to be closed by the test.
            w.nav()->pop();
        }
    }
}

TEST_F(EstimateScreenTest, TheExecutorEstimateShowsExecutorPricesWithoutMaterials)
{
    const qint64 id = w.projectWith(10, 5);
    const qint64 room = w.addRoom(id, QStringLiteral("Кухня"), 12);
    // This work has a price of its own for the executor, 1500 against the client's 1000. The next
    // one has none and falls back to the client's price.
    w.addWork(room, QStringLiteral("Плитка"), 2, 1000, 0, 1, 1500.0);
    w.addWork(room, QStringLiteral("Затирка"), 1, 1000);
    w.addMaterial(room, QStringLiteral("Клей"), 300, 2);
    // The client's estimate lies underneath, so the executor's screen is opened on top of it.
    open(id);
    ProjectEstimateScreen* exec = open(id, 0, "projects/detail/estimate/exec");
    ASSERT_TRUE(exec->isExec());
    ASSERT_EQ(exec->workLines().size(), 2);
    EXPECT_EQ(exec->workLines().at(0)->price(),
        currentAppLocalizations(exec)->price() + QStringLiteral(": ") + rub("1 500,00"));
    // The fallback price does get the client's modifier: 1 × 1000 less 10 percent.
    EXPECT_EQ(exec->workLines().at(1)->amount(), rub("900,00"));
    EXPECT_TRUE(exec->workLines().at(0)->menuButton()->isHidden());
    // The material stored above must stay out of the executor's view, together with the totals
    // that would include it.
    EXPECT_TRUE(exec->materialLines().isEmpty());
    EXPECT_TRUE(exec->materialsTotal().isEmpty());
    EXPECT_TRUE(exec->overallTotal().isEmpty());
    // 2 × 1500 + 900. The executor's own price is not reduced by the 10 percent; with the
    // reduction the sum would be 3 600.
    EXPECT_EQ(exec->worksTotal(), rub("3 900,00"));
    EXPECT_EQ(exec->mainMenuValues(), QStringList {QStringLiteral("report")});
}

TEST_F(EstimateScreenTest, StageViewGroupsWorksPerStageWithCommonLast)
{
    const qint64 id = w.projectWith(0, 0);
    const qint64 room = w.addRoom(id, QStringLiteral("Кухня"), 12);
    const qint64 rough = w.addStep(QStringLiteral("Черновой"));
    // A stage without works, which must not get a section.
    w.addStep(QStringLiteral("Пустой"));
    // Three works of one title: two in the stage, with counts 2 and 1, and one without a stage.
    // The work without a stage is stored between the others, so grouping cannot rely on
    // neighbouring rows.
    w.addWork(room, QStringLiteral("Грунтовка"), 2, 100, rough);
    w.addWork(room, QStringLiteral("Грунтовка"), 3, 100, 0);
    w.addWork(room, QStringLiteral("Грунтовка"), 1, 100, rough);
    ProjectEstimateScreen* page = open(id, 1);
    const auto loc = currentAppLocalizations(page);
    // The materials section comes last even though no material is stored.
    EXPECT_EQ(page->sectionTitles(), QStringList({QStringLiteral("Черновой"), loc->common(), loc->text_materials()}));
    ASSERT_EQ(page->groupLines().size(), 2);
    EXPECT_TRUE(page->groupLines().at(0)->quantity().startsWith(QStringLiteral("3,00 ")));
    // (2 + 1) × 100. The group without a stage also shows a quantity of 3, but from a single work.
    EXPECT_EQ(page->groupLines().at(0)->amount(), rub("300,00"));
    EXPECT_TRUE(page->groupLines().at(1)->quantity().startsWith(QStringLiteral("3,00 ")));
    EXPECT_EQ(page->worksTotal(), rub("600,00"));

    // Deleting a group deletes each of its works, then the project is recalculated.
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    // The answer has to be set before this, because triggering the action asks for confirmation.
    page->groupLines().at(0)->menuButton()->menu()->actions().first()->trigger();
    // One event for each work behind the group line, not one for the group.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.estimate->sent<EstimateWorkDeleteEvent>().size() == 2; }, 5000));
    settle();
    // What is left is the work without a stage, though it has the same title as the deleted ones.
    EXPECT_EQ(TestAwait::await(WorkRepository(*w.provider).getListByProjectId(id)).size(), 1);
}

TEST_F(EstimateScreenTest, SelectionRules)
{
    const qint64 id = w.projectWith(0, 0);
    const qint64 room = w.addRoom(id, QStringLiteral("Кухня"), 12);
    w.addWork(room, QStringLiteral("A"), 1, 100);
    WorkEntity acted = w.addWork(room, QStringLiteral("B"), 1, 100);
    w.addWork(room, QStringLiteral("C"), 1, 100);
    // The mark of a client act is written to the database before the screen opens, so the first
    // load already sees it.
    acted.reportUUID = QStringLiteral("client-act");
    TestAwait::await(WorkRepository(*w.provider).updateWork(acted));
    w.addMaterial(room, QStringLiteral("M1"), 10, 1);
    w.addMaterial(room, QStringLiteral("M2"), 20, 1);
    ProjectEstimateScreen* client = open(id);

    // Each row: the taps (w<i> a work line, m<i> a material line, all = select all,
    // x = the close icon), then the count in the header and what is selected.
    struct Case {
        QStringList taps;
        int count;
        QString selectedWorks; // titles
    };
    // The first kind tapped decides: a tap on the other kind is ignored, and "all" extends only
    // within that kind. From w2, "all" gives A and C, because B is already in an act.
    const QList<Case> cases {
        {{QStringLiteral("w0")}, 1, QStringLiteral("A")},
        {{QStringLiteral("w0"), QStringLiteral("m0")}, 1, QStringLiteral("A")}, // works xor materials
        {{QStringLiteral("m0"), QStringLiteral("w0")}, 1, QString()},
        {{QStringLiteral("w1")}, 0, QString()}, // has a client act
        {{QStringLiteral("w0"), QStringLiteral("w0")}, 0, QString()},
        {{QStringLiteral("w2"), QStringLiteral("all")}, 2, QStringLiteral("A,C")},
        {{QStringLiteral("m1"), QStringLiteral("all")}, 2, QString()},
        {{QStringLiteral("w0"), QStringLiteral("w2"), QStringLiteral("x")}, 0, QString()},
    };
    for (const Case& c : cases) {
        // The rows share one screen, so each has to begin with nothing selected.
        client->clearSelection();
        for (const QString& tap : c.taps) {
            if (tap == QLatin1String("all"))
                client->chooseSelectionAction(QStringLiteral("all"));
            else if (tap == QLatin1String("x"))
                client->clearSelection();
            else if (tap.startsWith(QLatin1Char('w')))
                client->workLines().at(tap.mid(1).toInt())->tap();
            else
                client->materialLines().at(tap.mid(1).toInt())->tap();
        }
        const QString label = c.taps.join(QLatin1Char(' '));
        EXPECT_EQ(client->selectedCount(), c.count) << label.toStdString();
        EXPECT_EQ(client->selectionShown(), c.count > 0) << label.toStdString();
        if (c.count > 0) {
            EXPECT_EQ(client->selectionTitle(),
                currentAppLocalizations(client)->selected() + QStringLiteral(": ") + QString::number(c.count));
        }
        // Stays empty when materials are selected, which tells those rows apart from works with
        // the same count.
        QStringList titles;
        for (const WorkEntity& work : client->selectionWorks())
            titles << work.title.value_or(QString());
        EXPECT_EQ(titles.join(QLatin1Char(',')), c.selectedWorks) << label.toStdString();
    }
    // The selection menu: works enable the documents of works, materials the invoice.
    client->clearSelection();
    // With a material selected, just the invoice and "select all" may be enabled; the entries for
    // acts and reworks are listed but disabled.
    client->materialLines().first()->tap();
    for (const auto& [value, enabled] : client->selectionMenuEntries())
        EXPECT_EQ(enabled, value == QLatin1String("account") || value == QLatin1String("all")) << value.toStdString();

    // The executor's side: the work with only a client act can be selected.
    ProjectEstimateScreen* exec = open(id, 0, "projects/detail/estimate/exec");
    exec->workLines().at(1)->tap();
    EXPECT_EQ(exec->selectedCount(), 1);
    exec->chooseSelectionAction(QStringLiteral("all"));
    // All three works, against two on the client's side.
    EXPECT_EQ(exec->selectedCount(), 3);
    QStringList values;
    for (const auto& entry : exec->selectionMenuEntries())
        values << entry.first;
    // The executor's menu leaves the invoice entry out altogether instead of disabling it.
    EXPECT_FALSE(values.contains(QStringLiteral("account")));
}

TEST_F(EstimateScreenTest, DocumentsFromTheSelectionAndOnlyTheAskingScreenReacts)
{
    const qint64 id = w.projectWith(0, 0);
    const qint64 room = w.addRoom(id, QStringLiteral("Кухня"), 12);
    w.addWork(room, QStringLiteral("A"), 2, 100);
    w.addWork(room, QStringLiteral("B"), 1, 50);
    w.addMaterial(room, QStringLiteral("M1"), 10, 1.5);
    ProjectEstimateScreen* client = open(id);

    // Invoice from a material: the invoice list is pushed over the estimate.
    client->materialLines().first()->tap();
    client->chooseSelectionAction(QStringLiteral("account"));
    // The document is created first and its list opens afterwards, so the route is awaited rather
    // than checked at once.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.nav()->currentPage()->routeName() == QLatin1String("projects/detail/estimate/accounts"); },
        5000));
    // The selection is used up by the document made from it.
    EXPECT_EQ(client->selectedCount(), 0);
    w.nav()->pop();
    // Closing the list makes the estimate load again, and its lines are usable only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->isLoading() && !client->materialLines().isEmpty(); }, 5000));
    settle();
    // The material now belongs to an invoice and cannot be put into a second one.
    EXPECT_FALSE(client->materialLines().first()->isSelectable());

    // Add to an act: the pick page waits for the list, then shows "not found".
    client->workLines().first()->tap();
    client->chooseSelectionAction(QStringLiteral("report_edit"));
    auto* pick = qobject_cast<EstimatePickPage*>(w.nav()->currentPage());
    ASSERT_NE(pick, nullptr);
    // This test uses the real lists, so the answer comes from the database. No act has been made
    // yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pick->isWaiting(); }, 5000));
    EXPECT_EQ(pick->emptyText(), currentAppLocalizations(pick)->not_found());
    w.nav()->pop();

    // The executor's screen over the client's creates an act: it replaces itself by
    // the executor acts list; the client's screen below does not move.
    ProjectEstimateScreen* exec = open(id, 0, "projects/detail/estimate/exec");
    // Taken with the executor's screen on top. Replacing that screen keeps the depth, whereas
    // pushing the list over it would add one.
    const int depth = w.nav()->depth();
    exec->workLines().first()->tap();
    exec->chooseSelectionAction(QStringLiteral("report"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.nav()->currentPage()->routeName() == QLatin1String("projects/detail/estimate/reports_exec"); },
        5000));
    EXPECT_EQ(w.nav()->depth(), depth);
    // Both open screens listen to the same holder, so the result of this event reaches the
    // client's screen too, and it must ignore it.
    EXPECT_EQ(w.estimate->sent<EstimateCreateReport>().last().isExec, true);

    // A rework made from one work, then another work added to it through the pick page.
    w.nav()->pop();
    settle();
    // With the executor's screen replaced, closing the acts list leads straight back to the
    // client's estimate.
    client->workLines().at(1)->tap();
    client->chooseSelectionAction(QStringLiteral("rework"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.nav()->currentPage()->routeName() == QLatin1String("projects/detail/estimate/reworks"); },
        5000));
    w.nav()->pop();
    settle();
    client->workLines().at(0)->tap();
    client->chooseSelectionAction(QStringLiteral("rework_edit"));
    pick = qobject_cast<EstimatePickPage*>(w.nav()->currentPage());
    ASSERT_NE(pick, nullptr);
    // The single card is the rework made just before. Waiting for it matters, because choose(0)
    // needs a card to pick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pick->cardWidgets().size() == 1; }, 5000));
    pick->choose(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.nav()->currentPage()->routeName() == QLatin1String("projects/detail/estimate/reworks"); },
        5000));
    // The second work is added to the existing rework by one update event.
    EXPECT_EQ(w.estimate->sent<EstimateUpdateRework>().size(), 1);
}

TEST_F(EstimateScreenTest, ThePickPageWaitsForTheListThenAddsTheSelectionToTheChosenAct)
{
    auto lists = std::make_shared<FakeDocumentLists>();
    // Takes the place of the factory set up by the window, and is registered before the screen
    // opens. The same object is returned each time, so the signals emitted below reach whichever
    // page asked for a list.
    w.container->locator().registerFactory<EstimateDocumentLists>([lists](ServiceLocator&) { return lists; });
    const qint64 id = w.projectWith(0, 0);
    const qint64 room = w.addRoom(id, QStringLiteral("Кухня"), 12);
    w.addWork(room, QStringLiteral("A"), 2, 100);
    w.addWork(room, QStringLiteral("B"), 1, 50);
    ProjectEstimateScreen* exec = open(id, 0, "projects/detail/estimate/exec");
    // Tapped in reverse on purpose: B, then A. The last check of this test depends on that order.
    exec->workLines().at(1)->tap();
    exec->workLines().at(0)->tap();
    exec->chooseSelectionAction(QStringLiteral("report_edit"));
    // Asked as soon as the entry is chosen, once, and for the executor's acts.
    EXPECT_EQ(lists->requests, QStringList {QStringLiteral("acts %1 exec").arg(id)});
    auto* pick = qobject_cast<EstimatePickPage*>(w.nav()->currentPage());
    ASSERT_NE(pick, nullptr);
    EXPECT_TRUE(pick->isWaiting());
    // Closing it by its back button sends nothing.
    w.nav()->pop();
    EXPECT_TRUE(w.estimate->sent<EstimateUpdateReport>().isEmpty());

    // An empty list of reworks says so.
    exec->chooseSelectionAction(QStringLiteral("rework_edit"));
    pick = qobject_cast<EstimatePickPage*>(w.nav()->currentPage());
    ASSERT_NE(pick, nullptr);
    Q_EMIT lists->reworkList({});
    EXPECT_EQ(pick->emptyText(), currentAppLocalizations(pick)->estimate_rework_none());
    w.nav()->pop();

    // A list that cannot be read says so instead of waiting for ever.
    exec->chooseSelectionAction(QStringLiteral("report_edit"));
    pick = qobject_cast<EstimatePickPage*>(w.nav()->currentPage());
    ASSERT_NE(pick, nullptr);
    // The reason given by the list is shown after the general text, so both ends of the message
    // are checked.
    Q_EMIT lists->listFailed(QStringLiteral("no such table: Report"));
    EXPECT_FALSE(pick->isWaiting());
    EXPECT_TRUE(pick->emptyText().startsWith(currentAppLocalizations(pick)->list_read_failed()));
    EXPECT_TRUE(pick->emptyText().endsWith(QStringLiteral("no such table: Report")));
    w.nav()->pop();

    exec->chooseSelectionAction(QStringLiteral("report_edit"));
    pick = qobject_cast<EstimatePickPage*>(w.nav()->currentPage());
    ASSERT_NE(pick, nullptr);
    ReportEntity first;
    first.number = 1;
    first.workCount = 2;
    first.workSum = 18195.5;
    first.uuid = QStringLiteral("act-1");
    first.dateCreate = DateTimeValue::fromQDateTime(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
    // A copy that differs in number and uuid only, so the choice must be told apart by the uuid
    // sent.
    ReportEntity second = first;
    second.number = 2;
    second.uuid = QStringLiteral("act-2");
    // The signal fills the page directly, so the cards are there without a wait.
    Q_EMIT lists->reportList({first, second});
    ASSERT_EQ(pick->cardWidgets().size(), 2);
    const auto loc = currentAppLocalizations(pick);
    QWidget* card = pick->cardWidgets().first();
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("title"))->text(), loc->report_completed_works_number(1));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("count"))->text(), loc->works_count_label(2));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("date"))->text(), QStringLiteral("04.03.2026"));
    EXPECT_TRUE(card->findChild<QLabel*>(QStringLiteral("total"))
                    ->text()
                    .startsWith(loc->total_upper() + QStringLiteral(": ")));

    // The second card, to show that the position chosen leads to "act-2" and not simply to the
    // first act. The pick page closes itself and uncovers the screen that asked.
    pick->choose(1);
    EXPECT_EQ(w.nav()->currentPage(), exec);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.estimate->sent<EstimateUpdateReport>().isEmpty(); }, 5000));
    const EstimateUpdateReport sent = w.estimate->sent<EstimateUpdateReport>().last();
    EXPECT_EQ(sent.reportUUID, QStringLiteral("act-2"));
    ASSERT_EQ(sent.works.size(), 2);
    EXPECT_EQ(sent.works.at(0).title, QStringLiteral("B")); // in the order selected
}

TEST_F(EstimateScreenTest, ANamedPagePushedAndClosedReloadsOnce)
{
    const qint64 id = w.projectWith(0, 0);
    w.addRoom(id, QStringLiteral("Кухня"), 12);
    ProjectEstimateScreen* page = open(id);
    settle();
    // Opening loads the project a single time.
    EXPECT_EQ(initEvents(), 1);
    page->chooseMainMenu(QStringLiteral("report"));
    EXPECT_EQ(w.nav()->currentPage()->routeName(), QStringLiteral("projects/detail/estimate/reports"));
    w.nav()->pop();
    settle();
    // The one extra load comes from returning from the named route.
    EXPECT_EQ(initEvents(), 2);
    // A dialog page of the screen itself is no named route: no reload.
    page->percentForm();
    w.nav()->pop();
    settle();
    EXPECT_EQ(initEvents(), 2);
}

TEST_F(EstimateScreenTest, TheSendOptionsOpenOnceWhenAskedAndOnlyWithTheAskedFormat)
{
    const qint64 id = w.projectWith(0, 0);
    w.addRoom(id, QStringLiteral("Кухня"), 12);
    struct Case {
        QVariantMap extra;
        bool opens;
        QString format;
        bool withMaterials;
    };
    // The numbers work as switches: format 1 is excel, 0 is pdf. The last row names a format but
    // does not ask for opening, so nothing may open.
    const QList<Case> cases {
        {{{QStringLiteral("autoOpenSend"), 1}, {QStringLiteral("sendFormat"), 1},
             {QStringLiteral("sendWithMaterials"), 0}},
            true, QStringLiteral("excel"), false},
        {{{QStringLiteral("autoOpenSend"), 1}, {QStringLiteral("sendFormat"), 0},
             {QStringLiteral("sendWithMaterials"), 1}},
            true, QStringLiteral("pdf"), true},
        {{{QStringLiteral("sendFormat"), 1}}, false, QString(), false},
    };
    for (const Case& c : cases) {
        QVariantMap arguments = c.extra;
        arguments.insert(QStringLiteral("projectId"), id);
        Page* page = w.nav()->pushNamed(QStringLiteral("projects/detail/estimate"), arguments);
        auto* screen = qobject_cast<ProjectEstimateScreen*>(page);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
        // Gives the send options time to open after the load, and in the last row gives a wrong
        // opening time to show itself.
        settle();
        auto* send = qobject_cast<EstimateSend*>(w.nav()->currentPage());
        ASSERT_EQ(send != nullptr, c.opens);
        // A row that opens nothing is finished here. Its estimate stays on the stack, which does
        // no harm because each row looks at the top page.
        if (!send)
            continue;
        EXPECT_EQ(send->format(), c.format);
        EXPECT_EQ(send->withMaterialsSwitch()->isChecked(), c.withMaterials);
        // Back on the estimate it reloads, but the send options stay closed.
        w.nav()->pop();
        // Called directly to repeat the return to the screen. The opening arguments are still
        // those of the first load, yet they must not act twice.
        screen->visibleAgain();
        settle();
        EXPECT_EQ(w.nav()->currentPage(), screen);
    }
}

TEST_F(EstimateScreenTest, DeletingAMaterialStoresTheNewMaterialSumsOfRoomsAndProject)
{
    const qint64 id = w.projectWith(0, 0);
    const qint64 kitchen = w.addRoom(id, QStringLiteral("Кухня"), 12);
    const qint64 hall = w.addRoom(id, QStringLiteral("Коридор"), 5);
    w.addWork(kitchen, QStringLiteral("A"), 1, 100);
    // 100 × 1.5 in the kitchen and 40 × 2 = 80 in the hall. After the kitchen's material is gone,
    // 80 is the sum for the hall and for the whole project.
    w.addMaterial(kitchen, QStringLiteral("Клей"), 100, 1.5);
    w.addMaterial(hall, QStringLiteral("Грунт"), 40, 2);
    ProjectEstimateScreen* page = open(id);
    ASSERT_EQ(page->materialLines().size(), 2);
    // Without a unit text the line names its measurement.
    EXPECT_EQ(page->materialLines().at(1)->quantity(),
        QStringLiteral("2,00 ") + currentAppLocalizations(page)->measurement_piece());
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    page->materialLines().first()->menuButton()->menu()->actions().first()->trigger();
    // The update of the project shows that the recalculation has begun; settle() then lets the
    // remaining writes finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.estimate->sent<EstimateUpdateProjectEvent>().isEmpty(); }, 5000));
    settle();
    EXPECT_EQ(page->materialLines().size(), 1);
    const QList<EstimateUpdateRoomEvent> rooms = w.estimate->sent<EstimateUpdateRoomEvent>();
    // Both rooms are sent, the hall too, although its material was not touched. The kitchen comes
    // first and drops to 0.
    ASSERT_EQ(rooms.size(), 2);
    EXPECT_EQ(rooms.at(0).room.materialSum, 0.0);
    EXPECT_EQ(rooms.at(1).room.materialSum, 80.0);
    EXPECT_EQ(w.estimate->sent<EstimateUpdateProjectEvent>().last().project.materialSum, 80.0);
    // Read back from the database, so the sum was really stored and not just carried by the event.
    EXPECT_EQ(TestAwait::await(RoomRepository(*w.provider).getRoom(hall))->materialSum, 80.0);
    EXPECT_EQ(page->materialsTotal(), rub("80,00"));
}

TEST_F(EstimateScreenTest, AnUnknownProjectShowsTheErrorViewWithBack)
{
    // Opened without open(), which would wait for a normal load. No project is stored in this
    // test, so the id 999 cannot be found.
    ProjectEstimateScreen* page = qobject_cast<ProjectEstimateScreen*>(w.nav()->pushNamed(
        QStringLiteral("projects/detail/estimate"), QVariantMap {{QStringLiteral("projectId"), 999}}));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->initError().has_value(); }, 5000));
    // The message names the id that was asked for, and without a project there is nothing to send,
    // so that button is hidden.
    EXPECT_TRUE(page->initError()->contains(QStringLiteral("999")));
    EXPECT_TRUE(page->sendButton()->isHidden());
}

} // namespace
