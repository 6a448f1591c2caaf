/*
 * Drives the project page's export to a partner and its photo choice in a full window, with the
 * exporter and the URL launcher replaced by fakes. A test opens a project through the fixture,
 * tells the fake exporter what to answer, runs the export and then reads three places: the alerts
 * recorded by MessageBox, the addresses the launcher was given and the state of the button. The
 * fixture and the screen work on the same fake objects, so a setting changed between two exports,
 * or while one is held, reaches the screen without reopening it.
 */
#include "projects_window.h"

#include "core/services/lumora_pro_exporter.h"
#include "core/services/url_launcher.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/project_detail_screen.h"
#include "ui/widgets/message_box.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace {

// Address is the one outcome that returns. Other throws a plain std::logic_error, which is none of
// the exporter's own exception types, to cover the screen's catch-all path.
enum class Outcome { Address, Empty, TooLarge, Api, Network, Other };

// Answers with the address the test set or throws the outcome's exception; while
// `hold` runs, the export waits for it.
struct FakeExporter : LumoraProExporter {
    Outcome outcome = Outcome::Address;
    QString address = QStringLiteral("https://partner.example/drafts/7");
    QString apiMessage;
    int calls = 0;
    bool measurement = false;
    // Inactive unless a test starts it, so by default an export ends without suspending.
    QTimer hold;

    QCoro::Task<QString> export_(std::shared_ptr<AppLocalizations>, ProjectEntity, bool measurementMode) override
    {
        // Counted before the first suspension, so a test can read the number of started exports
        // while one is still held.
        ++calls;
        measurement = measurementMode;
        if (hold.isActive())
            co_await &hold;
        // The outcome is read after the hold, so a value set while the export waits still decides
        // how it ends.
        switch (outcome) {
        case Outcome::Empty:
            throw LumoraProEmptyEstimateException();
        case Outcome::TooLarge:
            throw LumoraProTooLargeException();
        case Outcome::Api:
            throw LumoraProApiException(apiMessage);
        case Outcome::Network:
            throw LumoraProNetworkException();
        case Outcome::Other:
            throw std::logic_error("unexpected");
        case Outcome::Address:
            break;
        }
        QString copy = address;
        co_return copy;
    }
};

class ProjectExportTest : public ::testing::Test {
protected:
    // The fakes go into the locator before open() starts a screen, because the screen must find
    // them there when it exports.
    ProjectExportTest()
    {
        w.container->locator().registerInstance<UrlLauncher>(launcher);
        // The local copy gives the lambda its own share of the fake, so the factory does not
        // depend on the fixture's this pointer.
        auto exporter = this->exporter;
        w.container->locator().registerFactory<LumoraProExporter>([exporter](ServiceLocator&) { return exporter; });
    }

    // Saves the mode before the page is pushed, so the page reads it on its first load. The checks
    // are EXPECT because a gtest ASSERT cannot be used in a function that returns a value; a null
    // page therefore fails twice, the second time after the full five seconds.
    ProjectDetailScreen* open(bool surveyor)
    {
        TestAwait::await(w.container->get<PreferenceStorage>()->setSurveyorMode(surveyor));
        const qint64 id = w.addProject(QStringLiteral("Flat"));
        w.addRoom(id, QStringLiteral("Kitchen"), 10.0);
        w.window->show();
        // The wizard lies underneath, so the project page is pushed over another page as in normal
        // use.
        w.window->start(QStringLiteral("wizard"));
        auto* page = qobject_cast<ProjectDetailScreen*>(
            w.window->navigator()->pushNamed(QStringLiteral("projects/detail"), id));
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return page && !page->isLoading() && page->hasRooms() && page->surveyorMode() == surveyor; }, 5000));
        return page;
    }

    ProjectsWindow w;
    std::shared_ptr<FakeExporter> exporter = std::make_shared<FakeExporter>();
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
};

TEST_F(ProjectExportTest, TheButtonShowsInSurveyorModeBetweenContractAndFinances)
{
    ProjectDetailScreen* page = open(false);
    // isHidden() reads the button's own flag, so a hidden parent cannot make this pass.
    EXPECT_TRUE(page->actionButton(QStringLiteral("lumoraExport"))->isHidden());
    TestAwait::await(w.container->get<PreferenceStorage>()->setSurveyorMode(true));
    // Back on top after a page over it: the mode switched elsewhere shows.
    w.window->navigator()->pushNamed(
        QStringLiteral("projects/edit"), QVariantMap {{QStringLiteral("id"), page->projectId()}});
    w.window->navigator()->pop();
    // The page reads the mode again asynchronously after the pop, hence the wait before the button
    // is looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->surveyorMode(); }, 5000));
    QPushButton* button = page->actionButton(QStringLiteral("lumoraExport"));
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), page->l10n()->lumora_pro_send_measurement());
    EXPECT_LT(page->actionButton(QStringLiteral("contract"))->y(), button->y());
    EXPECT_LT(button->y(), page->actionButton(QStringLiteral("finances"))->y());
}

TEST_F(ProjectExportTest, EachFailureShowsItsAlertAndTheButtonComesBack)
{
    ProjectDetailScreen* page = open(true);
    const auto loc = page->l10n();
    struct Case {
        Outcome outcome;
        QString apiMessage;
        QString alert;
    };
    // A message from the service is shown as it is, but one of blanks only, such as three spaces,
    // would give an empty alert, so the general network text takes its place. An exception of an
    // unknown type ends in that text too.
    const Case cases[] = {
        {Outcome::Empty, {}, loc->lumora_pro_empty()},
        {Outcome::TooLarge, {}, loc->lumora_pro_too_large()},
        {Outcome::Api, QStringLiteral("Quota exceeded"), QStringLiteral("Quota exceeded")},
        {Outcome::Api, QStringLiteral("   "), loc->lumora_pro_network_error()},
        {Outcome::Network, {}, loc->lumora_pro_network_error()},
        {Outcome::Other, {}, loc->lumora_pro_network_error()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert.toStdString());
        exporter->outcome = c.outcome;
        exporter->apiMessage = c.apiMessage;
        // The record of alerts is static and outlives a run, so it is emptied first; otherwise the
        // count of one below could include an older alert.
        MessageBox::takeAsked();
        TestAwait::await(page->exportToPartner());
        const auto asked = MessageBox::takeAsked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().title, loc->warning());
        EXPECT_EQ(asked.first().text, c.alert);
        EXPECT_FALSE(page->isExporting());
        EXPECT_TRUE(page->actionButton(QStringLiteral("lumoraExport"))->isEnabled());
    }
    // Holds the flag of the last export: surveyor mode asks for the measurement variant.
    EXPECT_TRUE(exporter->measurement);
    // The list is not cleared in the loop, so this covers the six failures together.
    EXPECT_TRUE(launcher->opened.isEmpty());
}

TEST_F(ProjectExportTest, OnlyAnAbsoluteWebAddressIsOpened)
{
    ProjectDetailScreen* page = open(true);
    const auto loc = page->l10n();
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"https://partner.example/drafts/7", true},
        {" HTTP://partner.example/d?id=1 ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/drafts/7", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        exporter->address = QString::fromLatin1(c.address);
        launcher->opened.clear();
        MessageBox::takeAsked();
        TestAwait::await(page->exportToPartner());
        EXPECT_EQ(launcher->opened.size(), c.opened ? 1 : 0);
        const auto asked = MessageBox::takeAsked();
        if (c.opened) {
            EXPECT_TRUE(asked.isEmpty());
        } else {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked.first().text, loc->lumora_pro_open_failed());
        }
    }
}

TEST_F(ProjectExportTest, APressWhileExportingStartsNothing)
{
    ProjectDetailScreen* page = open(true);
    QPushButton* button = page->actionButton(QStringLiteral("lumoraExport"));
    exporter->hold.setSingleShot(true);
    // A minute is far longer than the test, so the export stays in progress until the timer is
    // restarted below.
    exporter->hold.start(60000);
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked without a wait: the click has to mark the export as running before control returns
    // to the event loop.
    ASSERT_TRUE(page->isExporting());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->text().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);
    // Calls the method directly, past the disabled button, so the guard in the method itself is
    // tested as well.
    page->exportToPartner();
    EXPECT_EQ(exporter->calls, 1);
    // Restarting the awaited timer with zero makes it fire on the next pass of the event loop,
    // which resumes the one held export.
    exporter->hold.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isExporting(); }, 5000));
    EXPECT_EQ(exporter->calls, 1);
    EXPECT_EQ(launcher->opened.size(), 1);
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(ProjectExportTest, ThePhotoChoiceOffersTheCameraOnlyWhereThereIsOne)
{
    ProjectDetailScreen* page = open(false);
    for (bool camera : {false, true}) {
        SCOPED_TRACE(camera);
        w.picker->camera = camera;
        page->showPhotoChoice();
        QWidget* choice = nullptr;
        // The bar of the first round may still exist as a hidden child in the second, so the
        // visible one is picked rather than the first found.
        for (QWidget* bar : page->window()->findChildren<QWidget*>(QStringLiteral("photoChoice")))
            if (bar->isVisible())
                choice = bar;
        ASSERT_NE(choice, nullptr);
        EXPECT_NE(choice->findChild<QToolButton*>(QStringLiteral("gallery")), nullptr);
        EXPECT_EQ(choice->findChild<QToolButton*>(QStringLiteral("camera")) != nullptr, camera);
        // The file source: a cancelled pick changes nothing and closes the choice.
        QTest::mouseClick(choice->findChild<QToolButton*>(QStringLiteral("gallery")), Qt::LeftButton);
        // The bar is read right after the click, so the screen must hide it at once and may delete
        // it only later.
        EXPECT_FALSE(choice->isVisible());
    }
}

} // namespace
