#include "room_fixture.h"

#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/room_data_widget.h"
#include "ui/widgets/type_ahead_field.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RoomEditorTest : public ::testing::Test {
protected:
    QPushButton* dialogButton(ProjectRoomEditScreen* page, const char* name)
    {
        QDialog* dialog = page->leaveDialog();
        return dialog ? dialog->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    }
    bool onStack(Page* page) { return w.window->navigator()->pages().contains(page); }

    RoomWindow w;
};

TEST_F(RoomEditorTest, SavingFromTheLeaveDialogTellsTheOthersThenCloses)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Kitchen"), 4, 3, 2.7);
    ProjectRoomEditScreen* page = w.openEditor(project, room);
    EXPECT_EQ(page->title(), QStringLiteral("Kitchen"));
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("screen_view: room_edit")));
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("room_view: project_id=%1, room_id=%2").arg(project).arg(room)));

    // Back with nothing changed leaves at once, asking nothing.
    EXPECT_TRUE(TestAwait::await(w.window->navigator()->maybePop()));
    EXPECT_FALSE(onStack(page));
    page = w.openEditor(project, room);
    auto* tab = qobject_cast<RoomDataWidget*>(page->tabContent());
    ASSERT_NE(tab, nullptr);
    tab->titleField()->field()->setFocus();
    QTest::keyClicks(tab->titleField()->field(), QStringLiteral(" 2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.bloc()->hasUnsavedEdits(); }, 5000));

    // With a change, back opens the dialog and keeps the page; a dismissal does nothing.
    EXPECT_FALSE(TestAwait::await(w.window->navigator()->maybePop()));
    ASSERT_NE(page->leaveDialog(), nullptr);
    EXPECT_EQ(page->leaveDialog()->findChild<QLabel*>(QStringLiteral("question"))->text(),
        page->l10n()->save_changes_question());
    page->leaveDialog()->reject();
    w.settle();
    EXPECT_TRUE(onStack(page));

    EXPECT_FALSE(TestAwait::await(w.window->navigator()->maybePop()));
    QPointer<QDialog> dialog = page->leaveDialog();
    ASSERT_NE(dialog, nullptr);
    // "No" comes first.
    auto buttons = dialog->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons.first()->objectName(), QStringLiteral("no"));

    // At the moment the page leaves, the dialog is closed and the sync request is out;
    // the project and its rooms have their events.
    w.sync->clear();
    bool dialogClosedFirst = false;
    bool holdersTold = false;
    QPointer<ProjectRoomEditScreen> watched(page);
    QObject::connect(w.window->navigator(), &Navigator::stackChanged, w.window.get(), [&] {
        if (watched && !w.window->navigator()->pages().contains(watched.data())) {
            dialogClosedFirst = !dialog || !dialog->isVisible();
            holdersTold = w.scope->holder<ProjectBloc>()->runningHandlers() > 0
                || w.scope->holder<ProjectRoomsBloc>()->runningHandlers() > 0;
        }
    });
    dialogButton(page, "yes")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !onStack(watched); }, 5000));
    EXPECT_TRUE(dialogClosedFirst);
    EXPECT_TRUE(holdersTold);
    EXPECT_EQ(w.sync->described, QStringList {QStringLiteral("SyncProjectEvent projectId=%1").arg(project)});
}

TEST_F(RoomEditorTest, NoClosesOnlyAfterTheChangesAreUndone)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 3, 2.7);
    ProjectRoomEditScreen* page = w.openEditor(project, room);
    page->openLeaveDialog();
    bool undoneWhenLeft = false;
    QPointer<ProjectRoomEditScreen> watched(page);
    auto bloc = w.bloc();
    QObject::connect(w.window->navigator(), &Navigator::stackChanged, w.window.get(), [&] {
        if (watched && !w.window->navigator()->pages().contains(watched.data()))
            undoneWhenLeft = std::holds_alternative<RoomDoNotSaveState>(bloc->state());
    });
    w.sync->clear();
    dialogButton(page, "no")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !onStack(watched); }, 5000));
    EXPECT_TRUE(undoneWhenLeft);
    EXPECT_TRUE(w.sync->described.isEmpty());
}

TEST_F(RoomEditorTest, AnEmptyTitleReturnsToTheDataTabWithTheSnackbar)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    ProjectRoomEditScreen* page = w.openEditor(project, std::nullopt);
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("room_create: project_id=%1").arg(project)));
    EXPECT_EQ(page->title(), QString()); // a new room's own (empty) title once loaded
    page->setCurrentTab(ProjectRoomEditScreen::MaterialsTab);
    page->openLeaveDialog();
    dialogButton(page, "yes")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentTab() == ProjectRoomEditScreen::DataTab; }, 5000));
    w.settle();
    EXPECT_TRUE(page->leaveDialog() == nullptr || !page->leaveDialog()->isVisible());
    auto* snack = w.window->findChild<QLabel*>(QStringLiteral("snackBar"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), page->l10n()->room_name_empty());
    EXPECT_TRUE(onStack(page));
    EXPECT_TRUE(w.sync->described.isEmpty());

    // Named and saved with the Save button: stored and closed.
    auto* tab = qobject_cast<RoomDataWidget*>(page->tabContent());
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->titleError()); // the tab made anew marks its title too
    QTest::keyClicks(tab->titleField()->field(), QStringLiteral("Bedroom"));
    QPointer<ProjectRoomEditScreen> watched(page);
    page->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !onStack(watched); }, 5000));
    const QList<RoomEntity> rooms = TestAwait::await(RoomRepository(*w.provider).getByProjectId(project));
    ASSERT_EQ(rooms.size(), 1);
    EXPECT_EQ(rooms.first().title.value_or(QString()), QStringLiteral("Bedroom"));
}

TEST_F(RoomEditorTest, WithoutAProjectTheEditorSaysSoAndCloses)
{
    w.window->show();
    w.window->start(QStringLiteral("wizard"));
    Page* page = w.window->navigator()->pushNamed(QStringLiteral("projects/detail/room/edit"), QVariantMap {});
    ASSERT_NE(qobject_cast<ProjectRoomEditScreen*>(page), nullptr);
    QPointer<Page> watched(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !onStack(watched); }, 5000));
    auto* snack = w.window->findChild<QLabel*>(QStringLiteral("snackBar"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), currentAppLocalizations(w.window.get())->project_add_hint());
    EXPECT_EQ(w.bloc()->runningHandlers(), 0);
}

} // namespace

namespace {

TEST_F(RoomEditorTest, AFailedSaveKeepsTheEditorOpenWithTheErrorSnackbar)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 3, 2.7);
    ProjectRoomEditScreen* page = w.openEditor(project, room);
    // The room's table is gone: the save cannot store anything.
    TestDatabase::exec(*w.provider, QStringLiteral("DROP TABLE Room"));
    page->openLeaveDialog();
    dialogButton(page, "yes")->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return std::holds_alternative<RoomEditSaveErrorState>(w.bloc()->state()); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->leaveDialog() == nullptr || !page->leaveDialog()->isVisible());
    EXPECT_TRUE(onStack(page));
    EXPECT_EQ(w.window->findChildren<QLabel*>(QStringLiteral("snackBar")).last()->text(), page->l10n()->calc_error());
    EXPECT_TRUE(w.sync->described.isEmpty());
}

} // namespace
