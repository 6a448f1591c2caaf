// The navigator's stack: push, replace, remove-until, pop with a veto and a result.
#include "await_task.h"

#include "ui/main_window.h"
#include "ui/router/error_page.h"
#include "ui/router/navigator.h"
#include "ui/router/placeholder_page.h"
#include "ui/router/router.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/page.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace nav_test {
// The payload of the typed-result tests: it travels inside a QVariant through pop() and is
// unpacked again by pushNamedForResult<Sketch>. The default of 0 keeps an untouched value distinct
// from the 5 that a test sends.
struct Sketch {
    int corners = 0;
};
} // namespace nav_test
using nav_test::Sketch;

namespace {

// A page whose back action can be vetoed.
class GuardedPage : public Page {
public:
    // Read when willPop() runs, so a test can change the answer between two back actions on the
    // same page.
    bool allowLeave = true;
    // Counts the questions, which tells a refused back action from one that never asked the page.
    int asked = 0;
    QCoro::Task<bool> willPop() override
    {
        ++asked;
        co_return bool(allowLeave);
    }
};

// Counts how often it became the top again.
class ReturnCountingPage : public Page {
public:
    int shownAgain = 0;
    void visibleAgain() override { ++shownAgain; }
};

// A list page guarded against a stray back action.
class GuardedListPage : public Page {
public:
    // The guard is set in the constructor and so already holds when the page is pushed.
    GuardedListPage() { guardAgainstStrayBack(); }
};

// Each test gets its own window and an empty-handed start: SetUp() pushes no page, so a test
// either calls start() or pushes its first page itself.
class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>();
        window->resize(400, 600);
        // isVisible() is true only when all ancestors are shown too, so the visibility checks on
        // pages and buttons need the window shown first.
        window->show();
        nav = window->navigator();
    }

    // Lists route names from the bottom of the stack to the top, so the current page comes last.
    QStringList names() const
    {
        QStringList list;
        for (Page* page : nav->pages())
            list << page->routeName();
        return list;
    }

    std::unique_ptr<MainWindow> window;
    // Borrowed from the window; the fixture never deletes it.
    Navigator* nav = nullptr;
};

} // namespace

TEST_F(NavigatorTest, StartShowsTheInitialRouteAlone)
{
    window->start(QStringLiteral("welcome"));
    EXPECT_EQ(names(), QStringList {QStringLiteral("welcome")});
    EXPECT_FALSE(nav->canPop());
    EXPECT_EQ(nav->currentPage()->screenName(), QStringLiteral("WelcomeScreen"));
    EXPECT_TRUE(nav->currentPage()->isVisible());
}

// A covered page is hidden, not destroyed: after the pop the same pointer is current and visible
// again, so the page keeps its state.
TEST_F(NavigatorTest, PushShowsTheTopAndKeepsTheOthers)
{
    window->start(QStringLiteral("projects"));
    Page* first = nav->currentPage();
    Page* second = nav->pushNamed(QStringLiteral("projects/detail"), 3);
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_EQ(nav->currentPage(), second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(nav->pop());
    EXPECT_EQ(nav->currentPage(), first);
    EXPECT_TRUE(first->isVisible());
}

// An unknown name still adds an entry to the stack, so depth goes from 1 to 2 and the error page
// can be left like another page.
TEST_F(NavigatorTest, ThePageOfAnUnknownNameIsTheErrorPage)
{
    window->start(QStringLiteral("projects"));
    Page* page = nav->pushNamed(QStringLiteral("projects/detail/estimate/viewer"));
    EXPECT_NE(qobject_cast<ErrorPage*>(page), nullptr);
    EXPECT_EQ(nav->depth(), 2);
}

// Both ways of going back report false at depth 1 and leave the stack as it was.
TEST_F(NavigatorTest, TheLastPageIsNeverPopped)
{
    window->start(QStringLiteral("projects"));
    EXPECT_FALSE(nav->pop());
    EXPECT_FALSE(TestAwait::await(nav->maybePop()));
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(NavigatorTest, ReplacementCompletesTheOldPageWithItsResult)
{
    window->start(QStringLiteral("projects"));
    auto pending = nav->pushNamedForResult(QStringLiteral("settings"));
    // A QPointer turns null when its object is destroyed, which lets the last check look at the
    // page without touching freed memory.
    QPointer<Page> settings = nav->currentPage();
    nav->pushReplacementNamed(QStringLiteral("about"), {}, QVariant(QStringLiteral("replaced")));
    EXPECT_EQ(names(), (QStringList {QStringLiteral("projects"), QStringLiteral("about")}));
    EXPECT_EQ(TestAwait::await(std::move(pending)), QVariant(QStringLiteral("replaced")));
    // Delivers pending deleteLater() requests at once; the test does not return to an event loop
    // that would do it before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(settings.isNull());
}

TEST_F(NavigatorTest, PushAndRemoveUntilKeepsWhatThePredicateKeeps)
{
    window->start(QStringLiteral("projects"));
    nav->pushNamed(QStringLiteral("projects/detail"), 1);
    nav->pushNamed(QStringLiteral("settings"));
    // The stack is projects, detail, settings here. Removal goes down from the top and stops at
    // the first page the predicate accepts, so projects stays and about lands on it.
    nav->pushNamedAndRemoveUntil(QStringLiteral("about"), Navigator::withName(QStringLiteral("projects")));
    EXPECT_EQ(names(), (QStringList {QStringLiteral("projects"), QStringLiteral("about")}));
    // This predicate accepts no page, so even the bottom one goes and the new page stands alone.
    nav->pushNamedAndRemoveUntil(QStringLiteral("user_login"), Navigator::removeAll());
    EXPECT_EQ(names(), QStringList {QStringLiteral("user_login")});
}

TEST_F(NavigatorTest, PopUntilStopsAtTheKeptPage)
{
    window->start(QStringLiteral("projects"));
    nav->pushNamed(QStringLiteral("settings"));
    nav->pushNamed(QStringLiteral("settings/company"));
    nav->pushNamed(QStringLiteral("about"));
    nav->popUntil(Navigator::withName(QStringLiteral("settings")));
    EXPECT_EQ(names(), (QStringList {QStringLiteral("projects"), QStringLiteral("settings")}));
    // Unlike the push variant, popUntil() has no new page to put in place, so with a predicate
    // that accepts nothing it still stops at the last page.
    nav->popUntil(Navigator::removeAll());
    EXPECT_EQ(names(), QStringList {QStringLiteral("projects")});
}

TEST_F(NavigatorTest, TypedResultOfAPoppedPage)
{
    window->start(QStringLiteral("projects"));
    // The page is already on the stack when this call returns; only its result is outstanding, so
    // the test can inspect and pop the page before awaiting.
    auto pending = nav->pushNamedForResult<Sketch>(QStringLiteral("projects/detail/room/recognize-drawing"));
    EXPECT_EQ(nav->currentPage()->screenName(), QStringLiteral("PlanPhotoImportScreen"));
    EXPECT_TRUE(nav->pop(QVariant::fromValue(Sketch {5})));
    const std::optional<Sketch> sketch = TestAwait::await(std::move(pending));
    ASSERT_TRUE(sketch.has_value());
    EXPECT_EQ(sketch->corners, 5);
}

// An int where a Sketch is expected, and a page closed with no value, both complete the task with
// an empty optional. The waiting caller is resumed in either case.
TEST_F(NavigatorTest, TypedResultOfAnotherTypeOrNoneIsNothing)
{
    window->start(QStringLiteral("projects"));
    auto wrong = nav->pushNamedForResult<Sketch>(QStringLiteral("projects/detail/room/recognize-drawing"));
    nav->pop(QVariant(3));
    EXPECT_FALSE(TestAwait::await(std::move(wrong)).has_value());
    auto closed = nav->pushNamedForResult<Sketch>(QStringLiteral("projects/detail/room/recognize-drawing"));
    nav->popUntil(Navigator::removeAll());
    EXPECT_FALSE(TestAwait::await(std::move(closed)).has_value());
}

// maybePop() goes through willPop(): a refusal gives false and keeps the page on top, and the next
// call asks afresh.
TEST_F(NavigatorTest, BackIsAskedAndCanBeVetoed)
{
    window->start(QStringLiteral("projects"));
    auto* guarded = new GuardedPage;
    guarded->allowLeave = false;
    nav->push(guarded);
    EXPECT_FALSE(TestAwait::await(nav->maybePop()));
    EXPECT_EQ(guarded->asked, 1);
    EXPECT_EQ(nav->currentPage(), guarded);
    guarded->allowLeave = true;
    EXPECT_TRUE(TestAwait::await(nav->maybePop(QVariant(1))));
    EXPECT_EQ(nav->depth(), 1);
}

// pop() skips willPop() altogether, so it succeeds although the page would refuse, and the count
// stays 0.
TEST_F(NavigatorTest, DirectPopIsNotAsked)
{
    window->start(QStringLiteral("projects"));
    auto* guarded = new GuardedPage;
    guarded->allowLeave = false;
    nav->push(guarded);
    EXPECT_TRUE(nav->pop());
    EXPECT_EQ(guarded->asked, 0);
}

TEST_F(NavigatorTest, AppBarBackButtonShowsOnlyAboveTheFirstPageAndPops)
{
    window->start(QStringLiteral("push_list"));
    Page* first = nav->currentPage();
    ASSERT_NE(first, nullptr);
    auto* firstBar = first->findChild<AppBar*>();
    ASSERT_NE(firstBar, nullptr);
    EXPECT_FALSE(firstBar->backButton()->isVisible());

    auto* second = new PlaceholderPage(QStringLiteral("SecondScreen"), QStringLiteral("second"), {});
    nav->push(second);
    QToolButton* back = second->appBar()->backButton();
    EXPECT_TRUE(back->isVisible());
    // The click pops synchronously, as the depth is checked right after it. The button belongs to
    // the page being closed, so it is not used past this point.
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(nav->currentPage(), first);
}

TEST_F(NavigatorTest, APageDeletedElsewhereLeavesTheStack)
{
    window->start(QStringLiteral("projects"));
    auto pending = nav->pushNamedForResult(QStringLiteral("about"));
    // Destroying the page takes it off the stack and completes its pending result with an invalid
    // QVariant, so the awaiting code does not hang.
    delete nav->currentPage();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(TestAwait::await(std::move(pending)).isValid());
}

TEST_F(NavigatorTest, OnlyAClosedNamedPageMakesThePageBelowVisibleAgain)
{
    // With no start() call this page is the bottom of the stack, so popUntil() with removeAll()
    // ends on it.
    auto* list = new ReturnCountingPage;
    nav->push(list);

    // A named page popped, removed by popUntil, or deleted elsewhere.
    nav->pushNamed(QStringLiteral("about"));
    nav->pop();
    EXPECT_EQ(list->shownAgain, 1);
    nav->pushNamed(QStringLiteral("about"));
    nav->pushNamed(QStringLiteral("about"));
    // Two named pages close in one call, yet the page below is told once: the count goes from 1 to
    // 2, not to 3.
    nav->popUntil(Navigator::removeAll());
    EXPECT_EQ(list->shownAgain, 2);

    // A page pushed without a route (a dialog page), or a replacement on top: no reload.
    nav->push(new Page);
    nav->pop();
    nav->pushNamed(QStringLiteral("about"));
    nav->pushReplacementNamed(QStringLiteral("about"));
    // The replaced page has closed, but its successor still covers the list. Only the pop that
    // follows uncovers it and brings the count to 3.
    EXPECT_EQ(list->shownAgain, 2);
    nav->pop();
    EXPECT_EQ(list->shownAgain, 3);
}

// A lone plain page swallows the back action without a signal. With a guarded page the first back
// only shows the message, and the second, while the message is still there, emits leaveRequested
// once.
TEST_F(NavigatorTest, BackOnTheOnlyPageLeavesOnlyAGuardedPageAndOnlyOnASecondBack)
{
    QSignalSpy leave(nav, &Navigator::leaveRequested);
    nav->push(new Page);
    TestAwait::await(nav->backAction());
    EXPECT_EQ(leave.count(), 0);

    auto* guarded = new GuardedListPage;
    // Clears the plain page away as well, so the guarded page is again the only one.
    nav->pushAndRemoveUntil(guarded, Navigator::removeAll());
    TestAwait::await(nav->backAction());
    EXPECT_EQ(leave.count(), 0);
    const auto* snack = window->findChild<QLabel*>(QStringLiteral("snackBar"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Tap again to exit"));
    TestAwait::await(nav->backAction());
    EXPECT_EQ(leave.count(), 1);
}

// The guard's memory is the message itself. willPop() is called directly, so nothing is popped
// between the questions: the first shows a message, its deletion resets the guard, the second
// shows a new one, and the third finds it and agrees.
TEST_F(NavigatorTest, TheGuardAsksAgainOnceItsMessageIsGone)
{
    auto* guarded = new GuardedListPage;
    nav->push(guarded);
    EXPECT_FALSE(TestAwait::await(guarded->willPop()));
    auto* snack = window->findChild<QLabel*>(QStringLiteral("snackBar"));
    ASSERT_NE(snack, nullptr);
    delete snack; // as when its 4 seconds are over
    EXPECT_FALSE(TestAwait::await(guarded->willPop()));
    EXPECT_TRUE(TestAwait::await(guarded->willPop()));
}

// Under the application's style sheet a widget that changes parent is styled again:
// a page made on its own and then taken onto the stack was styled twice over, which
// made opening a screen cost about twice its building. A named route's page is made
// inside the stack; the same page made on its own and pushed is the comparison.
TEST_F(NavigatorTest, ANamedRoutesPageIsMadeInsideTheStackAndNotStyledTwice)
{
    // Counts polish() calls per widget and forwards each to the base style, so that widgets are
    // still styled normally.
    class PolishCounts : public QProxyStyle {
    public:
        QHash<QWidget*, int> counts;
        void polish(QWidget* widget) override
        {
            ++counts[widget];
            QProxyStyle::polish(widget);
        }
        // Looks at the descendants only, not at the page itself. A widget that was never polished
        // reads as 0 and is not counted.
        qsizetype styledTwice(QWidget* page) const
        {
            const QList<QWidget*> widgets = page->findChildren<QWidget*>();
            return std::count_if(widgets.begin(), widgets.end(), [this](QWidget* w) { return counts.value(w) > 1; });
        }
    };
    // The name is kept rather than the pointer, because setStyle() deletes the style it replaces.
    const QString styleBefore = qApp->style()->name();
    const QString sheetBefore = qApp->styleSheet();
    // The application takes ownership in setStyle(), and restoring the former style destroys this
    // object, so all checks on it must come before that.
    auto* polishes = new PolishCounts;
    QApplication::setStyle(polishes);
    // A non-empty sheet is what brings the second styling on a change of parent; the colour itself
    // is never checked.
    qApp->setStyleSheet(QStringLiteral("QLabel { color: #123456; }"));
    window->start(QStringLiteral("welcome"));

    Page* named = nav->pushNamed(QStringLiteral("about"));
    // Built with no stack around it, then moved into the stack by push(), which is the change of
    // parent being measured.
    Page* alone = nav->push(RouteGenerator::generateRoute(RouteSettings {QStringLiteral("about"), {}}));
    QCoreApplication::processEvents();

    EXPECT_EQ(named->screenName(), QStringLiteral("AboutScreen"));
    EXPECT_EQ(named->parentWidget(), nav);
    // A floor for the comparison below: without repeated styling here, a low count for the named
    // page would prove nothing. The division there is in whole numbers, so 60 for this page would
    // allow at most 14 for the named one.
    EXPECT_GT(polishes->styledTwice(alone), 50);
    EXPECT_LT(polishes->styledTwice(named), polishes->styledTwice(alone) / 4);
    qApp->setStyleSheet(sheetBefore);
    QApplication::setStyle(styleBefore);
}

// The first window fits the screen's free area with room for its title bar: the
// usual size where it fits, smaller on a small screen, never below the least size.
TEST(MainWindowTest, TheFirstSizeFitsTheScreensFreeArea)
{
    // Width leaves 16 free and height 48, capped at 1100 × 760. In the second row 770 - 48 = 722.
    // In the third 1024 - 16 = 1008, while 568 - 48 = 520 falls below the least height and becomes
    // 560. An empty area gives the usual size.
    const struct {
        QRect available;
        QSize expected;
    } cases[] = {
        {QRect(0, 0, 1920, 1050), QSize(1100, 760)},
        {QRect(0, 0, 1280, 770), QSize(1100, 722)}, // a 1280 × 800 screen under a panel
        {QRect(0, 32, 1024, 568), QSize(1008, 560)},
        {QRect(), QSize(1100, 760)},
    };
    for (const auto& c : cases) {
        const QSize size = MainWindow::firstSize(c.available);
        // The area is printed on failure, since all rows share this one check.
        EXPECT_EQ(size, c.expected) << c.available.width() << "x" << c.available.height();
        // 608 is the least height of 560 plus the 48 of room. On a lower screen the least height
        // wins and the room cannot be kept, so the 568 row is left out, as is the empty area.
        if (!c.available.isEmpty() && c.available.height() >= 608) {
            EXPECT_LE(size.height() + 48, c.available.height());
        }
    }
}
