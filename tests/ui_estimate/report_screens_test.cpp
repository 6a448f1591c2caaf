// The act screens over the act holder and a real database: the lists and their
// menus, the status dialog, the act page by room and by stage, the send screen and
// the viewer; and shots of each in both themes and both languages.

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "document_screens.h"
#include "loop_check.h"

#include "bloc/report/report_bloc.h"
#include "constants/constants.h"
#include "core/services/clock.h"
#include "core/services/interface_language.h"
#include "data/repository/report_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/reports/project_reports_detail_screen.h"
#include "ui/screens/reports/project_reports_screen.h"
#include "ui/screens/reports/report_parts.h"
#include "ui/screens/reports/report_send.h"
#include "ui/screens/reports/report_viewer.h"
#include "ui/themes/theme.h"
#include "ui/widgets/format_card.h"
#include "ui/widgets/message_box.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Runs the act holder with the window's own file dialog and share fakes, so tests can choose where
// a file goes and see what was shared. The braces fill the holder's services by position, so their
// order must follow its declaration.
struct ReportsWindow : DocumentWindow<ReportBloc> {
    ReportsWindow() { hold({dialog, share, prefs.storage(), folder.path(), std::make_shared<SystemClock>()}); }

    // Stores an act row and returns its id. It takes only the number of works from the list; tying
    // the works to the act is left to link().
    qint64 addAct(qint64 projectId, qint64 number, qint64 isExec, qint64 status, const QList<WorkEntity>& works)
    {
        ReportEntity act;
        act.projectUUID = projectUuid(projectId);
        act.number = number;
        act.isExec = isExec;
        act.status = status;
        // Built from project, kind and number: project 3, client act 1 gives act-3-0-1. The
        // fixture spells the same pattern when it links works, so both must change together.
        act.uuid = QStringLiteral("act-%1-%2-%3").arg(projectId).arg(isExec).arg(number);
        act.workCount = works.size();
        // Stored as 0 whatever the works cost. The stage test reads the sum back after opening the
        // act and expects the cards' total there.
        act.workSum = 0;
        // Fixed dates, not the clock's, keep the rows the same on every run.
        act.dateCreate = DateTimeValue::fromQDateTime(QDateTime(QDate(2026, 2, 3), QTime(10, 0)));
        act.dateUpdate = DateTimeValue::fromQDateTime(QDateTime(QDate(2026, 2, 5), QTime(10, 0)));
        return TestAwait::await(ReportRepository(*provider).insertReport(act));
    }
    // Links the works to a client act and an executor act at once.
    void link(QList<WorkEntity>& works, qint64 act, const QString& actUuid, qint64 execAct, const QString& execUuid)
    {
        // Writes both links, each by id and by uuid, into the caller's list as well as into the
        // database, so the fixture's copies match the stored rows.
        WorkRepository store(*provider);
        for (WorkEntity& w : works) {
            w.report = act;
            w.reportUUID = actUuid;
            w.reportExec = execAct;
            w.reportUUIDExec = execUuid;
            TestAwait::await(store.updateWork(w));
        }
    }
};

// A project with percent 10: two rooms, two stages and a work of no known stage, in
// client act 1 (status 2) and executor act 1; a second client act with a stray status.
struct ActFixture {
    qint64 project = 0;
    qint64 act = 0;
    qint64 execAct = 0;
    qint64 strayAct = 0;
    QList<WorkEntity> works;

    // The order matters: works need their room and stage ids, acts are counted from the works, and
    // linking needs the ids of both acts.
    explicit ActFixture(ReportsWindow& w)
    {
        project = w.projectWith(10, 0);
        const qint64 kitchen = w.addRoom(project, QStringLiteral("Кухня"), 12);
        const qint64 hall = w.addRoom(project, QStringLiteral("Коридор"), 5);
        const qint64 rough = w.addStep(QStringLiteral("Черновые работы"));
        const qint64 finish = w.addStep(QStringLiteral("Чистовые работы"));
        // Quantity comes before price: 2 × 1000 = 2000 and 1.5 × 500 = 750, in two different
        // stages of the same room.
        works << w.addWork(kitchen, QStringLiteral("Штукатурка стен"), 2, 1000, rough);
        works << w.addWork(kitchen, QStringLiteral("Покраска стен"), 1.5, 500, finish, 1, 700.0);
        // Stage 0 means no stage, which gives the page by stage its third block. 3.3 × 333.33 =
        // 1099.989 has a third decimal, so rounding only the cards or only the stored sum would
        // show in the totals test.
        works << w.addWork(hall, QStringLiteral("Стяжка пола"), 3.3, 333.33, 0, 2);
        act = w.addAct(project, 1, 0, 2, works);
        execAct = w.addAct(project, 1, 1, 0, works);
        w.link(
            works, act, QStringLiteral("act-%1-0-1").arg(project), execAct, QStringLiteral("act-%1-1-1").arg(project));
        // Has status 9 and no works, to show what the list does with a status it does not know.
        strayAct = w.addAct(project, 2, 0, 9, {});
    }
};

class ReportScreensTest : public DocumentScreensTest<ReportsWindow> {
protected:
    // Initialized after the base class, so the window already exists when the rows are written,
    // and each test starts with a project and acts of its own.
    ActFixture f {w};
};

} // namespace

TEST_F(ReportScreensTest, ListsColourTotalsByKindAndPercentAndDeleteAfterConfirming)
{
    auto* client = open<ProjectReportsScreen>(Routes::reports, {{QStringLiteral("projectId"), f.project}});
    // The project has three acts; the executor's one belongs to the other list.
    ASSERT_EQ(client->cards().size(), 2);
    // The estimate below is asked to reload the act links.
    EXPECT_FALSE(w.estimate->sent<EstimateInitEvent>().isEmpty());
    // The colour of a total tells the two kinds apart: the theme's primary colour for this client
    // act of a project with a percent, the body text colour for the executor's act.
    const QString accent = currentTheme(client).primary.name();
    const QString body = currentTheme(client).bodyText.name();
    auto total = [](QFrame* card) { return card->findChild<QLabel*>(QStringLiteral("total")); };
    EXPECT_TRUE(colourOf(total(client->cards()[0])).contains(accent));
    // A stray status shows as "Новый".
    EXPECT_EQ(client->cards()[1]->findChild<QLabel*>(QStringLiteral("statusBadge"))->text(), QStringLiteral("Новый"));

    auto* exec = open<ProjectReportsExecScreen>(Routes::reportsExec, {{QStringLiteral("projectId"), f.project}});
    ASSERT_EQ(exec->cards().size(), 1);
    EXPECT_TRUE(colourOf(total(exec->cards()[0])).contains(body));
    // An executor's act carries no status badge, so the search must find nothing.
    EXPECT_EQ(exec->cards()[0]->findChild<QLabel*>(QStringLiteral("statusBadge")), nullptr);

    // Cancelling the confirmation sends nothing; confirming deletes.
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    // The answer has to be queued before the menu is used, because nobody is there to press a
    // button in the box. It is set anew before the second try.
    exec->chooseMenu(0, QStringLiteral("delete"));
    ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
    EXPECT_EQ(exec->cards().size(), 1);
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    exec->chooseMenu(0, QStringLiteral("delete"));
    ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
    // An idle holder has finished its work, but events for the page may still be queued; they must
    // run before the cards are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(exec->cards().size(), 0);
}

// One change of status has to show in three places: the open act, the list still lying beneath it,
// and the stored row.
TEST_F(ReportScreensTest, TheStatusDialogSendsTheChosenStatusAndTheBadgesFollow)
{
    auto* client = open<ProjectReportsScreen>(Routes::reports, {{QStringLiteral("projectId"), f.project}});
    auto* detail = open<ProjectReportsDetailScreen>(
        Routes::reportsDetail, {{QStringLiteral("reportId"), f.act}, {QStringLiteral("isExec"), 0}});
    EXPECT_EQ(detail->statusBadge()->text(), QStringLiteral("На подписи"));
    detail->openStatusDialog();
    // Found right after the call, so openStatusDialog() must return while the dialog is still open
    // rather than wait for an answer.
    auto* dialog = detail->findChild<ReportStatusDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->choose(5);
    ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
    QCoreApplication::processEvents();
    EXPECT_EQ(detail->statusBadge()->text(), QStringLiteral("Оплачен"));
    EXPECT_EQ(client->cards()[0]->findChild<QLabel*>(QStringLiteral("statusBadge"))->text(), QStringLiteral("Оплачен"));
    // Reading the row back proves that the badges do not show a change kept only in memory.
    EXPECT_EQ(TestAwait::await(ReportRepository(*w.provider).getReportById(f.act))->status, 5);
}

TEST_F(ReportScreensTest, StageCardsAddUpToTheActTotalAndRoomsShowTheirWorks)
{
    // Type 1 groups the works by stage. The pages opened without a type group them by room.
    auto* byStage = open<ProjectReportsDetailScreen>(Routes::reportsDetail,
        {{QStringLiteral("reportId"), f.act}, {QStringLiteral("type"), 1}, {QStringLiteral("isExec"), 0}});
    const QList<double> sums = byStage->blockSums();
    ASSERT_EQ(sums.size(), 3); // two stages and the works without a stage
    const double total = std::accumulate(sums.cbegin(), sums.cend(), 0.0);
    // A missing sum becomes -1, which the total of these positive works cannot equal, so the check
    // fails instead of passing by chance.
    const double stored = TestAwait::await(ReportRepository(*w.provider).getReportById(f.act))->workSum.value_or(-1);
    EXPECT_NEAR(total, stored, 1e-9);
    EXPECT_NE(byStage->findChild<QFrame*>(QStringLiteral("withoutStage")), nullptr);
    // The client's act names the project's percent of 10 in its total, while the executor's act
    // further down has the plain label.
    EXPECT_EQ(byStage->totalLabel()->text(), currentAppLocalizations(byStage)->works_total_percent(10));

    auto* byRoom = open<ProjectReportsDetailScreen>(
        Routes::reportsDetail, {{QStringLiteral("reportId"), f.execAct}, {QStringLiteral("isExec"), 1}});
    // Three works but two blocks, since two of the works are in the kitchen.
    EXPECT_EQ(byRoom->blocks().size(), 2);
    EXPECT_EQ(byRoom->totalLabel()->text(), currentAppLocalizations(byRoom)->works_total() + QLatin1Char(':'));
    // Taking a work out after confirming.
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    // This is the hall's only work, so removing it takes the room's whole block away and leaves 1
    // of 2.
    byRoom->removeWork(*f.works[2].id);
    ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
    QCoreApplication::processEvents();
    EXPECT_EQ(byRoom->blocks().size(), 1);
}

TEST_F(ReportScreensTest, SendReadsThePercentAndReportsEveryOutcome)
{
    // The send screen is given no act id, so the act is first opened on its own page, over the
    // same holder.
    open<ProjectReportsDetailScreen>(Routes::reportsDetail, {{QStringLiteral("reportId"), f.act}});
    auto* send = new ReportSend;
    w.nav()->push(send);
    QCoreApplication::processEvents();
    EXPECT_TRUE(send->pdfCard()->isChecked());
    // The options are headed as the act's, not the estimate's.
    QStringList labels;
    for (const QLabel* label : send->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(send->l10n()->report_params())) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(labels.contains(send->l10n()->estimate_params()));
    EXPECT_FALSE(send->taxRows()->isVisible());
    send->taxSwitch()->setChecked(true);
    EXPECT_TRUE(send->taxRows()->isVisible());

    // A spreadsheet: the dialog is cancelled, then a write fails, then one succeeds.
    send->excelCard()->click();
    EXPECT_TRUE(send->excelCard()->isChecked());
    // Spaces around the number and a decimal comma are accepted: the viewer's options further down
    // hold 12.5.
    send->taxField()->setText(QStringLiteral(" 12,5 "));
    send->submit();
    ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
    // The fake dialog notes each request in names and has no answer yet, which counts as
    // cancelling. So it was asked once and nothing was shared.
    EXPECT_EQ(w.dialog->names.size(), 1);
    EXPECT_TRUE(w.share->calls.empty());
    // The folder named missing does not exist, so the write fails after a path was chosen. The
    // user gets a message and nothing is shared.
    w.dialog->answer = w.folder.filePath(QStringLiteral("missing/act"));
    send->submit();
    ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.snackText().isEmpty());
    EXPECT_TRUE(w.share->calls.empty());
    w.dialog->answer = w.folder.filePath(QStringLiteral("act"));
    send->submit();
    ASSERT_TRUE(TestAwait::idleWithin(5000, w.holder));
    ASSERT_EQ(w.share->calls.size(), 1u);
    // The answer had no extension; the export added .xlsx to it.
    EXPECT_EQ(w.share->calls[0].paths.first(), w.folder.filePath(QStringLiteral("act.xlsx")));
    // A spreadsheet leaves the user on the send screen, unlike a PDF, which moves on to the
    // viewer.
    EXPECT_EQ(w.nav()->currentPage(), send);

    // A PDF opens the viewer; a cancelled dialog closes it again.
    w.dialog->answer.reset();
    send->pdfCard()->click();
    send->submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.nav()->currentPage() == send; }, 5000));
    // Three spreadsheet tries and this PDF make four requests. The share count is still 1, from
    // the spreadsheet that succeeded.
    EXPECT_EQ(w.dialog->names.size(), 4);
    EXPECT_EQ(w.share->calls.size(), 1u);

    // Written: the viewer shows the file.
    w.dialog->answer = w.folder.filePath(QStringLiteral("act-pdf"));
    send->submit();
    // The viewer is already the current page when submit() returns, so its options can be read
    // before the file is written.
    auto* viewer = qobject_cast<ReportViewer*>(w.nav()->currentPage());
    ASSERT_NE(viewer, nullptr);
    EXPECT_DOUBLE_EQ(viewer->options().taxPercent, 12.5);
    EXPECT_TRUE(viewer->options().includeTax);
    // The path is checked only after the viewer has switched to showing a document, which takes
    // the writing of the file first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->mode() == DocumentViewerPage::Mode::Document; }, 10000));
    EXPECT_EQ(viewer->file(), w.folder.filePath(QStringLiteral("act-pdf.pdf")));
}

// Each look gets a new window and fixture. The pages are pushed one over another without going
// back, and each is shot while it is on top.
TEST(ReportScreenshots, RenderPages)
{
    TARVIK_SHOTS_OR_SKIP();
    TestShots::forEachLook([&](const TestShots::Look& look) {
        setCurrencySymbol(QStringLiteral("₽"));
        ReportsWindow w;
        w.showIn(look, 1000);
        ActFixture f(w);
        auto shoot = [&](const QString& name) { w.shoot(name, look); };
        w.nav()->pushNamed(
            QString::fromLatin1(Routes::reports), QVariantMap {{QStringLiteral("projectId"), f.project}});
        shoot(QStringLiteral("reports_client"));
        w.nav()->pushNamed(
            QString::fromLatin1(Routes::reportsExec), QVariantMap {{QStringLiteral("projectId"), f.project}});
        shoot(QStringLiteral("reports_exec"));
        auto* detail
            = qobject_cast<ProjectReportsDetailScreen*>(w.nav()->pushNamed(QString::fromLatin1(Routes::reportsDetail),
                QVariantMap {{QStringLiteral("reportId"), f.act}, {QStringLiteral("type"), 1}}));
        shoot(QStringLiteral("report_detail_stage"));
        detail->openStatusDialog();
        QApplication::processEvents();
        // The dialog is saved on its own at a fixed size, apart from the page behind it.
        if (auto* dialog = detail->findChild<ReportStatusDialog*>()) {
            dialog->resize(320, 380);
            EXPECT_TRUE(TestShots::save(dialog, QStringLiteral("report_status_dialog") + look.suffix()));
            // Closed without a choice, so the act keeps its status for the next shots.
            dialog->reject();
        }
        // The same act again, now without a type, which shows it by room.
        w.nav()->pushNamed(
            QString::fromLatin1(Routes::reportsDetail), QVariantMap {{QStringLiteral("reportId"), f.act}});
        shoot(QStringLiteral("report_detail_room"));
        auto* send = new ReportSend;
        w.nav()->push(send);
        // Switched on so that the tax rows, hidden by default, are in the picture.
        send->taxSwitch()->setChecked(true);
        shoot(QStringLiteral("report_send"));
    });
}
