/*
 * Tests the project list in a full window: what the cards show, how search, filter and scrolling
 * change them, and where the menu, the buttons and the back action lead. Rows are usually written
 * before open() starts the screen, and then the test acts on widgets or on the screen's own
 * methods. Results are read from the cards, the navigator, the database and the recorded usage
 * events. Much of the screen's work is asynchronous, so a check that follows a new search or a
 * load waits for the expected state instead of reading it at once.
 */
#include "projects_window.h"

#include "constants/constants.h"
#include "constants/constants_localized.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/photo_file.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/project_edit_screen.h"
#include "ui/screens/projects/projects_screen.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/tour_overlay.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the cards on screen; a caller that does not care about the order sorts the
// result.
QStringList titles(ProjectsScreen* screen)
{
    QStringList out;
    for (ProjectCard* card : screen->cards())
        out << card->titleLabel()->text();
    return out;
}

class ProjectsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first-start mark is kept per run of the program, so without this reset only the
        // first test to open the screen would see a first start.
        ProjectsScreen::resetFirstStart();
        // Ten minutes, so the tour does not appear over the list in tests that are not about it.
        w.container->timings().projectsTourDelayMs = 600000;
        // Throws away alerts left over from an earlier test, since the record is static.
        MessageBox::takeAsked();
    }

    // Returns once the loader is gone, so cards or the empty text can be read directly. It reports
    // problems with EXPECT because it returns a value, and a null screen would crash in the wait.
    ProjectsScreen* open()
    {
        w.window->show();
        w.window->start(QStringLiteral("projects"));
        auto* screen = qobject_cast<ProjectsScreen*>(w.window->navigator()->currentPage());
        EXPECT_NE(screen, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->showsLoader(); }, 5000));
        return screen;
    }

    ProjectsWindow w;
};

TEST_F(ProjectsScreenTest, AnEmptyListShowsTheProminentBannerAndTheFirstStartIsAnnouncedOncePerRun)
{
    ProjectsScreen* screen = open();
    ASSERT_NE(screen->banner(), nullptr);
    EXPECT_TRUE(screen->banner()->isProminent());
    ASSERT_NE(screen->emptyLabel(), nullptr);
    EXPECT_EQ(screen->emptyLabel()->text(), screen->l10n()->project_list_empty());
    EXPECT_TRUE(screen->cards().isEmpty());
    EXPECT_EQ(w.sync->described, QStringList {QStringLiteral("SyncSettingsEvent")});
    // Opening the list for the first time in a run refreshes the account once; the same count is
    // expected again after the second start.
    EXPECT_EQ(w.session->refreshes, 1);
    // The screen view is reported some time after the page opens, so it needs a wait.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w.sink->events.contains(QStringLiteral("screen_view: projects")); }, 2000));

    // A second start of the screen in the same run announces nothing again.
    w.window->navigator()->pushNamedAndRemoveUntil(QStringLiteral("projects"), [](const Page*) { return false; });
    auto* again = qobject_cast<ProjectsScreen*>(w.window->navigator()->currentPage());
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, screen);
    // The second start has run once its own screen view is reported.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.sink->events.count(QStringLiteral("screen_view: projects")) == 2; }, 2000));
    EXPECT_EQ(w.sync->described, QStringList {QStringLiteral("SyncSettingsEvent")});
    EXPECT_EQ(w.session->refreshes, 1);
}

TEST_F(ProjectsScreenTest, CardsShowTitleAddressStatusAndDateUnderTheCompactBanner)
{
    w.addProject(QStringLiteral("Flat A"), 2);
    // Three null strings make a project with no address at all, the opposite of the full address
    // of the first one.
    w.addProject(QStringLiteral("Bare"), 5, QString(), QString(), QString());
    ProjectsScreen* screen = open();
    ASSERT_NE(screen->banner(), nullptr);
    EXPECT_FALSE(screen->banner()->isProminent());
    EXPECT_EQ(screen->emptyLabel(), nullptr);
    const auto loc = screen->l10n();
    const QStringList statuses = getProjectStatusList(*loc);
    QStringList addresses;
    for (ProjectCard* card : screen->cards()) {
        addresses << card->addressLabel()->text();
        // A project without a status counts as status 0, both for the text and for the colour.
        const int status = int(card->project().status.value_or(0));
        EXPECT_EQ(card->statusLabel()->text(), QStringLiteral("⬤ ") + statuses.at(status));
        // The style sheet must hold the colour in the form with alpha first: status 2 is
        // 0xFF66CDAA, so "#ff66cdaa" is looked for.
        EXPECT_TRUE(card->statusLabel()->styleSheet().contains(getProjectStatusColor(status).name(QColor::HexArgb)));
        EXPECT_EQ(card->dateLabel()->text(), QStringLiteral("09.03.2024"));
    }
    // Only the parts that have a value, each in the language's pattern; nothing at all
    // for a project without an address.
    EXPECT_TRUE(addresses.contains(
        QStringLiteral("Lenina, %1, %2")
            .arg(loc->project_address_house(QStringLiteral("5")), loc->project_address_flat(QStringLiteral("12")))))
        << addresses.join(u'|').toStdString();
    EXPECT_TRUE(addresses.contains(QString())) << addresses.join(u'|').toStdString();
    // The street stands in the line as its bare name, without the label that the forms use for it.
    EXPECT_FALSE(addresses.join(u'|').contains(loc->project_street()));
}

// A lone card in a list with room to spare keeps its own height: the spare room stays
// below it.
TEST_F(ProjectsScreenTest, ALoneCardKeepsItsOwnHeight)
{
    w.addProject(QStringLiteral("Flat A"), 2);
    // Much taller than one card needs, so a layout that stretched the card would show it.
    w.window->resize(420, 900);
    ProjectsScreen* screen = open();
    ASSERT_EQ(screen->cards().size(), 1);
    ProjectCard* card = screen->cards().first();
    // Pending layout requests are delivered by hand in each round, so the width and height
    // measured below are those of a finished layout.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return card->isVisible() && card->width() > 0;
        },
        5000));
    // Compared with the height the card asks for at its actual width, since wrapped text makes the
    // height depend on the width.
    EXPECT_LE(card->height(), card->heightForWidth(card->width()));
}

// Cards built for one list show the projects of the next one: every card shows its
// own project's texts, status colour and photo, and opens that project.
TEST_F(ProjectsScreenTest, EachSearchShowsItsOwnProjectsInTheCards)
{
    // The photo is stored as a bare file name in the project, so the file has to lie in the
    // documents folder for the card to find it.
    const QString folder = PhotoFile::documentsFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QDir(folder).filePath(QStringLiteral("red-kitchen.png"))));
    const qint64 kitchen = w.addProject(QStringLiteral("Kitchen"), 2, QStringLiteral("Mira"), QStringLiteral("7"));
    // addProject() takes no photo, so the row is read back, changed and written again. The id
    // comes with it, which makes the update hit the same row.
    ProjectEntity withPhoto = *TestAwait::await(ProjectRepository(*w.provider).getProject(kitchen));
    withPhoto.photo = QStringLiteral("red-kitchen.png");
    TestAwait::await(ProjectRepository(*w.provider).updateProject(withPhoto));
    const qint64 bathroom = w.addProject(QStringLiteral("Bathroom"), 5);
    w.addProject(QStringLiteral("Hall"), 1);
    ProjectsScreen* screen = open();
    const auto loc = screen->l10n();
    const QStringList statuses = getProjectStatusList(*loc);
    // Samples one pixel of the picture on the card. With no pixmap, or a smaller one, pixelColor()
    // gives an invalid colour, which is not equal to red.
    const auto centre = [](ProjectCard* card) { return card->photoLabel()->pixmap().toImage().pixelColor(40, 40); };

    struct Case {
        QString search;
        QStringList titles;
    };
    // The order matters: the list goes from one card to three, back to one, to two and to one, so
    // cards are added, dropped and filled with other projects. "len" finds Bathroom and Hall
    // through their street Lenina, whatever the case, but not Kitchen, which is in Mira.
    const QList<Case> cases {
        {QStringLiteral("Bath"), {QStringLiteral("Bathroom")}},
        {QString(), {QStringLiteral("Bathroom"), QStringLiteral("Hall"), QStringLiteral("Kitchen")}},
        {QStringLiteral("Kit"), {QStringLiteral("Kitchen")}},
        {QStringLiteral("len"), {QStringLiteral("Bathroom"), QStringLiteral("Hall")}},
        {QStringLiteral("Mira"), {QStringLiteral("Kitchen")}},
    };
    for (const Case& c : cases) {
        screen->searchField()->setText(c.search);
        // The titles are compared sorted, because the order of the list is not the subject here.
        // The expected lists are therefore written in alphabetical order.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QStringList shown = titles(screen);
                shown.sort();
                return !screen->showsLoader() && shown == c.titles;
            },
            5000))
            << c.search.toStdString() << ": " << titles(screen).join(u'|').toStdString();
        for (ProjectCard* card : screen->cards()) {
            const ProjectEntity& project = card->project();
            const int status = int(project.status.value_or(0));
            EXPECT_EQ(card->titleLabel()->text(), project.title.value_or(QString()));
            EXPECT_EQ(card->addressLabel()->text(), ProjectCard::addressLine(project, *loc));
            EXPECT_EQ(card->statusLabel()->text(), QStringLiteral("⬤ ") + statuses.at(status));
            EXPECT_TRUE(
                card->statusLabel()->styleSheet().contains(getProjectStatusColor(status).name(QColor::HexArgb)));
            // Only Kitchen has a photo. Its card may load it late, so it is waited for; the other
            // cards are read at once, so a red picture left from an earlier project would be
            // caught.
            if (project.id == kitchen)
                EXPECT_TRUE(QTest::qWaitFor([&] { return centre(card) == QColor(Qt::red); }, 5000));
            else
                EXPECT_NE(centre(card), QColor(Qt::red)) << project.title->toStdString();
            EXPECT_TRUE(card->isVisibleTo(screen));
        }
    }

    // The one card left opens the project it shows.
    w.sink->events.clear();
    // The last search was "Mira", so the single card shows Kitchen and the event must carry that
    // id.
    QTest::mouseClick(screen->cards().first(), Qt::LeftButton);
    EXPECT_EQ(w.sink->events.last(), QStringLiteral("project_view: %1").arg(kitchen));
    // Back to the list, so that the next search is made on the visible screen.
    w.window->navigator()->pop();

    // A menu choice is for the project shown when the menu opened, even when a new list
    // has come meanwhile.
    screen->searchField()->setText(QStringLiteral("Bath"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return titles(screen) == QStringList {QStringLiteral("Bathroom")} && !screen->showsLoader(); }, 5000));
    // The menu is kept by pointer through the next search, so it has to survive the change of the
    // list.
    QMenu* menu = screen->cards().first()->menuButton()->menu();
    // popup() returns at once, unlike exec(), which would block the test until the menu closed.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    // Changes the list while the menu is open: the card that showed Bathroom may now show Kitchen.
    screen->searchField()->setText(QStringLiteral("Kit"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return titles(screen) == QStringList {QStringLiteral("Kitchen")} && !screen->showsLoader(); }, 5000));
    w.sink->events.clear();
    menu->actions().at(1)->trigger(); // edit
    menu->close();
    // The choice may be carried out after trigger() has returned, so the event is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.sink->events.isEmpty(); }, 5000));
    // The id of Bathroom, which was shown when the menu opened, and not that of Kitchen, which is
    // shown now.
    EXPECT_EQ(w.sink->events.last(), QStringLiteral("project_edit: %1").arg(bathroom));
    w.window->navigator()->pop();
}

TEST_F(ProjectsScreenTest, StatusColoursOfTheList)
{
    // Written as alpha, red, green, blue, the layout that rgba() returns, so a lost or changed
    // alpha fails as well as a wrong hue.
    const QList<std::pair<int, QRgb>> table {{0, 0xFF808080}, {1, 0xFF87CEEB}, {2, 0xFF66CDAA}, {3, 0xFF32CD32},
        {4, 0xFFFFEBCD}, {5, 0xFFDB4432}, {6, 0xFFB0E2FF}, {7, 0xFF103B0F}};
    for (const auto& [status, colour] : table)
        EXPECT_EQ(getProjectStatusColor(status).rgba(), colour) << status;
}

TEST_F(ProjectsScreenTest, SearchAndFilterNarrowTheListAndReportAsTheyShould)
{
    w.addProject(QStringLiteral("Kitchen"));
    w.addProject(QStringLiteral("Bathroom"));
    w.addProject(QStringLiteral("Old office"), 7);
    ProjectsScreen* screen = open();
    // The bloc from the window's own scope, so its search text is the one that the screen has set.
    auto projects = w.scope->holder<ProjectsBloc>();
    EXPECT_EQ(titles(screen).size(), 2); // position 0 leaves the archived out
    w.sink->events.clear();

    // Sends one key at a time, so the search is reported for "K" and again for "Ki".
    QTest::keyClicks(screen->searchField(), QStringLiteral("Ki"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return titles(screen) == QStringList {QStringLiteral("Kitchen")}; }, 5000));
    EXPECT_EQ(w.sink->events, (QStringList {QStringLiteral("search: K"), QStringLiteral("search: Ki")}));

    QTest::mouseClick(screen->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return titles(screen).size() == 2; }, 5000));
    EXPECT_EQ(w.sink->events.size(), 2); // clearing reports no search
    // The "?" tells a missing search text from an empty one: clearing must leave an empty text,
    // and no value at all would fail.
    EXPECT_EQ(projects->searchText().value_or(QStringLiteral("?")), QString());

    // This is a position in the filter list, not a status. Position 0 is the general view, so the
    // statuses come one place later and position 8 shows status 7.
    screen->chooseStatus(8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return titles(screen) == QStringList {QStringLiteral("Old office")}; }, 5000));
    EXPECT_EQ(w.sink->events.last(),
        QStringLiteral("filter: project_status=") + getProjectSearchStatusList(*screen->l10n()).at(8));

    // The engine taking projects over from the server makes the list search again.
    w.addProject(QStringLiteral("From server"), 7);
    // The new row is already in the database but not yet in the list. The state change alone
    // triggers the search, which then finds two archived projects.
    w.sync->setState(QStringLiteral("SyncProjectState"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return titles(screen).size() == 2; }, 5000));
}

TEST_F(ProjectsScreenTest, DeleteOnlyAfterYesThenListAndServerNoticeForTheSameProject)
{
    const qint64 id = w.addProject(QStringLiteral("Doomed"));
    ProjectsScreen* screen = open();
    ASSERT_EQ(screen->cards().size(), 1);
    // A copy, because the card may be filled with another project or removed when the list
    // changes.
    const ProjectEntity project = screen->cards().first()->project();
    w.sync->clear();
    w.sink->events.clear();

    // The answer has to be set before the action, as the question is asked during the call below.
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    screen->chooseCardAction(project, QStringLiteral("delete"));
    EXPECT_EQ(MessageBox::takeAskedTitles(), QStringList {screen->l10n()->project_delete_question()});
    EXPECT_TRUE(w.sync->described.isEmpty());
    // A dismissed question leaves no trace: no usage event, so the deletion has not begun.
    EXPECT_TRUE(w.sink->events.isEmpty());

    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    screen->chooseCardAction(project, QStringLiteral("delete"));
    // The event is there as soon as the call returns, while the list and the row need more time.
    EXPECT_EQ(w.sink->events, QStringList {QStringLiteral("project_delete: %1").arg(id)});
    EXPECT_EQ(w.sync->described, QStringList {QStringLiteral("SyncProjectDeleteEvent uuid=uuid-Doomed")});
    // The prominent banner belongs to an empty list, so its appearance shows that the list was
    // read again after the deletion.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->banner() && screen->banner()->isProminent(); }, 5000));
    // An empty optional means the row is gone from the database and not just from the screen.
    EXPECT_FALSE(TestAwait::await(ProjectRepository(*w.provider).getProject(id)).has_value());
}

TEST_F(ProjectsScreenTest, CardMenuAndAddButtonOpenTheirRoutes)
{
    const qint64 id = w.addProject(QStringLiteral("One"));
    ProjectsScreen* screen = open();
    const ProjectEntity project = screen->cards().first()->project();
    Navigator* nav = w.window->navigator();
    w.sync->clear();
    w.sink->events.clear();

    struct Case {
        QString value;
        QString event;
        QString route;
    };
    // Editing and copying open the same route and the same form, so only the usage event tells
    // them apart.
    const QList<Case> cases {
        {QStringLiteral("edit"), QStringLiteral("project_edit: %1").arg(id), QStringLiteral("projects/edit")},
        {QStringLiteral("copy"), QStringLiteral("project_copy: %1").arg(id), QStringLiteral("projects/edit")},
    };
    for (const Case& c : cases) {
        screen->chooseCardAction(project, c.value);
        EXPECT_EQ(w.sink->events.last(), c.event);
        EXPECT_EQ(nav->currentPage()->routeName(), c.route);
        EXPECT_EQ(nav->currentPage()->screenName(), QStringLiteral("ProjectEditScreen")) << c.value.toStdString();
        // Each case has to start from the list, and the pages would pile up without this.
        nav->pop();
    }

    screen->chooseCardAction(project, QStringLiteral("sync"));
    EXPECT_EQ(w.sync->described, QStringList {QStringLiteral("SyncProjectEvent projectId=%1").arg(id)});
    // Syncing is reported like the other choices but is started from the list, so there is no page
    // to pop afterwards.
    EXPECT_EQ(w.sink->events.last(), QStringLiteral("project_sync: %1").arg(id));

    auto bloc = w.scope->holder<ProjectBloc>();
    // Opens the project in the shared bloc first, so there is something to forget when the add
    // button is pressed. Without it a blank form would prove nothing.
    bloc->add(ProjectInitEvent {id, 0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->currentProject() != nullptr; }, 5000));
    // The open project is forgotten, so the form prepares a blank one.
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    EXPECT_EQ(w.sink->events.last(), QStringLiteral("project_create"));
    auto* form = qobject_cast<ProjectEditScreen*>(nav->currentPage());
    ASSERT_NE(form, nullptr);
    // The form fills its fields after loading, so an empty title read earlier could pass by
    // accident.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isLoading(); }, 5000));
    EXPECT_TRUE(form->line(QStringLiteral("title"))->text().isEmpty());
    // A blank project has no id until it is saved, so the id of the open project must be gone.
    EXPECT_FALSE(bloc->currentProject()->id.has_value());
    nav->pop();

    QTest::mouseClick(screen->cards().first(), Qt::LeftButton);
    EXPECT_EQ(w.sink->events.last(), QStringLiteral("project_view: %1").arg(id));
    EXPECT_EQ(nav->currentPage()->routeName(), QStringLiteral("projects/detail"));
    nav->pop();

    QTest::mouseClick(screen->banner(), Qt::LeftButton);
    EXPECT_EQ(w.sink->events.last(), QStringLiteral("wizard_banner_tap"));
    EXPECT_EQ(nav->currentPage()->routeName(), QStringLiteral("wizard"));
    nav->pop();

    screen->uploadProjects(true);
    EXPECT_EQ(nav->currentPage()->routeName(), QStringLiteral("sync_data"));
    EXPECT_EQ(nav->currentPage()->screenName(), QStringLiteral("SyncDataScreen"));
}

TEST_F(ProjectsScreenTest, TheTutorialPointsAtTheSideMenuButtonAndIsRememberedWhenSkipped)
{
    // Replaces the long delay of SetUp() and has to come before open(), so that the tour starts
    // almost at once.
    w.container->timings().projectsTourDelayMs = 1;
    ProjectsScreen* screen = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->tour() != nullptr; }, 5000));
    EXPECT_EQ(screen->tour()->currentIdentifier(), QStringLiteral("MenuButton"));
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("tutorial_start: projects")));
    screen->tour()->skip();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w.sink->events.contains(QStringLiteral("tutorial_skip: projects")); }, 2000));
    auto storage = w.container->get<PreferenceStorage>();
    // Waits for the key in the store itself, because the skip is written asynchronously and
    // reading the setting too early would find nothing.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w.prefs.store->containsKey(QStringLiteral("tutorialProjectsShown")); }, 2000));
    // Reads the stored value through the typed getter: the key must hold true, and a missing value
    // counts as a failure.
    EXPECT_TRUE(TestAwait::await(storage->getTutorialProjectsShown()).value_or(false));
}

} // namespace

namespace {

TEST_F(ProjectsScreenTest, ALongListBuildsItsCardsAsItScrolls)
{
    // The numbers are padded to two digits, P00 to P39, so the titles are distinct and sort in
    // numeric order.
    for (int i = 0; i < 40; ++i)
        w.addProject(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
    ProjectsScreen* screen = open();
    const int first = int(screen->cards().size());
    // The first batch is more than nothing and less than the whole list; its exact size depends on
    // the window's height and is left open.
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 40);
    // The screen may hold several scroll areas, so the right one is found by its content: the
    // widget that is the parent of the cards.
    QScrollArea* scroll = nullptr;
    for (auto* area : screen->findChildren<QScrollArea*>())
        if (area->widget() == screen->cards().first()->parentWidget())
            scroll = area;
    ASSERT_NE(scroll, nullptr);
    // Each round handles pending events first, so the layout has grown the range before the bar
    // jumps to its new end, which asks for more cards. Twenty rounds are the limit, so a list that
    // stops growing fails below instead of looping for ever.
    for (int i = 0; i < 20 && screen->cards().size() < 40; ++i) {
        QApplication::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    EXPECT_EQ(screen->cards().size(), 40);
}

TEST_F(ProjectsScreenTest, ABackActionLeavesOnlyWhenRepeatedWhileTapToExitShows)
{
    ProjectsScreen* screen = open();
    Navigator* nav = w.window->navigator();
    // The list is the only page, so a back action has nothing to pop and becomes a question of
    // leaving the app.
    ASSERT_EQ(nav->depth(), 1);
    // Connected before the first back action, so a request to leave that came too early would be
    // counted.
    QSignalSpy leave(nav, &Navigator::leaveRequested);
    TestAwait::await(nav->backAction());
    EXPECT_EQ(leave.count(), 0);
    EXPECT_EQ(nav->currentPage(), screen);
    // The hint is looked up in the window and not in the screen, as it need not be a child of the
    // page.
    const auto* snack = w.window->findChild<QLabel*>(QStringLiteral("snackBar"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), screen->l10n()->tap_to_exit());
    // Follows at once, while the hint is still showing, so this one counts as the repeat and asks
    // to leave.
    TestAwait::await(nav->backAction());
    EXPECT_EQ(leave.count(), 1);
}

} // namespace

// A list that cannot be read ends in its error text, not on the loader for ever.
TEST_F(ProjectsScreenTest, AReadFailureShowsTheErrorInsteadOfTheLoader)
{
    // Renaming the table makes the query for the list fail while the database stays open. It has
    // to happen before the screen starts, or the first read would succeed.
    TestDatabase::exec(*w.provider, QStringLiteral("ALTER TABLE Project RENAME TO ProjectGone"));
    w.window->show();
    w.window->start(QStringLiteral("projects"));
    auto* screen = qobject_cast<ProjectsScreen*>(w.window->navigator()->currentPage());
    ASSERT_NE(screen, nullptr);
    QLabel* error = nullptr;
    // The label is captured by reference, so the pointer found in the last round is the one used
    // after the wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            error = screen->findChild<QLabel*>(QStringLiteral("errorText"));
            return error != nullptr;
        },
        5000));
    EXPECT_FALSE(screen->showsLoader());
    EXPECT_TRUE(error->text().startsWith(screen->l10n()->list_read_failed())) << error->text().toStdString();
    // The table name is expected after the translated opening, so the text keeps the detail of the
    // failure and not only the general message.
    EXPECT_TRUE(error->text().contains(QStringLiteral("Project"))) << error->text().toStdString();
}
