/*
 * Runs the start screens in a window with a faked account and country, from stored preferences to
 * the page they lead to. The splash reads the preferences and a project count and replaces itself;
 * the welcome screen first learns the region, then either shows its slides or goes to the login.
 * Pages change asynchronously, so the tests wait for a route or for regionKnown() before they
 * check.
 */
#include "start_fakes.h"

#include "await_task.h"
#include "ui/router/navigator.h"
#include "ui/screens/welcome/main_screen.h"
#include "ui/screens/welcome/welcome_screen.h"
#include "ui/widgets/my_float_button.h"

#include <QTest>

#include <gtest/gtest.h>

using TestAwait::await;

namespace {

QCoro::Task<qint64> countOf(qint64 count)
{
    // Thrown inside the coroutine, so the error reaches whoever awaits the task rather than the
    // code that creates it.
    if (count < 0)
        throw std::runtime_error("database closed");
    co_return count;
}

bool waitForRoute(Navigator* navigator, const QString& route)
{
    // The page is checked first, since the navigator may have none at the moment of asking.
    return QTest::qWaitFor(
        [&] { return navigator->currentPage() && navigator->currentPage()->routeName() == route; }, 5000);
}

} // namespace

TEST(SplashScreen, DecidesWhereTheUserLands)
{
    struct Case {
        std::optional<bool> welcome;
        std::optional<bool> wizardShown;
        qint64 projects; // below 0: the count fails
        const char* expected;
    };
    // A stored welcome counts even when it is false: the second case gets past the welcome screen.
    // After that, either a wizard already shown or at least one project leads to the projects. A
    // failed count acts like no projects, so the last case opens the wizard.
    for (const Case& c : {Case {std::nullopt, true, 3, "welcome"}, Case {false, std::nullopt, 0, "wizard_onboarding"},
             Case {true, std::nullopt, 1, "projects"}, Case {true, true, 0, "projects"},
             Case {true, false, -1, "wizard_onboarding"}}) {
        StartWindow w;
        auto storage = w.prefs.storage();
        if (c.welcome)
            await(storage->set(PreferenceKeys::welcome, *c.welcome));
        if (c.wizardShown)
            await(storage->set(PreferenceKeys::wizardShown, *c.wizardShown));
        const qint64 projects = c.projects;
        Navigator* navigator = w.window->navigator();
        navigator->push(new MainScreen([projects] { return countOf(projects); }, 10));
        w.window->show();
        EXPECT_TRUE(waitForRoute(navigator, QString::fromLatin1(c.expected))) << c.expected;
        EXPECT_EQ(navigator->depth(), 1) << "the splash is replaced";
    }
}

TEST(WelcomeScreen, RegionDecidesBetweenSlidesAndLogin)
{
    struct Case {
        QString country; // empty: the check fails
        bool slides;
    };
    for (const Case& c :
        {Case {QStringLiteral("RU"), true}, Case {QStringLiteral("US"), false}, Case {QString(), true}}) {
        StartWindow w;
        Navigator* navigator = w.window->navigator();
        auto* screen = new WelcomeScreen(std::make_shared<FakeCountryService>(c.country));
        navigator->push(screen);
        w.window->show();
        if (c.slides) {
            // The welcome page is current from the start, so looking at it before the region is
            // known would prove nothing.
            ASSERT_TRUE(QTest::qWaitFor([&] { return screen->regionKnown(); }, 5000));
            EXPECT_EQ(navigator->currentPage(), screen);
        } else {
            EXPECT_TRUE(waitForRoute(navigator, QStringLiteral("user_login")));
        }
        // The mark is stored on both ways, slides and login, so the splash does not lead here
        // again.
        EXPECT_EQ(await(w.prefs.storage()->get(PreferenceKeys::welcome)), std::optional<bool>(true));
    }
}

TEST(WelcomeScreen, NextWaitsForTheRegionThenWalksFiveSlides)
{
    StartWindow w;
    Navigator* navigator = w.window->navigator();
    // A page underneath tells replacing from pushing at the end: a depth of 2 against 3.
    navigator->pushNamed(QStringLiteral("about"));
    auto* screen = new WelcomeScreen(std::make_shared<FakeCountryService>(QStringLiteral("RU")));
    navigator->push(screen);
    screen->nextButton()->click(); // the spinner is still shown
    EXPECT_EQ(screen->step(), 1);
    w.window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->regionKnown(); }, 5000));
    for (int i = 0; i < 4; ++i)
        screen->nextButton()->click();
    EXPECT_EQ(screen->step(), 5);
    // Back goes one slide back on slides 2 to 5 and keeps the screen.
    EXPECT_FALSE(await(navigator->maybePop()));
    EXPECT_FALSE(await(navigator->maybePop()));
    EXPECT_EQ(screen->step(), 3);
    // The first two clicks go from slide 3 to 5, and the third leaves the last slide.
    screen->nextButton()->click();
    screen->nextButton()->click();
    screen->nextButton()->click();
    EXPECT_TRUE(waitForRoute(navigator, QStringLiteral("city_first_time_choice")));
    EXPECT_EQ(navigator->depth(), 2) << "replaced, not pushed";
}

TEST(WelcomeScreen, BackOnTheFirstSlideLeaves)
{
    StartWindow w;
    Navigator* navigator = w.window->navigator();
    navigator->pushNamed(QStringLiteral("about"));
    auto* screen = new WelcomeScreen(std::make_shared<FakeCountryService>(QStringLiteral("RU")));
    navigator->push(screen);
    w.window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->regionKnown(); }, 5000));
    // True means the page was really popped, unlike on the later slides, where the screen keeps
    // itself open and the answer is false.
    EXPECT_TRUE(await(navigator->maybePop()));
    EXPECT_EQ(navigator->currentPage()->routeName(), QStringLiteral("about"));
}
