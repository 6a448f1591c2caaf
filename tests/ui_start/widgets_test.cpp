/*
 * Drives the start window and the shared widgets through simulated clicks, drags and keys, then
 * checks the state they leave behind. The drawer tests build a window with fakes, push a host page
 * carrying the side menu, open the menu and read the navigator, the session and the preference
 * storage. The drawer's tour delay has to be set before the menu opens, and what follows an
 * opening comes through the event loop, so those tests poll or pump events. The list, button, tour
 * and label tests work mostly on bare widgets. The last but one test walks the same screens and
 * saves pictures instead.
 */
#include "start_fakes.h"
#include "test_shots.h"

#include "await_task.h"
#include "constants/constants.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/welcome/main_screen.h"
#include "ui/screens/welcome/welcome_screen.h"
#include "ui/themes/theme.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/drawer_widget.h"
#include "ui/widgets/loader_widget.h"
#include "ui/widgets/max_gradient_button.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/reorder_bookkeeping.h"
#include "ui/widgets/reorderable_list_simple.h"
#include "ui/widgets/svg_picture.h"
#include "ui/widgets/tour_overlay.h"
#include "ui/widgets/wrapping_label.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using TestAwait::await;

namespace {

using Key = ReorderBookkeeping::Key;

// A page hosting the side menu under the given route name.
struct HostPage : Page {
    // Declared before the drawer because members are initialised in declaration order and the
    // drawer's initialiser is handed this bar.
    AppBar* bar = new AppBar(this);
    DrawerWidget* drawer;
    explicit HostPage(const QString& route)
        : drawer(DrawerWidget::attach(this, bar, route))
    {
    }
};

// Puts the host on the navigator, names its route, shows the window and only then opens the menu.
// The route goes in twice: the drawer takes it to mark its selected entry, and the page keeps it
// as the name the tests read back from the navigator.
HostPage* openHost(StartWindow& w, const QString& route)
{
    auto* host = new HostPage(route);
    w.window->navigator()->push(host);
    host->setRouteName(route);
    w.window->show();
    host->drawer->open();
    return host;
}

} // namespace

// Feeds the bookkeeping the rows passed during a drag and checks the one report at the end, which
// holds the start and end index of the dragged row.
TEST(ReorderBookkeeping, OneReportPerDragThatPassedARow)
{
    struct Case {
        const char* name;
        QList<QList<Key>> steps; // (dragged, target) pairs
        Key dragged;
        // The pair is (start index, end index). An empty value means that no row was passed, which
        // differs from a drag that came back to its start and reports equal indexes.
        std::optional<std::pair<int, int>> report;
    };
    // Each pass swaps the dragged key with its target. For "row 0 below row 2" the order goes 1 2
    // 3, then 2 1 3, then 2 3 1, so key 1 went from index 0 to 2. "There and back" continues with
    // 2 1 3 and 1 2 3 and ends as {0, 0}.
    for (const Case& c : {Case {"single row, no pass", {}, 1, std::nullopt},
             Case {"row 0 below row 2", {{1, 2}, {1, 3}}, 1, std::pair {0, 2}},
             Case {"there and back", {{1, 2}, {1, 3}, {1, 3}, {1, 2}}, 1, std::pair {0, 0}},
             Case {"row 2 to the top", {{3, 2}, {3, 1}}, 3, std::pair {2, 0}}}) {
        ReorderBookkeeping book;
        book.reset({1, 2, 3});
        for (const QList<Key>& step : c.steps)
            book.move(step[0], step[1]);
        EXPECT_EQ(book.end(c.dragged), c.report) << c.name;
        // Ending the drag consumes it, so a second call for the same key has nothing left to
        // report.
        EXPECT_EQ(book.end(c.dragged), std::nullopt) << c.name << ": the report is made once";
    }
    // There and back: the working order is the caller's again.
    ReorderBookkeeping book;
    book.reset({1, 2, 3});
    // One call may pass several rows: key 1 takes the place of key 3, and both 2 and 3 move up.
    book.move(1, 3);
    EXPECT_EQ(book.workingOrder(), (QList<Key> {2, 3, 1}));
    // A rebuild mid-drag takes the caller's new order and forgets the drag.
    book.reset({3, 2, 1});
    EXPECT_EQ(book.workingOrder(), (QList<Key> {3, 2, 1}));
    // Key 1 was being dragged before the reset, so a leftover drag would show up here as a report.
    EXPECT_EQ(book.end(1), std::nullopt);
}

TEST(ReorderableListSimple, DraggingTheHandleReportsOnceAtTheEnd)
{
    QList<std::pair<int, int>> reports;
    // The callback writes to a list declared earlier, which therefore outlives the widget that
    // calls it.
    ReorderableListSimple list([&](int from, int to) { reports << std::pair {from, to}; });
    QList<QWidget*> rows;
    for (const char* text : {"a", "b", "c"})
        rows << new QLabel(QString::fromLatin1(text));
    list.setChildren(rows);
    list.resize(300, 400);
    list.show();
    // Lets the layout run, since the drag below reads the real geometry of the rows.
    QCoreApplication::processEvents();
    // Each label is wrapped in an item of the list, which is why the handle is reached through the
    // label's parent and not through the label.
    auto handleOf = [&](int row) { return qobject_cast<ReorderableItemSimple*>(rows[row]->parentWidget())->handle(); };
    QWidget* handle = handleOf(0);
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // Down to the middle of the last row.
    const QPoint lastRow = handle->mapFrom(list.widget(), rows[2]->parentWidget()->geometry().center());
    // A single move event jumps from the first row to the last, so the list has to pass both rows
    // at once: a b c becomes b c a.
    QTest::mouseMove(handle, lastRow);
    EXPECT_TRUE(reports.isEmpty()) << "nothing is reported during the drag";
    EXPECT_EQ(list.workingOrder(), (QList<QWidget*> {rows[1], rows[2], rows[0]}));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, lastRow);
    EXPECT_EQ(reports, (QList<std::pair<int, int>> {{0, 2}}));
}

// A click counts only when an action is set and the button is not loading. The test goes through
// no action, action while loading, and action alone, and the tap counter rises only in the last.
TEST(MaxGradientButton, InertWhileLoadingOrWithoutAction)
{
    int taps = 0;
    MaxGradientButton button;
    button.resize(300, button.sizeHint().height());
    button.show();
    // The height without a picture; the picture set further down raises it to 80.
    EXPECT_EQ(button.sizeHint().height(), 48);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.isActive());
    button.setAction([&] { ++taps; });
    button.setLoading(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    button.setLoading(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    button.setPicture(QStringLiteral("assets/images/icons/colored/support.svg"));
    button.setLoading(true);
    EXPECT_EQ(button.sizeHint().height(), 80) << "with a picture, even while loading";
    // Checks the asset itself, so the height above is not measured with a path that leads nowhere.
    EXPECT_TRUE(SvgPicture::exists(QStringLiteral("assets/images/icons/colored/support.svg")));
}

// Tapping the entry of the current route just closes the menu; tapping another one closes it and
// puts that entry's page in the host's place. Each case gets a window of its own.
TEST(DrawerWidget, SelectedEntryOnlyClosesOtherEntriesReplaceTheHost)
{
    struct Case {
        const char* host;
        const char* tapped;
        bool replaces;
    };
    for (const Case& c :
        {Case {"settings", "settings", false}, Case {"settings", "about", true}, Case {"/", "projects", true},
            Case {"settings/rooms", "settings/steps", true}, Case {"settings/steps", "settings/rooms", true}}) {
        StartWindow w;
        // Has to come before the menu opens, as the opening is what sets off the tour.
        w.container->timings().drawerTourDelayMs = 0;
        HostPage* host = openHost(w, QString::fromLatin1(c.host));
        int selected = 0;
        for (DrawerEntry* entry : host->drawer->entries())
            selected += entry->isSelected();
        // The route "/" has no entry in the menu, so nothing is marked there; each other host in
        // the table marks exactly one.
        EXPECT_EQ(selected, QLatin1String(c.host) == QLatin1String("/") ? 0 : 1) << c.host;
        EXPECT_GE(w.session->refreshes, 1) << "opening the menu refreshes the user";
        DrawerEntry* entry = host->drawer->entry(QString::fromLatin1(c.tapped));
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(entry, Qt::LeftButton);
        EXPECT_FALSE(host->drawer->isOpen());
        Navigator* navigator = w.window->navigator();
        EXPECT_EQ(navigator->currentPage()->routeName(), QString::fromLatin1(c.replaces ? c.tapped : c.host))
            << c.tapped;
        // The depth stays 1 in both outcomes: the host either remains or is replaced, and a page
        // pushed on top of it would give 2.
        EXPECT_EQ(navigator->depth(), 1);
    }
}

// With no user in the session the name area of the header offers the login, and the tour neither
// starts nor stores its flag.
TEST(DrawerWidget, WithoutUserTheHeaderLeadsToLoginAndNoTourStarts)
{
    StartWindow w;
    w.container->timings().drawerTourDelayMs = 0;
    // Lies under the host, giving a depth of 2 before the click. The final depth of 1 thus shows
    // that the login page takes the place of the whole stack and not just of the top page.
    w.window->navigator()->pushNamed(QStringLiteral("about"));
    HostPage* host = openHost(w, QStringLiteral("settings"));
    EXPECT_EQ(host->drawer->nameLabel()->text(), currentAppLocalizations(host)->auth());
    EXPECT_EQ(host->drawer->versionLabel()->text().contains(QStringLiteral("0.1.0")), true);
    // Long enough for the tour to have started, were there a user.
    const std::optional<bool> shown = await(w.prefs.storage()->get(PreferenceKeys::tutorialDrawerShown));
    // The flag is absent, which is not the same as a stored false.
    EXPECT_FALSE(shown.has_value());
    EXPECT_EQ(host->drawer->tour(), nullptr);
    QTest::mouseClick(host->drawer->nameLabel(), Qt::LeftButton);
    Navigator* navigator = w.window->navigator();
    EXPECT_EQ(navigator->currentPage()->routeName(), QStringLiteral("user_login"));
    EXPECT_EQ(navigator->depth(), 1);
}

// Plays the tour once to its end and once through the skip button; either way the flag must be
// stored, so that the next opening of the menu plays nothing.
TEST(DrawerWidget, TourStoresItsFlagOnFinishAndOnSkip)
{
    for (bool skip : {false, true}) {
        StartWindow w;
        w.container->timings().drawerTourDelayMs = 0;
        w.session->user = UserEntity {};
        w.session->user->name = QStringLiteral("Ирина");
        HostPage* host = openHost(w, QStringLiteral("projects"));
        EXPECT_EQ(host->drawer->nameLabel()->text(), QStringLiteral("Ирина"));
        // The tour is created some time after the opening, even with a delay of 0, so the pointer
        // is tested before its visibility is asked for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->drawer->tour() && host->drawer->tour()->isVisible(); }, 5000));
        TourOverlay* tour = host->drawer->tour();
        EXPECT_EQ(tour->currentIdentifier(), QStringLiteral("NotificationsMenu"));
        if (skip) {
            tour->skipButton()->click();
        } else {
            // The first step is already showing, so three clicks walk through the other three and
            // the click after the loop, the fourth, finishes the tour.
            for (const char* id : {"SupportMenu", "SettingsMenu", "ProjectsMenu"}) {
                QTest::mouseClick(tour, Qt::LeftButton, {}, QPoint(5, 5));
                EXPECT_EQ(tour->currentIdentifier(), QString::fromLatin1(id));
            }
            QTest::mouseClick(tour, Qt::LeftButton, {}, QPoint(5, 5));
        }
        // The flag is written asynchronously, so it is read again until it holds true. An absent
        // flag compares unequal to true and keeps the wait going.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return await(w.prefs.storage()->get(PreferenceKeys::tutorialDrawerShown)) == std::optional<bool>(true);
            },
            5000))
            << (skip ? "skip" : "finish");
        // Stored: a later opening plays no tour.
        host->drawer->close();
        // Waits for the old overlay to go, as the last check could otherwise mistake it for a new
        // tour.
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->drawer->tour() == nullptr; }, 5000));
        host->drawer->open();
        // There is no event that announces that nothing happened, so several rounds of the event
        // loop give a second tour the chance to appear.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(host->drawer->tour(), nullptr);
    }
}

// The menu opens without a user and shows no tour; once the session announces one, the tour starts
// without the menu being opened again.
TEST(DrawerWidget, TourStartsWhenTheUserArrivesWhileOpen)
{
    StartWindow w;
    w.container->timings().drawerTourDelayMs = 0;
    HostPage* host = openHost(w, QStringLiteral("projects"));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(host->drawer->tour(), nullptr);
    w.session->user = UserEntity {};
    // Setting the field alone tells nobody; the announcement is what the open menu reacts to.
    w.session->announce();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->drawer->tour() && host->drawer->tour()->isVisible(); }, 5000));
    EXPECT_EQ(host->drawer->nameLabel()->text(), currentAppLocalizations(host)->auth()) << "a user without a name";
    // The label still shows the login text because the user has no name, yet a click must not lead
    // to the login page, since a user is there.
    QTest::mouseClick(host->drawer->nameLabel(), Qt::LeftButton);
    EXPECT_EQ(w.window->navigator()->currentPage(), host) << "the name area reacts only without a user";
}

// A page opened over the tour's page (a notification, a link) does not show the tour's
// text and cut-out over the wrong page; the tour waits and comes back with its page.
TEST(TourOverlayTest, WaitsWhileItsTargetsPageIsCovered)
{
    QWidget window;
    window.resize(400, 600);
    auto* pages = new QStackedWidget(&window);
    pages->setGeometry(window.rect());
    auto* tourPage = new QWidget;
    auto* target = new QPushButton(QStringLiteral("menu"), tourPage);
    pages->addWidget(tourPage);
    auto* otherPage = new QWidget;
    pages->addWidget(otherPage);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The overlay is a child of the window and not of the stacked pages, so switching pages does
    // not hide it by itself; it has to follow the visibility of its target.
    auto* tour = new TourOverlay(
        {{QStringLiteral("Menu"), target, QStringLiteral("the menu")}}, QStringLiteral("skip"), &window);
    tour->start();
    EXPECT_TRUE(tour->isVisible());
    pages->setCurrentWidget(otherPage);
    EXPECT_FALSE(tour->isVisible());
    pages->setCurrentWidget(tourPage);
    EXPECT_TRUE(tour->isVisible());
    // Coming back resumes the same step; the interruption counts neither as a skip nor as an
    // advance.
    EXPECT_EQ(tour->currentIdentifier(), QStringLiteral("Menu"));

    // Started while its page is covered, it shows only once the page is back.
    pages->setCurrentWidget(otherPage);
    auto* late = new TourOverlay(
        {{QStringLiteral("Menu"), target, QStringLiteral("the menu")}}, QStringLiteral("skip"), &window);
    late->start();
    EXPECT_FALSE(late->isVisible());
    pages->setCurrentWidget(tourPage);
    EXPECT_TRUE(late->isVisible());
}

// Esc over a guided tour closes the tour, as its skip button does; it is not the back
// action of the page under it (on the first page: "tap again to exit").
TEST(TourOverlayTest, EscapeSkipsTheTourInsteadOfGoingBack)
{
    StartWindow w;
    auto* page = new Page;
    auto* target = new QPushButton(QStringLiteral("menu"), page);
    w.window->navigator()->push(page);
    w.window->show();
    // Keyboard focus and window shortcuts in Qt depend on the window being active, so the key
    // press waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    auto* tour = new TourOverlay(
        {{QStringLiteral("Menu"), target, QStringLiteral("the menu")}}, QStringLiteral("skip"), w.window.get());
    int skipped = 0;
    QObject::connect(tour, &TourOverlay::skipped, [&skipped] { ++skipped; });
    tour->start();
    ASSERT_TRUE(tour->isVisible());

    // The key goes to the button under the tour and not to the overlay, so the tour must catch it
    // wherever the focus happens to be.
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(w.window->navigator()->currentPage(), page);
    // A back action on the first page would have left its exit hint in a label of this name.
    EXPECT_TRUE(w.window->findChildren<QLabel*>(QStringLiteral("snackBar")).isEmpty());
}

// Renders the start screens and the menu to PNG files for a look by eye, in both
// themes and in Russian and English. Runs only when TARVIK_SHOT_DIR names a folder.
TEST(StartScreenshots, RenderScreens)
{
    TARVIK_SHOTS_OR_SKIP();
    const QString& folder = TestShots::folder();
    // An ASSERT inside this lambda returns from the lambda, so it ends the current look and not
    // the test function directly.
    TestShots::forEachLook([&](const TestShots::Look& look) {
        const bool dark = look.dark;
        const char* language = look.language;
        // Gives for example "dark_en.png"; with the name "splash" the helper below saves
        // "splash_dark_en.png" in the folder.
        const QString suffix = QStringLiteral("%1_%2.png").arg(dark ? "dark" : "light", language);
        StartWindow w;
        w.container->timings().drawerTourDelayMs = 0;
        w.scope->setLocale(QString::fromLatin1(language));
        if (dark)
            w.theme->saveSettings(NightThemeEntity {true, false, 0, 23});
        // The palette belongs to the whole application, so it is set anew for each look.
        QApplication::setPalette(look.theme().palette());
        // Pending layout and paint events are handled before the grab, as the picture would
        // otherwise show the state before the last change.
        auto shot = [&](const QString& name) {
            QApplication::processEvents();
            EXPECT_TRUE(w.window->grab().save(folder + QLatin1Char('/') + name + QLatin1Char('_') + suffix));
        };
        Navigator* navigator = w.window->navigator();
        // The inner coroutine captures nothing, so it does not depend on the temporary lambda
        // object, which is gone once the task has been returned.
        auto* splash = new MainScreen(
            [] { return QCoro::Task<qint64>([]() -> QCoro::Task<qint64> { co_return 0; }()); }, 3600000);
        navigator->push(splash);
        w.window->show();
        shot(QStringLiteral("splash"));
        // The user is set after the splash picture and before the menu opens, because the tour
        // starts only with a user.
        w.session->user = UserEntity {};
        w.session->user->name = QStringLiteral("Ирина Соколова");
        splash->drawer()->open();
        // Waits for the tour and also for the end of the slide, so that the menu is not caught
        // halfway in.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return splash->drawer()->tour() && splash->drawer()->tour()->isVisible()
                    && !splash->drawer()->isSliding();
            },
            3000));
        shot(QStringLiteral("drawer_tour"));
        splash->drawer()->tour()->skip();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !splash->drawer()->tour(); }, 3000));
        shot(QStringLiteral("drawer"));

        // The service holds back its answer until it is opened, which lets the region page be
        // pictured while the region is still unknown.
        auto countries = std::make_shared<GatedCountryService>();
        auto* welcome = new WelcomeScreen(countries);
        navigator->pushReplacement(welcome);
        QApplication::processEvents();
        shot(QStringLiteral("welcome_region"));
        countries->open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return welcome->regionKnown(); }, 3000));
        // Each page is saved before the click that leaves it, so five pictures go with five clicks
        // and the result of the last click is not pictured.
        for (int step = 1; step <= 5; ++step) {
            shot(QStringLiteral("welcome_%1").arg(step));
            welcome->nextButton()->click();
        }

        // The shared widgets on one page, under the menu of "settings".
        auto* gallery = new HostPage(QStringLiteral("settings"));
        auto* layout = new QVBoxLayout(gallery);
        layout->addWidget(gallery->bar);
        // The four buttons are: 0 with an action, 1 without one, 2 with a picture, and 3 with a
        // picture while loading.
        for (int kind = 0; kind < 4; ++kind) {
            auto* button = new MaxGradientButton(gallery);
            button->setLabel(QStringLiteral("WhatsApp"));
            if (kind != 1)
                button->setAction([] {});
            if (kind >= 2)
                button->setPicture(QStringLiteral("assets/images/icons/colored/support.svg"));
            button->setLoading(kind == 3);
            layout->addWidget(button);
        }
        auto* list = new ReorderableListSimple([](int, int) {}, 70);
        QList<QWidget*> rows;
        for (const char* text : {"Demolition", "Rough work", "Finishing"})
            rows << new QLabel(QString::fromLatin1(text));
        list->setChildren(rows);
        layout->addWidget(list, 1);
        layout->addWidget(new LoaderWidget(QStringLiteral("Loading")));
        gallery->setFloatingButton(new MyFloatButton(QStringLiteral("Save"), [] {}));
        navigator->pushReplacement(gallery);
        shot(QStringLiteral("widgets"));
        gallery->drawer->open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !gallery->drawer->isSliding(); }, 3000));
        shot(QStringLiteral("drawer_selected"));
        resetProcessSettings();
    });
}

// A wrapped label answers every width as a plain wrapped QLabel does, also after its
// text, font, margins or width changed since it last answered.
TEST(WrappingLabelTest, HeightsFollowTextFontMarginsAndWidth)
{
    WrappingLabel cached;
    QLabel plain;
    plain.setWordWrap(true);
    const QString longText = QStringLiteral("Шпаклёвка стен и потолков под покраску в два слоя с шлифовкой");
    const auto same = [&](int width) { return cached.heightForWidth(width) == plain.heightForWidth(width); };
    // The steps add up, each starting from what the one before left. They take a plain QLabel
    // reference, and setters such as setText are not virtual, so the wrapping label has to notice
    // changes made through the base class.
    const std::function<void(QLabel&)> steps[] = {
        [&](QLabel& l) { l.setText(QStringLiteral("Кухня")); },
        [&](QLabel& l) { l.setText(longText); },
        [&](QLabel& l) {
            QFont font = l.font();
            font.setPixelSize(22);
            l.setFont(font);
        },
        [&](QLabel& l) { l.setContentsMargins(30, 0, 30, 0); },
        [&](QLabel& l) { l.setIndent(40); },
        [&](QLabel& l) { l.setText(longText + QStringLiteral(" и грунтовкой")); },
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i](cached);
        steps[i](plain);
        // Widths 80 and 160 come up again after others, so a height remembered for one width and
        // given for another would be caught. With the side margins of 30, a width of 80 leaves 20
        // pixels between them.
        for (int width : {80, 160, 320, 80, 640, 160})
            EXPECT_TRUE(same(width)) << "step " << i << ", width " << width;
    }
    // Makes sure the text really wraps; two labels that both ignored the width would agree in each
    // comparison above.
    EXPECT_GT(cached.heightForWidth(80), cached.heightForWidth(640));
}
