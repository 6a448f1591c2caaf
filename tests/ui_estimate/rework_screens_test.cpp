// The rework screens over the rework holder and a real database: the list with its
// empty hint, adding and deleting, the rework page with its room cards and total,
// the send screen's checks and the viewer; and shots of each in both themes and both
// languages.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "contractor_prompt_check.h"
#include "document_screens.h"
#include "loop_check.h"

#include "bloc/rework/rework_bloc.h"
#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "core/services/clock.h"
#include "core/services/interface_language.h"
#include "data/repository/rework_repository.h"
#include "ui/screens/reworks/project_reworks_detail_screen.h"
#include "ui/screens/reworks/project_reworks_screen.h"
#include "ui/screens/reworks/rework_send.h"
#include "ui/screens/reworks/rework_viewer.h"
#include "ui/widgets/message_box.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The rework counterpart of the window for acts: the same fakes for dialog and sharing, but its
// services take no folder. They too are filled by position.
struct ReworksWindow : DocumentWindow<ReworkBloc> {
    ReworksWindow() { hold({dialog, share, prefs.storage(), std::make_shared<SystemClock>()}); }

    // Stores the row first and then ties each work to it by uuid, since the link needs an existing
    // rework. Each work passed in must therefore have its uuid set; an empty list makes an empty
    // rework.
    qint64 addRework(qint64 projectId, qint64 number, const QList<WorkEntity>& works)
    {
        ReworkEntity rework;
        rework.projectUUID = projectUuid(projectId);
        rework.number = number;
        rework.status = 0;
        // Project 3 with number 2 gives rework-3-2, which stays unique as long as a project does
        // not get the same number twice.
        rework.uuid = QStringLiteral("rework-%1-%2").arg(projectId).arg(number);
        rework.workCount = works.size();
        rework.workSum = 0;
        rework.dateCreate = DateTimeValue::fromQDateTime(QDateTime(QDate(2026, 2, 3), QTime(10, 0)));
        const qint64 id = TestAwait::await(ReworkRepository(*provider).createRework(rework));
        for (const WorkEntity& w : works)
            TestAwait::await(ReworkRepository(*provider).addWorkToRework(*rework.uuid, *w.uuid));
        return id;
    }
};

// A project with three rooms; rework 1 holds works of two of them (1234.50 in all),
// reworks 2 and 3 are empty.
struct ReworkFixture {
    qint64 project = 0;
    qint64 first = 0;
    QList<WorkEntity> works;

    // With withReworks false it stops after the rooms: no works are made, the list stays empty and
    // first stays 0, so such a fixture serves only the tests of the empty list.
    explicit ReworkFixture(ReworksWindow& w, bool withReworks = true)
    {
        // Projects are told apart by their titles' uuids.
        project = withReworks ? w.projectWith(10, 0) : w.addProject(QStringLiteral("Пустой"));
        const qint64 kitchen = w.addRoom(project, QStringLiteral("Кухня"), 12);
        const qint64 hall = w.addRoom(project, QStringLiteral("Коридор"), 5);
        // Gets no works, so the rework page has a room that it must leave out.
        w.addRoom(project, QStringLiteral("Ванная"), 4);
        if (!withReworks)
            return;
        // Quantity times price: 2 × 500 + 1 × 34.5 + 1 × 200 = 1234.5, the total that the page
        // test expects.
        works << w.addWork(kitchen, QStringLiteral("Штукатурка стен"), 2, 500);
        works << w.addWork(kitchen, QStringLiteral("Грунтовка стен"), 1, 34.5);
        works << w.addWork(hall, QStringLiteral("Стяжка пола"), 1, 200, 0, 2);
        WorkRepository store(*w.provider);
        // Each work is read again by its id, so the list holds the stored row with the uuid that
        // addRework() links by.
        for (WorkEntity& work : works)
            work = *TestAwait::await(store.getById(*work.id));
        first = w.addRework(project, 1, works);
        w.addRework(project, 2, {});
        w.addRework(project, 3, {});
    }
};

// Finds a label by its object name. A missing label gives an empty string, so a test fails on the
// comparison instead of crashing on a null pointer.
QString labelText(QWidget* parent, const char* name)
{
    auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// Unlike the class for acts it has no fixture member: tests build their own, after choosing a
// language or currency or asking for an empty project.
class ReworkScreensTest : public DocumentScreensTest<ReworksWindow> { };

} // namespace

TEST_F(ReworkScreensTest, AnEmptyListShowsItsHintAndAddsNumberOne)
{
    ReworkFixture f(w, false);
    auto* list = open<ProjectReworksScreen>(Routes::reworks, {{QStringLiteral("projectId"), f.project}});
    EXPECT_TRUE(list->emptyHint()->isVisible());
    EXPECT_TRUE(list->cards().isEmpty());
    // Opening the list asks the estimate to load again, as the list of acts does.
    EXPECT_FALSE(w.estimate->sent<EstimateInitEvent>().isEmpty());

    list->add();
    settle();
    ASSERT_EQ(list->cards().size(), 1);
    EXPECT_FALSE(list->emptyHint()->isVisible());
    QFrame* card = list->cards().first();
    EXPECT_EQ(labelText(card, "number"), QStringLiteral("Доработка №1"));
    EXPECT_EQ(labelText(card, "workCount"), QStringLiteral("Работ: 0"));
    // The expected text goes through the same formatter as the card, so the check does not depend
    // on the number format in force.
    EXPECT_EQ(labelText(card, "workSum"), QStringLiteral("Сумма: ") + NumberHelper::formatterCurrency().format(0.0));
}

TEST_F(ReworkScreensTest, DeletingAfterConfirmingRenumbersTheCards)
{
    ReworkFixture f(w);
    auto* list = open<ProjectReworksScreen>(Routes::reworks, {{QStringLiteral("projectId"), f.project}});
    ASSERT_EQ(list->cards().size(), 3);
    // All three reworks are stored with status 0, so each card must have a label that reads
    // "Открыто".
    for (QFrame* card : list->cards()) {
        const auto labels = card->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(
            labels.cbegin(), labels.cend(), [](const QLabel* l) { return l->text() == QStringLiteral("Открыто"); }));
    }
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    // Index 1 is the middle card, rework 2, so deleting it leaves a gap in the numbers.
    list->chooseMenu(1, QStringLiteral("delete"));
    settle();
    EXPECT_EQ(list->cards().size(), 3);
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    list->chooseMenu(1, QStringLiteral("delete"));
    settle();
    ASSERT_EQ(list->cards().size(), 2);
    // Reworks 1 and 3 are left, and the former 3 must now show number 2.
    EXPECT_EQ(labelText(list->cards()[0], "number"), QStringLiteral("Доработка №1"));
    EXPECT_EQ(labelText(list->cards()[1], "number"), QStringLiteral("Доработка №2"));
}

TEST_F(ReworkScreensTest, ThePageShowsRoomsWithWorksAndTakingOneOutUpdatesTheList)
{
    // The symbol is set before the formatter is refreshed, and both before the window is built, so
    // the page and the expected texts use the dollar sign.
    setCurrencySymbol(QStringLiteral("$"));
    NumberHelper::updateFormat();
    ReworkFixture f(w);
    // Opened first and left beneath the rework page, to see whether it follows a change made
    // there.
    auto* list = open<ProjectReworksScreen>(Routes::reworks, {{QStringLiteral("projectId"), f.project}});
    auto* page = open<ProjectReworksDetailScreen>(
        Routes::reworksDetail, {{QStringLiteral("reworkId"), f.first}, {QStringLiteral("projectId"), f.project}});
    ASSERT_EQ(page->roomCards().size(), 2); // the bath has no works of this rework
    // Amounts and quantities in the number locale's format, with the currency's sign.
    const NumberFormat money = NumberHelper::formatterCurrency();
    EXPECT_EQ(page->totalValue()->text(), money.format(1234.5));
    EXPECT_TRUE(page->totalValue()->text().contains(QStringLiteral("$")));
    const auto lines = page->findChildren<QLabel*>(QStringLiteral("workLine"));
    ASSERT_EQ(lines.size(), 3);
    // The first line is the priming work, 1 × 34.5, although it was added second. The lines do not
    // follow the order of insertion, so take care when relying on an index.
    EXPECT_TRUE(lines[0]->text().startsWith(NumberHelper::formatterDecimal().format(1) + QLatin1Char(' ')))
        << lines[0]->text().toStdString();
    EXPECT_TRUE(lines[0]->text().endsWith(QStringLiteral(" × ") + money.format(34.5)))
        << lines[0]->text().toStdString();
    // Shows that the number format really was applied: a plain 1234.50 has neither its grouping
    // nor its decimal sign.
    EXPECT_EQ(money.format(1234.5).contains(QStringLiteral("1234.50")), false);

    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    // Takes out the work of 2 × 500, so 1234.5 − 1000 = 234.5 is left.
    page->removeWork(*f.works[0].id);
    settle();
    EXPECT_EQ(page->totalValue()->text(), money.format(234.5));
    // The list beneath was not opened again, yet it must show the two works left and their new
    // sum.
    EXPECT_EQ(labelText(list->cards()[0], "workCount"), QStringLiteral("Работ: 2"));
    EXPECT_TRUE(labelText(list->cards()[0], "workSum").contains(QStringLiteral("234")))
        << labelText(list->cards()[0], "workSum").toStdString();
}

TEST_F(ReworkScreensTest, ThePageExportFailureShowsARedSnackBar)
{
    ReworkFixture f(w);
    auto* page = open<ProjectReworksDetailScreen>(
        Routes::reworksDetail, {{QStringLiteral("reworkId"), f.first}, {QStringLiteral("projectId"), f.project}});
    page->exportPdf(); // cancelled: nothing
    settle();
    // Cancelling is not a failure, so it must pass without a message.
    EXPECT_TRUE(w.snackText().isEmpty());
    // The path lies in a folder that does not exist, so this time the write itself fails.
    w.dialog->answer = w.folder.filePath(QStringLiteral("missing/agreement.pdf"));
    page->exportPdf();
    settle();
    EXPECT_FALSE(w.snackText().isEmpty());
    EXPECT_TRUE(w.share->calls.empty());
}

// Every text the rework pages set follows the interface language: in English none is
// Russian (the fixture's room and work names are data and stay as typed).
TEST_F(ReworkScreensTest, InEnglishNoTextIsRussian)
{
    // Chosen before any page is opened, so the pages are built in English from the start.
    w.scope->language().setLanguage(QStringLiteral("en"));
    ReworkFixture f(w);
    // Must list the room and work titles of the fixture. A new Russian title there has to be added
    // here too, or the test takes it for an untranslated text.
    const QStringList data {QStringLiteral("Кухня"), QStringLiteral("Коридор"), QStringLiteral("Ванная"),
        QStringLiteral("Штукатурка стен"), QStringLiteral("Грунтовка стен"), QStringLiteral("Стяжка пола")};
    // Gathers the texts and tooltips of labels and buttons, the texts of actions and the tooltip
    // of the floating button, and returns those with Cyrillic letters. Comparing the result with
    // an empty list makes a failure print the offending texts.
    auto russian = [&](QWidget* page) {
        QStringList texts;
        for (const QLabel* label : page->findChildren<QLabel*>())
            texts << label->text() << label->toolTip();
        for (const QAbstractButton* button : page->findChildren<QAbstractButton*>())
            texts << button->text() << button->toolTip();
        for (const QAction* action : page->findChildren<QAction*>())
            texts << action->text();
        // The cast is unchecked, so the lambda may be given only widgets that derive from Page.
        if (QWidget* floating = static_cast<Page*>(page)->floatingButton())
            texts << floating->toolTip();
        QStringList found;
        for (const QString& text : texts) {
            // A text that contains one of the known names is left out as a whole, even when other
            // words stand around it.
            const bool named
                = std::any_of(data.cbegin(), data.cend(), [&text](const QString& name) { return text.contains(name); });
            // One character from the Cyrillic block, U+0400 to U+04FF, is enough to report the
            // text.
            if (!named
                && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'\u0400' && c <= u'\u04FF'; }))
                found << text;
        }
        return found;
    };
    auto* list = open<ProjectReworksScreen>(Routes::reworks, {{QStringLiteral("projectId"), f.project}});
    EXPECT_EQ(russian(list), QStringList());
    auto* page = open<ProjectReworksDetailScreen>(
        Routes::reworksDetail, {{QStringLiteral("reworkId"), f.first}, {QStringLiteral("projectId"), f.project}});
    EXPECT_EQ(russian(page), QStringList());
    auto* send = new ReworkSend;
    w.nav()->push(send);
    // A refused deadline brings up the error text, so that message is checked for its language as
    // well.
    send->deadlineField()->setText(QStringLiteral("-1"));
    send->submit();
    QCoreApplication::processEvents();
    EXPECT_EQ(russian(send), QStringList());
}

TEST_F(ReworkScreensTest, TheSendScreenChecksTheDeadlineAndTheViewerExports)
{
    ReworkFixture f(w);
    // The send screen takes no rework id, so the rework's page is opened first over the same
    // holder.
    open<ProjectReworksDetailScreen>(
        Routes::reworksDetail, {{QStringLiteral("reworkId"), f.first}, {QStringLiteral("projectId"), f.project}});
    auto* send = new ReworkSend;
    w.nav()->push(send);
    QCoreApplication::processEvents();
    // The field starts with 7 days, while this rework was stored without a deadline.
    EXPECT_EQ(send->deadlineField()->text(), QStringLiteral("7"));
    EXPECT_FALSE(send->taxRows()->isVisible());

    // The one rule of a number of days: a whole number from 1 to 3 650.
    for (const QString& bad : {QStringLiteral("-1"), QStringLiteral("2.5"), QStringLiteral("семь"), QStringLiteral("0"),
             QStringLiteral("3651"), QStringLiteral("99999999999")}) {
        // 0 and 3651 lie just outside the two limits, and 99999999999 is too large for a 32-bit
        // integer. Each must be refused with the error shown and the screen kept open.
        send->deadlineField()->setText(bad);
        send->submit();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.nav()->currentPage(), send) << bad.toStdString();
        EXPECT_TRUE(send->deadlineError()->isVisible()) << bad.toStdString();
    }
    // The check comes before the export, so none of the refused values got as far as the save
    // dialog.
    EXPECT_TRUE(w.dialog->names.isEmpty());

    // A cancelled save closes the viewer again; the typed deadline is stored all the same.
    send->deadlineField()->setText(QStringLiteral("12"));
    send->taxSwitch()->setChecked(true);
    send->taxField()->setText(QStringLiteral("12,5"));
    send->submit();
    EXPECT_FALSE(send->deadlineError()->isVisible());
    // The dialog has no answer, so the viewer that submit() opened goes away and the send screen
    // is on top again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.nav()->currentPage() == send; }, 5000));
    EXPECT_EQ(w.dialog->names.size(), 1);
    EXPECT_EQ(TestAwait::await(ReworkRepository(*w.provider).getReworkById(f.first))->deadline, QStringLiteral("12"));

    // Tax switched off again keeps its percent but sends none; the viewer shows the file.
    send->taxSwitch()->setChecked(false);
    EXPECT_EQ(send->taxField()->text(), QStringLiteral("12,5"));
    // An empty deadline is allowed, unlike 0: the viewer opens with it, and it replaces the stored
    // 12 with an empty text.
    send->deadlineField()->setText(QString());
    w.dialog->answer = w.folder.filePath(QStringLiteral("agreement"));
    send->submit();
    auto* viewer = qobject_cast<ReworkViewer*>(w.nav()->currentPage());
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->options().includeTax);
    // The percent is still passed on with the tax off, so whoever reads the options must look at
    // includeTax first.
    EXPECT_DOUBLE_EQ(viewer->options().taxPercent, 12.5);
    EXPECT_EQ(viewer->options().deadline, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->mode() == DocumentViewerPage::Mode::Document; }, 10000));
    // The file has exactly the path that the dialog gave, here without an extension.
    EXPECT_EQ(viewer->file(), w.folder.filePath(QStringLiteral("agreement")));
    // The first try was cancelled before anything could be shared, so this is the only call.
    ASSERT_EQ(w.share->calls.size(), 1u);
    EXPECT_EQ(TestAwait::await(ReworkRepository(*w.provider).getReworkById(f.first))->deadline, QString());
}

TEST(ReworkScreenshots, RenderPages)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        setCurrencySymbol(QStringLiteral("₽"));
        ReworksWindow w;
        w.showIn(look, 1000);
        ReworkFixture f(w);
        // A second project in the same window, without reworks, supplies the page with the empty
        // hint.
        ReworkFixture empty(w, false);
        auto shoot = [&](const QString& name) { w.shoot(name, look); };
        w.nav()->pushNamed(
            QString::fromLatin1(Routes::reworks), QVariantMap {{QStringLiteral("projectId"), empty.project}});
        shoot(QStringLiteral("reworks_empty"));
        w.nav()->pushNamed(
            QString::fromLatin1(Routes::reworks), QVariantMap {{QStringLiteral("projectId"), f.project}});
        shoot(QStringLiteral("reworks_list"));
        w.nav()->pushNamed(QString::fromLatin1(Routes::reworksDetail),
            QVariantMap {{QStringLiteral("reworkId"), f.first}, {QStringLiteral("projectId"), f.project}});
        shoot(QStringLiteral("rework_detail"));
        auto* send = new ReworkSend;
        w.nav()->push(send);
        send->taxSwitch()->setChecked(true);
        // Refused on purpose, so that the shot shows the field with its error. The valid 10 that
        // follows lets the same screen go on to the viewer.
        send->deadlineField()->setText(QStringLiteral("-3"));
        send->submit();
        shoot(QStringLiteral("rework_send"));
        send->deadlineField()->setText(QStringLiteral("10"));
        w.dialog->answer = w.folder.filePath(QStringLiteral("agreement.pdf"));
        send->submit();
        auto* viewer = qobject_cast<ReworkViewer*>(w.nav()->currentPage());
        EXPECT_NE(viewer, nullptr);
        // The check above does not stop the run, so a missing viewer is skipped here and the
        // pointer is not followed.
        if (viewer) {
            // Until the document is ready the viewer would be shot in another state.
            EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->mode() == DocumentViewerPage::Mode::Document; }, 10000));
        }
        shoot(QStringLiteral("rework_viewer"));
    });
}

TEST_F(ReworkScreensTest, SendingAsksAboutAMissingContractor)
{
    ReworkFixture f(w);
    open<ProjectReworksDetailScreen>(
        Routes::reworksDetail, {{QStringLiteral("reworkId"), f.first}, {QStringLiteral("projectId"), f.project}});
    auto* send = new ReworkSend;
    w.nav()->push(send);
    QCoreApplication::processEvents();
    // The path is ready beforehand, so once the question is dealt with the export can run to its
    // end.
    w.dialog->answer = w.folder.filePath(QStringLiteral("agreement"));
    // The first function starts the sending; the second tells whether it went ahead, which shows
    // in the save dialog having been asked for a file.
    expectAskedAboutTheContractor(
        w, send, [&] { send->submit(); }, [&] { return !w.dialog->names.isEmpty(); });
    // The export may still be running after the question; it has to end before the window and its
    // folder are destroyed.
    ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
}
