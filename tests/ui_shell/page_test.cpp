// Pages set their texts once before they are shown and again on a language change;
// on a wide window they keep a readable column.
#include "projects_window.h"

#include "bloc/room_edit/room_edit_bloc.h"
#include "bloc/setting_applicability/setting_applicability_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "constants/constants.h"
#include "data/repository/setting_applicability_repository.h"
#include "l10n/app_localizations.h"
#include "ui/main_window.h"
#include "ui/router/navigator.h"
#include "ui/screens/onboarding/steps/room_type_step.h"
#include "ui/screens/onboarding/steps/works_step.h"
#include "ui/screens/onboarding/wizard_screen.h"
#include "ui/screens/projects/room/project_room_edit_screen.h"
#include "ui/screens/projects/room/room_works_widget.h"
#include "ui/screens/projects/room/works_list_widget.h"
#include "ui/screens/settings_works/settings_works_list_screen.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"
#include "ui/widgets/page.h"
#include "ui/widgets/page_frame.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Counts its retranslate() runs, so a test can tell a missing run from a doubled one. The app bar
// is public because its title shows which language the last run used.
class RetranslateCountingPage : public Page {
public:
    RetranslateCountingPage()
        : bar(new AppBar(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(bar);
    }
    void retranslate() override
    {
        ++runs;
        // The text is looked up anew on each run; a string kept from the constructor would stay in
        // the old language.
        bar->setTitle(l10n()->settings());
    }
    AppBar* bar;
    int runs = 0;
};

// The language is a setting of the whole process. Resetting it before and after a test keeps one
// test's "ru" from reaching the next, whatever the order they run in.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProcessSettings();
        // Pins the language, since the tests compare with English words such as "Settings" and
        // "Back".
        setLanguageShortening(QStringLiteral("en"));
    }
    void TearDown() override { resetProcessSettings(); }
};

} // namespace

TEST_F(LanguageTest, RetranslateRunsOnceWhenTheNavigatorTakesThePage)
{
    MainWindow window;
    window.start(QStringLiteral("projects"));
    auto* page = new RetranslateCountingPage;
    // Building the page must not run retranslate(); the count starts to move when the navigator
    // takes the page.
    EXPECT_EQ(page->runs, 0);
    window.navigator()->push(page);
    window.show();
    // The push and the later show() together may give one run: whichever comes second has to see
    // that the texts are already set.
    EXPECT_EQ(page->runs, 1);
    EXPECT_EQ(page->bar->title(), QStringLiteral("Settings"));
}

TEST_F(LanguageTest, RetranslateRunsBeforeAPageIsFirstShownAlone)
{
    RetranslateCountingPage page;
    // No navigator is involved here, so showing the page has to set the texts by itself.
    page.show();
    EXPECT_EQ(page.runs, 1);
}

TEST_F(LanguageTest, ALanguageChangeResetsTheTextsOfEveryPageAtOnce)
{
    MainWindow window;
    window.start(QStringLiteral("projects"));
    // Two pages are stacked so that `below` is covered when the language changes. It has to get
    // its new texts then, without waiting to be uncovered.
    auto* below = new RetranslateCountingPage;
    auto* top = new RetranslateCountingPage;
    window.navigator()->push(below);
    window.navigator()->push(top);
    window.show();
    EXPECT_EQ(top->bar->backButton()->toolTip(), QStringLiteral("Back"));

    // The new language is stored first and announced second: retranslate() reads l10n() while the
    // announcement runs, so the other order would set the old texts again.
    setLanguageShortening(QStringLiteral("ru"));
    announceLanguageChange();
    const auto ru = loadAppLocalizations(QStringLiteral("ru"));
    EXPECT_EQ(top->bar->title(), ru->settings());
    EXPECT_EQ(below->bar->title(), ru->settings());
    EXPECT_EQ(top->bar->backButton()->toolTip(), ru->back());
    // One run came from the push and one from the announcement; a third would mean that show() or
    // the announcement did the work twice.
    EXPECT_EQ(top->runs, 2);
    // Guards the checks above: if the Russian text were the same as the English one, they would
    // pass without a change of language.
    EXPECT_NE(ru->settings(), QStringLiteral("Settings"));
}

TEST(MessageBoxTest, TestModeAnswersWithoutADialog)
{
    MessageBox::setTestMode(true);
    // Drops titles that earlier tests may have left, so the list compared at the end holds just
    // the two questions asked here.
    MessageBox::takeAskedTitles();
    // With no answer prepared, a question in test mode comes back as Dismiss, so code under test
    // does not go ahead with a deletion by accident.
    EXPECT_EQ(MessageBox::question(nullptr, QStringLiteral("Delete?"), QStringLiteral("Yes"), QStringLiteral("Cancel")),
        MessageBox::Answer::Dismiss);
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    EXPECT_EQ(MessageBox::question(nullptr, QStringLiteral("Logout?"), QStringLiteral("Yes"), QStringLiteral("Cancel")),
        MessageBox::Answer::Confirm);
    EXPECT_EQ(MessageBox::takeAskedTitles(), (QStringList {QStringLiteral("Delete?"), QStringLiteral("Logout?")}));
    // Test mode is shared static state; left on, it would answer the questions of later tests
    // without a dialog.
    MessageBox::setTestMode(false);
}

// The welcome screen builds its slides once the region is known, after its floating
// button: the slides must not lie over the button and take its clicks.
TEST(PageTest, AFloatingButtonStaysOverContentAddedAfterIt)
{
    Page page;
    page.resize(420, 720);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    int pressed = 0;
    auto* button = new MyFloatButton(QStringLiteral("Next"));
    button->setAction([&pressed] { ++pressed; });
    // The button is set before the slide exists. This order is the point of the test: with the
    // slide added first, the button would lie on top without the page's help.
    page.setFloatingButton(button);
    page.show();
    // Waits for the window to be on screen, so that the button has its final place before its
    // geometry is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // Qt puts a new child above its older siblings, so the slide starts out over the button and
    // the page has to raise the button again.
    auto* slide = new QWidget(&page);
    layout->addWidget(slide);
    slide->show();
    // Lets the layout stretch the slide over the page and lets the page react to the new child;
    // without it the slide might not reach the button yet.
    QCoreApplication::processEvents();

    const QPoint centre = button->geometry().center();
    QWidget* hit = page.childAt(centre);
    ASSERT_NE(hit, nullptr);
    // childAt() gives the deepest widget at the point, which may be a part inside the button, so a
    // descendant counts as a hit too.
    EXPECT_TRUE(hit == button || button->isAncestorOf(hit));
    // The click goes to whatever lies on top at that point, not straight to the button, and the
    // position is turned from page into widget coordinates.
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&page, centre));
    EXPECT_EQ(pressed, 1);
}

namespace {

// A page of the kit's frame: 30 cards in its column and a floating button.
class FramedPage : public Page {
public:
    FramedPage()
        : frame(makePageFrame(this, new AppBar(this), QMargins(16, 16, 16, 16), 8))
    {
        for (int i = 0; i < 30; ++i) {
            auto* card = new QLabel(QStringLiteral("Card %1").arg(i), frame.body.content);
            // Thirty cards of at least 60 pixels make 1800 or more, well above the tallest window
            // tried (800), so the column has to scroll and its last card can end up behind the
            // button.
            card->setMinimumHeight(60);
            frame.body.column->addWidget(card);
            cards << card;
        }
        frame.showLoading(false);
        setFloatingButton(new MyFloatButton(QStringLiteral("Add room")));
    }
    PageFrame frame;
    QList<QLabel*> cards;
};

// A window over a fresh database with the holders of the room editor, the works
// catalogue and the wizard, opened on the wizard.
struct WideWindow : ProjectsWindow {
    WideWindow()
    {
        // Taken into a local so that the factories copy the pointer. They run later, when a
        // reference to this local would be dangling.
        DatabaseProvider* db = provider.get();
        locator().registerFactory<RoomEditBloc>([db](ServiceLocator&) { return makeStateHolder<RoomEditBloc>(*db); });
        locator().registerFactory<SettingWorkBloc>(
            [db](ServiceLocator&) { return makeStateHolder<SettingWorkBloc>(*db); });
        locator().registerFactory<SettingApplicabilityBloc>(
            [db](ServiceLocator&) { return makeStateHolder<SettingApplicabilityBloc>(*db); });
        window->show();
        // Started after the three factories are registered, because the wizard opens here and its
        // holders must be available by then.
        window->start(QStringLiteral("wizard"));
    }
    // Runs before the base class takes its members down, so the holders are checked for rest while
    // the database and the window still exist.
    ~WideWindow() override
    {
        EXPECT_TRUE(TestAwait::idle(scope->holder<RoomEditBloc>(), scope->holder<SettingWorkBloc>(),
            scope->holder<SettingApplicabilityBloc>()));
    }

    // The room editor over a stored room, loaded, on `tab`.
    ProjectRoomEditScreen* openEditor(int tab)
    {
        const qint64 project = addProject(QStringLiteral("Flat"));
        const qint64 room = addRoom(project, QStringLiteral("Kitchen"), 12);
        // The cast gives null when the route opened some other page, such as an error page; the
        // caller then gets null and its case reports that it could not be set up.
        auto* page
            = qobject_cast<ProjectRoomEditScreen*>(navigator()->pushNamed(QStringLiteral("projects/detail/room/edit"),
                QVariantMap {{QStringLiteral("projectId"), project}, {QStringLiteral("roomId"), room}}));
        EXPECT_NE(page, nullptr);
        if (!page || !QTest::qWaitFor([&] { return !page->isLoading(); }, 5000))
            return nullptr;
        // The tab is chosen after the load has ended, so the cases look at tabs of a filled
        // editor.
        page->setCurrentTab(tab);
        return page;
    }
    // The wizard the window opened on, its sections loaded.
    ProjectWizardScreen* wizard()
    {
        auto* page = qobject_cast<ProjectWizardScreen*>(navigator()->currentPage());
        EXPECT_NE(page, nullptr);
        // The cubit may not exist yet on the first look, so it is tested before its state is read.
        // Waiting for the sections lets the picker case open section 0.
        if (!page
            || !QTest::qWaitFor(
                [&] { return page->cubit() && !page->cubit()->state().applicabilities.isEmpty(); }, 5000))
            return nullptr;
        return page;
    }
};

// What a case shows: its page, the parts that keep to the readable column, and for a
// page with a floating button the scrolling column and its last item.
struct WideScreen {
    // An empty screen, with a null page, is how a case says that its set-up failed; the test stops
    // on it before it touches a part.
    WideScreen() = default;
    // The parts and the last item come as functions, not lists: a list may make its rows anew
    // after a resize, and widgets gathered earlier would then be stale.
    WideScreen(Page* shown, std::function<QList<QWidget*>()> inColumn, QScrollArea* scrolling = nullptr,
        std::function<QWidget*()> lastItem = {})
        : page(shown)
        , parts(std::move(inColumn))
        , area(scrolling)
        , last(std::move(lastItem))
    {
    }

    Page* page = nullptr;
    std::function<QList<QWidget*>()> parts;
    // Left null, it skips the check of the floating button against the last item, even if the page
    // has such a button.
    QScrollArea* area = nullptr;
    std::function<QWidget*()> last;
};

// A case holds no widgets of its own. `open` builds the page in the window it is given, so the
// cases can be kept in one static list.
struct WideCase {
    const char* name;
    std::function<WideScreen(WideWindow&)> open;
};

// The widget named `name` below `root` (null when there is none); all of them.
QWidget* named(const QWidget* root, const char* name)
{
    // Accepts a null root, so a tab that was not built gives a null part, which the test reports
    // instead of crashing.
    return root ? root->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

QList<QWidget*> allNamed(const QWidget* root, const char* name)
{
    return root->findChildren<QWidget*>(QString::fromLatin1(name));
}

// Puts a widget's rectangle into page coordinates, scrolling included, so parts at different
// depths can be compared. `page` must be an ancestor of `part`, as mapTo() requires.
QRect onPage(const QWidget* part, const QWidget* page)
{
    return QRect(part->mapTo(page, QPoint(0, 0)), part->size());
}

// Those of `parts` that are shown (the rows of a list made anew go a moment later).
QList<QWidget*> shown(QList<QWidget*> parts)
{
    // Works on its own copy of the list; the caller's list keeps its hidden widgets.
    parts.removeIf([](const QWidget* part) { return !part->isVisible(); });
    return parts;
}

// The scroll area `part` scrolls in.
QScrollArea* areaOf(QWidget* part)
{
    // Starts at the parent, so a part that is itself a scroll area does not find itself. A null
    // part skips the loop and gives null.
    for (QWidget* up = part ? part->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
            return area;
    return nullptr;
}

// Picks by the bottom edge on the page, since the order in which children are found need not be
// their order on screen. An empty list gives null; on a tie the first one stays.
QWidget* lowest(const QList<QWidget*>& parts, const QWidget* page)
{
    QWidget* found = nullptr;
    for (QWidget* part : parts)
        if (!found || onPage(part, page).bottom() > onPage(found, page).bottom())
            found = part;
    return found;
}

const QList<WideCase>& wideCases()
{
    static const QList<WideCase> cases {
        {"kit page frame",
            [](WideWindow& w) {
                auto* page = new FramedPage;
                w.navigator()->push(page);
                return WideScreen {page, [page] { return QList<QWidget*> {page->frame.body.content}; },
                    page->frame.body.area, [page] { return static_cast<QWidget*>(page->cards.last()); }};
            }},
        {"room editor, data tab",
            [](WideWindow& w) {
                ProjectRoomEditScreen* page = w.openEditor(ProjectRoomEditScreen::DataTab);
                if (!page)
                    return WideScreen {};
                return WideScreen {page, [page] {
                                       return QList<QWidget*> {page->tabBar(), named(page->tabContent(), "roomTitle"),
                                           named(page->tabContent(), "formComplex")};
                                   }};
            }},
        {"room editor, works tab",
            [](WideWindow& w) {
                ProjectRoomEditScreen* page = w.openEditor(ProjectRoomEditScreen::WorksTab);
                auto* tab = page ? qobject_cast<RoomWorksWidget*>(page->tabContent()) : nullptr;
                // The section cards arrive after the page is loaded, so there is a second wait;
                // with no card there would be little to measure.
                if (!tab || !QTest::qWaitFor([&] { return !tab->sectionCards().isEmpty(); }, 5000))
                    return WideScreen {};
                return WideScreen {
                    page, [page, tab] { return QList<QWidget*> {page->tabBar()} + shown(tab->sectionCards()); }};
            }},
        {"room editor, materials tab",
            [](WideWindow& w) {
                ProjectRoomEditScreen* page = w.openEditor(ProjectRoomEditScreen::MaterialsTab);
                if (!page)
                    return WideScreen {};
                return WideScreen {page, [page] {
                                       return QList<QWidget*> {page->tabBar(),
                                           named(page->tabContent(), "materialTitle"),
                                           named(page->tabContent(), "saveMaterial")};
                                   }};
            }},
        {"room editor, works of a section",
            [](WideWindow& w) {
                ProjectRoomEditScreen* editor = w.openEditor(ProjectRoomEditScreen::WorksTab);
                auto* tab = editor ? qobject_cast<RoomWorksWidget*>(editor->tabContent()) : nullptr;
                if (!tab || !QTest::qWaitFor([&] { return !tab->sectionCards().isEmpty(); }, 5000))
                    return WideScreen {};
                // Opens a further page on the navigator, so the screen under test is read from
                // currentPage() and not from the editor. That page has its own load to wait for.
                tab->openSection(0);
                auto* page = qobject_cast<WorksListWidget*>(w.navigator()->currentPage());
                if (!page || !QTest::qWaitFor([&] { return !page->isLoading(); }, 5000))
                    return WideScreen {};
                return WideScreen {page, [page] {
                                       return QList<QWidget*> {named(page, "workTitle"), named(page, "saveWork"),
                                           named(page, "installation")};
                                   }};
            }},
        {"works catalogue list",
            [](WideWindow& w) {
                // A section of 30 works: more than a window's height.
                TestDatabase::exec(*w.provider,
                    QStringLiteral("INSERT INTO SettingApplicability (uuid, sort, title, count, dateUpdate) "
                                   "VALUES ('wide', 99, 'Walls', 0, '2024-01-01T00:00:00.000')"));
                // Written to the database before the screen is made, so its first load finds them.
                // The number is padded to two digits: i = 7 gives "Work 07", which keeps text
                // order the same as number order.
                for (int i = 0; i < 30; ++i)
                    TestDatabase::exec(*w.provider,
                        QStringLiteral("INSERT INTO SettingWork (title, applicability_uuid, type, isGroup, isTop, "
                                       "price, uuid, version, isEdited) VALUES (?, 'wide', 0, 0, 0, 100, "
                                       "lower(hex(randomblob(16))), 1, 0)"),
                        {QStringLiteral("Work %1").arg(i, 2, 10, QLatin1Char('0'))});
                const std::optional<SettingApplicabilityEntity> section
                    = TestAwait::await(SettingApplicabilityRepository(*w.provider).getByUUID(QStringLiteral("wide")));
                if (!section)
                    return WideScreen {};
                auto* page = new SettingsWorksListScreen(*section, QString());
                w.navigator()->push(page);
                // Waits for the full 30 rows; measured earlier, the lowest row might not be the
                // real last one.
                if (!QTest::qWaitFor([&] { return page->rowTexts().size() == 30; }, 5000))
                    return WideScreen {};
                const auto rows = [page] { return shown(allNamed(page, "workCard")); };
                // The scroll area is looked up once, from the first row, while the rows are
                // gathered again on each call. value(0) gives null for an empty list, and areaOf()
                // passes that on.
                return WideScreen {page,
                    [page, rows] {
                        return QList<QWidget*> {page->searchField(), page->installationButton()} + rows();
                    },
                    areaOf(rows().value(0)), [page, rows] { return lowest(rows(), page); }};
            }},
        {"wizard step",
            [](WideWindow& w) {
                ProjectWizardScreen* page = w.wizard();
                if (!page)
                    return WideScreen {};
                return WideScreen {page, [page] {
                                       return QList<QWidget*> {page->subtitle(), page->nextButton(),
                                           named(page->roomTypeStep(), "roomTitleField")};
                                   }};
            }},
        {"wizard works picker",
            [](WideWindow& w) {
                ProjectWizardScreen* wizard = w.wizard();
                WizardWorksPicker* page = wizard ? wizard->worksStep()->openPicker(0) : nullptr;
                if (!page)
                    return WideScreen {};
                return WideScreen {page, [page] {
                                       return QList<QWidget*> {named(page, "worksSearch"), page->doneButton()};
                                   }};
            }},
    };
    return cases;
}

} // namespace

// On a wide window a page's cards, fields and buttons keep to the readable column,
// centred, and a floating button stands over that column; scrolled to the end, the
// last item is clear of it. A narrow window is the column.
TEST_F(LanguageTest, AWideWindowKeepsAReadableColumnAndTheFloatingButtonCoversNothing)
{
    // A shown scroll bar narrows the area the column is centred in by its width.
    constexpr int kScrollBarSlack = 12;
    // A new window and database for each case keep the sections and rooms one case adds out of the
    // next. `window` is declared before `screen`, whose functions point into it.
    for (const WideCase& wide : wideCases()) {
        SCOPED_TRACE(wide.name);
        WideWindow window;
        const WideScreen screen = wide.open(window);
        ASSERT_NE(screen.page, nullptr);
        for (const QSize size : {QSize(1280, 800), QSize(1100, 760), QSize(420, 720)}) {
            SCOPED_TRACE(size.width());
            window.window->resize(size);
            // Resizing an outer layout can post requests for inner ones, so one pass may leave
            // nested parts at their old size. The null receiver delivers the requests of all
            // widgets.
            for (int pass = 0; pass < 4; ++pass) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QApplication::processEvents();
            }
            Page* page = screen.page;
            // If the readable width were 600, a page of 1280 would have its column from 340 to
            // 940. A page narrower than the readable width gives left 0 and right equal to its own
            // width.
            const int columnWidth = std::min(page->width(), ScrollColumn::kReadableWidth);
            const int columnLeft = (page->width() - columnWidth) / 2;
            const int columnRight = columnLeft + columnWidth;
            const QList<QWidget*> parts = screen.parts();
            ASSERT_FALSE(parts.isEmpty());
            for (QWidget* part : parts) {
                ASSERT_NE(part, nullptr);
                SCOPED_TRACE(part->metaObject()->className());
                EXPECT_TRUE(part->isVisible());
                const QRect shown = onPage(part, page);
                EXPECT_GE(shown.left(), columnLeft - kScrollBarSlack) << "left of the column";
                EXPECT_LE(shown.right(), columnRight + kScrollBarSlack) << "right of the column";
            }
            QWidget* button = page->floatingButton();
            if (!button || !screen.area)
                continue;
            QScrollBar* bar = screen.area->verticalScrollBar();
            // The maximum is read after the layout passes, as the scroll range depends on the new
            // size.
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            QWidget* last = screen.last();
            ASSERT_NE(last, nullptr);
            // Both are in page coordinates: at the end of the scroll, the item's lowest pixel row
            // may not lie below the button's top.
            EXPECT_LE(onPage(last, page).bottom(), button->geometry().top()) << "the last item is under the button";
            // The button is held to the exact column, without the allowance the parts get for a
            // scroll bar.
            EXPECT_GE(button->geometry().left(), columnLeft);
            EXPECT_LE(button->geometry().right(), columnRight);
        }
    }
}

// On a wide window a bottom sheet holds the readable column's width, centred, and a
// snack bar keeps to the window's bottom edge and width as the window is resized.
TEST_F(LanguageTest, SheetsAndSnackBarsFitAWideWindow)
{
    MainWindow window;
    window.start(QStringLiteral("projects"));
    window.resize(420, 720);
    window.show();
    QApplication::processEvents();
    // Opened while the window is narrow, so the first resize shows whether a sheet that is already
    // open widens with it.
    BottomSheet* sheet = BottomSheet::show(window.navigator(), new QLabel(QStringLiteral("content")));
    ASSERT_NE(sheet, nullptr);
    QLabel* snack = SnackBar::show(window.navigator(), QStringLiteral("saved"), 60000);
    for (const QSize size : {QSize(1280, 800), QSize(420, 720)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        QApplication::processEvents();
        const QRect panel = sheet->panel()->geometry();
        EXPECT_EQ(panel.width(), std::min(size.width(), ScrollColumn::kReadableWidth));
        // QRect::right() is left + width - 1, hence the extra 1. A panel 600 wide at 340 in a
        // window of 1280 has right 939, and 1280 - 939 - 1 is 340 again. One pixel is allowed for
        // an odd remainder.
        EXPECT_NEAR(panel.left(), size.width() - panel.right() - 1, 1) << "centred";
        // The bar must span the window and end at its lower edge: with a height of 40 in a window
        // of 720 it would start at 680.
        EXPECT_EQ(snack->geometry(), QRect(0, size.height() - snack->height(), size.width(), snack->height()));
    }
    sheet->dismiss();
}
