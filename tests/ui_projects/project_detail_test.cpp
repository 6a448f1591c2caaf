/*
 * Drives the project page inside an application window and compares what it shows with the
 * database, the event log and the sync engine. The fixture opens the page above a start page and
 * waits until its rooms are loaded; a test then acts on the page, or changes the database and
 * announces it through a sync status, and polls for up to five seconds until the effect shows.
 * Message boxes wait for no person: the answer is set beforehand, and what was asked is taken from
 * a list afterwards. Taking empties that list, so tests take it once before a step whose questions
 * they count.
 */
#include "projects_window.h"

#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/services/sync_engine.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/photo_file.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/project_detail_screen.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Whether the floating add-room button lies over one of the project's action buttons.
bool coversAnAction(ProjectDetailScreen* page)
{
    // geometry() is relative to a widget's parent, and the action buttons may sit in nested
    // widgets, so their rectangles are mapped into the page before they are compared with this
    // one.
    const QRect fab = page->floatingAdd()->geometry();
    for (const char* name : {"editData", "estimate", "contract", "finances"}) {
        QPushButton* button = page->actionButton(QString::fromLatin1(name));
        if (button->isVisible() && QRect(button->mapTo(page, QPoint(0, 0)), button->size()).intersects(fab))
            return true;
    }
    return false;
}

// GoogleTest builds a new fixture object for each test, so the window starts afresh and
// expectedRooms is 0 again.
class ProjectDetailTest : public ::testing::Test {
protected:
    // Puts the project's page above the start page and returns it once loading is over and the
    // room count equals expectedRooms. Rooms must therefore be added, and expectedRooms set,
    // before the call; otherwise the wait runs its five seconds and fails.
    ProjectDetailScreen* open(qint64 id)
    {
        w.window->show();
        w.window->start(QStringLiteral("wizard"));
        auto* page = qobject_cast<ProjectDetailScreen*>(
            w.window->navigator()->pushNamed(QStringLiteral("projects/detail"), id));
        // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and cannot be
        // used in a function that returns a pointer. The lambda below tests the pointer again for
        // the same reason: the code goes on after a failure here.
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return page && !page->isLoading() && page->rooms().size() == expectedRooms; }, 5000));
        return page;
    }
    // Reads the project through a repository of its own, so the result is what the database holds
    // and not what the page has in memory.
    std::optional<ProjectEntity> stored(qint64 id)
    {
        return TestAwait::await(ProjectRepository(*w.provider).getProject(id));
    }

    ProjectsWindow w;
    int expectedRooms = 0;
};

TEST_F(ProjectDetailTest, WithoutRoomsOnlyTheAddButtonShows)
{
    const qint64 id = w.addProject(QStringLiteral("Empty"));
    ProjectDetailScreen* page = open(id);
    // isHidden() tells whether the widget itself is hidden, whatever its parents do, so the check
    // does not depend on the scroll position or on a shown ancestor.
    EXPECT_FALSE(page->actionButton(QStringLiteral("roomAdd"))->isHidden());
    for (const char* name : {"estimate", "contract", "finances"})
        EXPECT_TRUE(page->actionButton(QString::fromLatin1(name))->isHidden()) << name;
    EXPECT_TRUE(page->floatingAdd()->isHidden());
    EXPECT_TRUE(page->summary()->isHidden());
    EXPECT_TRUE(page->roomCards().isEmpty());
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("project_view: %1").arg(id)));

    // The estimate choice of an empty project offers a room instead.
    MessageBox::takeAsked();
    // The answer has to be set before the call: the question is asked and answered inside
    // openEstimateChoice(), and the checks below read its text and the newly pushed page without
    // waiting.
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    page->openEstimateChoice();
    EXPECT_EQ(MessageBox::takeAsked().first().text, page->l10n()->project_detail_empty_hint());
    EXPECT_EQ(w.window->navigator()->currentPage()->routeName(), QStringLiteral("projects/detail/room/edit"));
    EXPECT_EQ(w.sink->events.last(), QStringLiteral("room_create: project_id=%1").arg(id));
}

// A download that changed the open project here shows at once (its uuid told in any
// letter case).
TEST_F(ProjectDetailTest, ADownloadThatChangedTheProjectShowsAtOnce)
{
    const qint64 id = w.addProject(QStringLiteral("Flat"));
    ProjectDetailScreen* page = open(id);
    // The room goes into the database after the page has loaded with none, so the page can learn
    // of it only from the status sent below.
    w.addRoom(id, QStringLiteral("Kitchen"), 10.5); // as the download stores it
    SyncStatus merged {QStringLiteral("SyncProjectState"), {}, QStringLiteral("projects"), true};
    // The project's uuid is "uuid-Flat"; it is given here in capitals and after a foreign one, so
    // the page has to look through the whole list and compare without regard to case.
    merged.changedProjects = QStringList {QStringLiteral("uuid-Other"), QStringLiteral("UUID-FLAT")};
    w.sync->setStatus(merged);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && page->rooms().size() == 1; }, 5000));
}

// The floating add-room button never lies over "Generate contract" and the other
// actions: at the top of a short window it waits until they are scrolled away.
TEST_F(ProjectDetailTest, TheFloatingAddButtonNeverCoversTheActions)
{
    const qint64 id = w.addProject(QStringLiteral("Flat"));
    // Six room cards make the page taller than the 760 pixel window, so that there is something to
    // scroll.
    for (int i = 0; i < 6; ++i)
        w.addRoom(id, QStringLiteral("Room %1").arg(i), 10);
    expectedRooms = 6;
    w.window->resize(420, 760);
    ProjectDetailScreen* page = open(id);
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Lets the pending layout work run; before that the scroll range and the button positions may
    // still be those of an older size.
    QApplication::processEvents();
    scroll->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    // The first check is the general rule, that a visible button covers no action; the second is
    // the stricter result for this window size, where the button has to be hidden.
    EXPECT_FALSE(page->floatingAdd()->isVisible() && coversAnAction(page));
    EXPECT_TRUE(page->floatingAdd()->isHidden()) << "the actions fill the bottom of the window";
    // The maximum is read only now, after the events were processed, so it belongs to the finished
    // layout.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(page->floatingAdd()->isVisible()) << "the actions are scrolled away";
    EXPECT_FALSE(coversAnAction(page));
}

// A download that removed the open project (another device deleted it) closes its
// page with a notice in the user's language; a page that opens a project already
// gone (from a list not yet refreshed) closes the same way instead of loading on.
TEST_F(ProjectDetailTest, AProjectDeletedOnAnotherDeviceClosesItsPageWithANotice)
{
    // The expected notices are written out instead of taken from the catalogue, so a wrong or
    // missing translation fails as well.
    const std::pair<const char*, QString> languages[] {{"ru", QStringLiteral("Проект удалён на другом устройстве")},
        {"en", QStringLiteral("The project was deleted on another device")}};
    for (const auto& [language, notice] : languages) {
        SCOPED_TRACE(language);
        w.scope->setLocale(QString::fromLatin1(language));
        // Title and uuid carry the language, for example "Flatru" and "uuid-Flatru", so the second
        // round works with a project of its own.
        const qint64 id = w.addProject(QStringLiteral("Flat") + QString::fromLatin1(language));
        const QString uuid = QStringLiteral("uuid-Flat") + QString::fromLatin1(language);
        ProjectDetailScreen* page = open(id);
        // The page may be destroyed when it closes. QPointer then turns null, so the wait below
        // can ask about the page without touching a dangling pointer.
        QPointer<ProjectDetailScreen> shown(page);
        Navigator* nav = w.window->navigator();
        ASSERT_EQ(nav->currentPage(), page);
        // The row goes first and the status follows, the order in which a download would do it:
        // whoever reacts to the status already finds the project gone.
        TestDatabase::exec(*w.provider, QStringLiteral("DELETE FROM Project WHERE id = ?"), {id});
        SyncStatus removed {QStringLiteral("SyncProjectState"), {}, QStringLiteral("projects"), true};
        removed.removedProjects = QStringList {uuid.toUpper()};
        w.sync->setStatus(removed);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull() || nav->currentPage() != shown; }, 5000));
        // Depth 1 means that the start page alone is left.
        EXPECT_EQ(nav->depth(), 1);
        QStringList bars;
        for (const QLabel* bar : w.window->findChildren<QLabel*>(QStringLiteral("snackBar")))
            bars << bar->text();
        EXPECT_TRUE(bars.contains(notice)) << bars.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(MessageBox::takeAsked().isEmpty());

        // Opened again from a list that still shows it: the same notice, no loader left.
        auto* again = qobject_cast<ProjectDetailScreen*>(nav->pushNamed(QStringLiteral("projects/detail"), id));
        // The new page may close and be destroyed during the wait, so it is followed through a
        // QPointer too.
        QPointer<ProjectDetailScreen> opened(again);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened.isNull() || nav->currentPage() != opened; }, 5000));
        EXPECT_EQ(nav->depth(), 1);
        EXPECT_TRUE(MessageBox::takeAsked().isEmpty()) << "no dialog with the developer's words";
        // Deleted at once, not later, so the next language finds no notices of this round.
        // findChildren() returned a list of its own, which the deletions do not change.
        for (QLabel* bar : w.window->findChildren<QLabel*>(QStringLiteral("snackBar")))
            delete bar;
    }
}

// Follows one project through its page: the actions that appear with rooms, the sums, then a copy
// and a deletion of the kitchen. The steps build on each other, as the room count goes from 2 to 3
// and back to 2.
TEST_F(ProjectDetailTest, WithRoomsTheActionsSummaryAndRoomMenuWork)
{
    const qint64 id = w.addProject(QStringLiteral("Flat"));
    const qint64 kitchen = w.addRoom(id, QStringLiteral("Kitchen"), 10.5);
    w.addRoom(id, QStringLiteral("Hall"), 4.5);
    expectedRooms = 2;
    ProjectDetailScreen* page = open(id);
    EXPECT_TRUE(page->actionButton(QStringLiteral("roomAdd"))->isHidden());
    for (const char* name : {"estimate", "contract", "finances"})
        EXPECT_FALSE(page->actionButton(QString::fromLatin1(name))->isHidden()) << name;
    QApplication::processEvents();
    EXPECT_TRUE(page->floatingAdd()->isHidden() || !coversAnAction(page)) << "shown only off the actions";
    EXPECT_FALSE(page->summary()->isHidden());
    // The floor areas add up, 10.5 + 4.5 = 15.0, and the same formatter builds the expected text,
    // so the check holds for whatever number format it uses.
    EXPECT_EQ(page->summaryValue(QStringLiteral("squareFloor"))->text(), NumberHelper::formatterSquare().format(15.0));
    EXPECT_EQ(page->summaryValue(QStringLiteral("doorCount"))->text(), QStringLiteral("2"));
    EXPECT_EQ(page->summaryValue(QStringLiteral("holeSill"))->text(), NumberHelper::formatterPerimeter().format(0.0));

    // Copy, chosen from the card's menu (built when it opens): a card more at once.
    RoomEntity room;
    // The id alone is filled in: it is enough for chooseRoomAction() to find the room to delete.
    room.id = kitchen;
    // The card is found by its title, so the test does not rely on the order of the cards.
    for (QWidget* card : page->roomCards())
        if (card->findChild<QLabel*>(QStringLiteral("roomTitle"))->text() == QLatin1String("Kitchen"))
            card->findChild<QToolButton*>(QStringLiteral("roomMenu"))->click();
    // The click returns while the menu is still open, which is why it can be picked up as the
    // active popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList offered;
    // The entries are noted before one is triggered, since the action may change the cards and the
    // menu with them.
    for (QAction* action : menu->actions())
        offered << action->data().toString();
    // Index 1 is "copy"; the comparison of the whole list two lines below confirms that the right
    // entry was triggered.
    menu->actions().at(1)->trigger();
    menu->close();
    EXPECT_EQ(offered, (QStringList {QStringLiteral("edit"), QStringLiteral("copy"), QStringLiteral("delete")}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !w.sink->events.isEmpty() && w.sink->events.last().startsWith(QLatin1String("room_copy")); },
        5000));
    // The event names the source room, not the copy.
    EXPECT_EQ(w.sink->events.last(), QStringLiteral("room_copy: project_id=%1, room_id=%2").arg(id).arg(kitchen));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->rooms().size() == 3; }, 5000));

    // Delete after yes: the totals are recalculated, then uploaded and the list refreshed.
    w.sync->clear();
    // Empties the list of questions, so the count of 1 below belongs to the deletion. The sync
    // record was emptied for a like reason: the copy may have left an upload in it.
    MessageBox::takeAsked();
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    page->chooseRoomAction(room, QStringLiteral("delete"));
    EXPECT_EQ(MessageBox::takeAsked().size(), 1);
    // After a dismissed question the three rooms are still there and no upload was requested.
    EXPECT_EQ(page->rooms().size(), 3);
    EXPECT_TRUE(w.sync->described.isEmpty());
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    page->chooseRoomAction(room, QStringLiteral("delete"));
    // The event is there as soon as the call returns, while the shorter list and the upload come
    // later and are waited for.
    EXPECT_EQ(w.sink->events.last(), QStringLiteral("room_delete: project_id=%1, room_id=%2").arg(id).arg(kitchen));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->rooms().size() == 2; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w.sync->described.contains(QStringLiteral("SyncProjectEvent projectId=%1").arg(id)); }, 5000));
}

// A room copy that fails says so in the user's words (the database's own go to the
// log); the list shown stays the stored one.
TEST_F(ProjectDetailTest, AFailedRoomCopyShowsItsErrorAndKeepsTheList)
{
    const qint64 id = w.addProject(QStringLiteral("Flat"));
    RoomEntity room;
    room.id = w.addRoom(id, QStringLiteral("Kitchen"), 10.5);
    expectedRooms = 1;
    ProjectDetailScreen* page = open(id);
    // With the table renamed, the copy meets a real database error. This has to come after open(),
    // which needs the table to load the rooms.
    TestDatabase::exec(*w.provider, QStringLiteral("ALTER TABLE Room RENAME TO RoomGone"));
    page->chooseRoomAction(room, QStringLiteral("copy"));
    const QString expected = currentAppLocalizations(nullptr)->project_rooms_change_failed();
    QString shown;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Collected anew at each poll, because the notice may appear late; the last text
            // gathered is also what a failure prints.
            shown.clear();
            for (QLabel* label : w.window->findChildren<QLabel*>(QStringLiteral("snackBar")))
                shown += label->text();
            return shown.contains(expected);
        },
        5000))
        << shown.toStdString();
    // "no such table" is SQLite's own wording, which must not reach the user.
    EXPECT_FALSE(shown.contains(QStringLiteral("no such table")));
    EXPECT_EQ(page->rooms().size(), 1);
    EXPECT_EQ(page->roomCards().size(), 1);
    EXPECT_FALSE(page->isLoading());
}

// Both functions are static, so they are checked directly on hand-made values without opening a
// page.
TEST_F(ProjectDetailTest, AddressLineAndStatusColoursOfThePage)
{
    const auto loc = currentAppLocalizations(nullptr);
    struct Case {
        QString street, house, housing, flat, expected;
    };
    // Covers a street alone, a flat alone (no leading comma), the four parts together in the order
    // street, house, housing, flat, and an empty address, which gives an empty line.
    const QList<Case> cases {
        {QStringLiteral("Lenina"), {}, {}, {}, QStringLiteral("Lenina")},
        {{}, {}, {}, QStringLiteral("7"), loc->project_address_flat(QStringLiteral("7"))},
        {QStringLiteral("Lenina"), QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("7"),
            QStringLiteral("Lenina, %1, %2, %3")
                .arg(loc->project_address_house(QStringLiteral("5")), loc->project_address_housing(QStringLiteral("2")),
                    loc->project_address_flat(QStringLiteral("7")))},
        {{}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        ProjectEntity p;
        p.street = c.street;
        p.house = c.house;
        p.housing = c.housing;
        p.flat = c.flat;
        EXPECT_EQ(ProjectDetailScreen::addressLine(p, *loc), c.expected);
    }
    // Status 6 has a fixed opaque colour, compared as alpha, red, green, blue; status 7 gets the
    // same colour as status 0.
    EXPECT_EQ(ProjectDetailScreen::statusColour(6).rgba(), 0xFF4169E1u);
    EXPECT_EQ(ProjectDetailScreen::statusColour(7), ProjectDetailScreen::statusColour(0));
}

TEST_F(ProjectDetailTest, APickedPhotoIsCheckedAndStoredUnderANameOfItsOwn)
{
    const qint64 id = w.addProject(QStringLiteral("Photo"));
    ProjectDetailScreen* page = open(id);
    const QString folder = PhotoFile::documentsFolder();
    QDir().mkpath(folder);
    const QString database = QDir(folder).filePath(QStringLiteral("tarvik_app.db"));
    // The documents folder may already hold a database, so its presence and content are noted
    // first and compared at the end of the picture step.
    const bool hadDatabase = QFile::exists(database);
    const QByteArray databaseBytes = [&] {
        QFile f(database);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // Not a picture: a notice, the project unchanged.
    const QString text = QDir(folder).filePath(QStringLiteral("notes.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    MessageBox::takeAsked();
    // The picker returns this path instead of opening a file dialog.
    w.picker->answer = text;
    TestAwait::await(page->selectPhoto());
    EXPECT_EQ(MessageBox::takeAsked().size(), 1);
    EXPECT_TRUE(stored(id)->photo.isEmpty());

    // A picture named like the database: stored under a new name, the database untouched.
    QTemporaryDir elsewhere;
    // The temporary folder lies outside the documents folder and is removed when the test ends, so
    // the picked file shares the database's name but not its place.
    const QString picked = QDir(elsewhere.path()).filePath(QStringLiteral("tarvik_app.db"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The format is given explicitly because the ".db" ending names no image type. The stored copy
    // must still end in ".png", so its ending cannot come from the picked name.
    ASSERT_TRUE(image.save(picked, "PNG"));
    w.picker->answer = picked;
    TestAwait::await(page->selectPhoto());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stored(id)->photo.isEmpty(); }, 5000));
    const QString photo = stored(id)->photo;
    EXPECT_TRUE(QFileInfo(photo).fileName().startsWith(QStringLiteral("uuid-Photo - ")));
    EXPECT_TRUE(photo.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(QFile::exists(database), hadDatabase);
    if (hadDatabase) {
        QFile f(database);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().size(), databaseBytes.size());
    }

    // A camera shot takes the same way: a copy under a new name; the shot stays.
    const QString shot = QDir(elsewhere.path()).filePath(QStringLiteral("photo-a1b2c3.jpg"));
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(shot, "JPEG"));
    // The camera has its own field in the picker; selectPhoto(true) takes this path, and the shot
    // counter goes to 1.
    w.picker->photo = shot;
    TestAwait::await(page->selectPhoto(true));
    EXPECT_EQ(w.picker->shots, 1);
    // The project already has a photo, so waiting for a non-empty value would end too early; the
    // wait is for a different one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(id)->photo != photo; }, 5000));
    const QString fromCamera = stored(id)->photo;
    EXPECT_EQ(QFileInfo(fromCamera).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(fromCamera).fileName().startsWith(QStringLiteral("uuid-Photo - ")));
    EXPECT_TRUE(fromCamera.endsWith(QStringLiteral(".jpg")));
    // Replacing the photo leaves the earlier stored file in place.
    EXPECT_TRUE(QFile::exists(photo));
    EXPECT_TRUE(QFile::exists(shot));
}

} // namespace

namespace {

// Two pages of the same kind share the state holders. The lower one must ignore the other's states
// while covered and load its own project again once it is on top.
TEST_F(ProjectDetailTest, BackOnTopThePageReloadsItsOwnProjectAndSurveyorMode)
{
    const qint64 first = w.addProject(QStringLiteral("First"));
    const qint64 second = w.addProject(QStringLiteral("Second"));
    w.addRoom(second, QStringLiteral("Only room"), 3.0);
    ProjectDetailScreen* page = open(first);
    EXPECT_FALSE(page->surveyorMode());

    // Another project's page fills the shared holders; this page ignores its states.
    auto* other = qobject_cast<ProjectDetailScreen*>(
        w.window->navigator()->pushNamed(QStringLiteral("projects/detail"), second));
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasRooms(); }, 5000));
    // The second project has a room and the first has none, so a room here would mean that the
    // lower page took over the other's state.
    EXPECT_FALSE(page->hasRooms());
    // The setting changes while the first page is covered; the page is expected to pick it up on
    // its return.
    TestAwait::await(w.container->get<PreferenceStorage>()->setSurveyorMode(true));

    w.window->navigator()->pop();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto bloc = w.scope->holder<ProjectBloc>();
            // The conditions are awaited together, because the project and the setting may arrive
            // at different moments. currentProject() is tested first, as it may be empty during
            // the reload.
            return bloc->currentProject() && bloc->currentProject()->id == first && page->surveyorMode();
        },
        5000));
    EXPECT_FALSE(page->hasRooms());
    EXPECT_EQ(page->addressLabel()->text(),
        ProjectDetailScreen::addressLine(*w.scope->holder<ProjectBloc>()->currentProject(), *page->l10n()));
}

} // namespace

namespace {

TEST_F(ProjectDetailTest, AChosenStatusIsStoredShownUploadedAndListed)
{
    const qint64 id = w.addProject(QStringLiteral("Status"));
    ProjectDetailScreen* page = open(id);
    page->openStatusDialog();
    // openStatusDialog() returns while the dialog is open, so the dialog can be looked up and
    // clicked from here.
    auto* dialog = page->findChild<QDialog*>(QStringLiteral("statusDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* choice = dialog->findChild<QPushButton*>(QStringLiteral("status6"));
    ASSERT_NE(choice, nullptr);
    // Emptied just before the click, so the upload awaited below can only come from the new
    // status.
    w.sync->clear();
    QTest::mouseClick(choice, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.sync->described.contains(QStringLiteral("SyncProjectEvent projectId=%1").arg(id)); }, 5000));
    // The fallback -1 is no valid match, so a missing status fails instead of passing for 6.
    EXPECT_EQ(stored(id)->status.value_or(-1), 6);
    EXPECT_TRUE(page->statusLabel()->text().endsWith(getProjectStatusList(*page->l10n()).at(6)));
    // The label's style holds the colour as #AARRGGBB text, the same value that statusColour(6)
    // gives.
    EXPECT_TRUE(page->statusLabel()->styleSheet().contains(QStringLiteral("#ff4169e1")));
}

} // namespace
