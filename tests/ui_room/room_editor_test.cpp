/*
 * Exercises leaving and saving in the room editor: a test types into the title, sets the answer
 * the message box will give, then goes back and checks the navigator's stack, the stored row and
 * the sync requests. The answer has to be set before the step that raises the question. A page may
 * be deleted once it has left, so tests that wait for that hold it in a QPointer and accept either
 * a null pointer or absence from the stack. The record of asked questions is static and is emptied
 * by reading it, which makes the order of the reads matter.
 */
#include "room_fixture.h"

#include "data/repository/room_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/room_data_widget.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/type_ahead_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

class RoomEditorTest : public ::testing::Test {
protected:
    // Drops questions left over from an earlier test in the same process; they would otherwise be
    // counted by expectTheKitsQuestion().
    void SetUp() override { MessageBox::takeAsked(); }
    // Compares pointers only, without reading the page.
    bool onStack(Page* page) { return w.window->navigator()->pages().contains(page); }
    // Types into the title, so that the holder has an edit not saved.
    void edit(ProjectRoomEditScreen* page)
    {
        // The data tab must be the one showing, or the cast gives null. An ASSERT here ends only
        // this helper, and the calling test runs on.
        auto* tab = qobject_cast<RoomDataWidget*>(page->tabContent());
        ASSERT_NE(tab, nullptr);
        tab->titleField()->field()->setFocus();
        QTest::keyClicks(tab->titleField()->field(), QStringLiteral(" 2"));
        // The typed text reaches the holder asynchronously, and going back before that would find
        // nothing to ask about.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.bloc()->hasUnsavedEdits(); }, 5000));
    }
    // The one question asked since the last call: the kit's, with its three answers.
    void expectTheKitsQuestion()
    {
        // Reading empties the record, so a second call without a new question would fail with a
        // size of 0. The expected words come from the window's current language.
        const QList<MessageBox::Asked> asked = MessageBox::takeAsked();
        ASSERT_EQ(asked.size(), 1);
        const auto loc = currentAppLocalizations(w.window.get());
        EXPECT_EQ(asked.first().title, loc->save_changes_question());
        EXPECT_EQ(asked.first().buttons, (QStringList {loc->yes(), loc->no(), loc->cancel()}));
    }

    RoomWindow w;
};

TEST_F(RoomEditorTest, SavingFromTheQuestionTellsTheOthersThenCloses)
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
    EXPECT_TRUE(MessageBox::takeAsked().isEmpty());
    // The first page has been popped, so page must point to a new editor before it is used again.
    page = w.openEditor(project, room);
    edit(page);

    // With a change, back asks the kit's question and keeps the page; cancel stays.
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    EXPECT_FALSE(TestAwait::await(w.window->navigator()->maybePop()));
    expectTheKitsQuestion();
    // Gives a wrongly started close the time to happen before the page is looked for on the stack.
    w.settle();
    EXPECT_TRUE(onStack(page));
    EXPECT_TRUE(w.bloc()->hasUnsavedEdits());

    // At the moment the page leaves, the sync request is out; the project and its
    // rooms have their events.
    w.sync->clear();
    bool holdersTold = false;
    QPointer<ProjectRoomEditScreen> watched(page);
    // Sampled inside the signal, while the page is alive but already off the stack. After the wait
    // below the handlers may have finished, and a count of 0 would then prove nothing.
    QObject::connect(w.window->navigator(), &Navigator::stackChanged, w.window.get(), [&] {
        if (watched && !w.window->navigator()->pages().contains(watched.data()))
            holdersTold = w.scope->holder<ProjectBloc>()->runningHandlers() > 0
                || w.scope->holder<ProjectRoomsBloc>()->runningHandlers() > 0;
    });
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    // The result is false although the answer leads to a close: this pop is held back, and the
    // page leaves later, once the save is done. Hence the wait that follows.
    EXPECT_FALSE(TestAwait::await(w.window->navigator()->maybePop()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !onStack(watched); }, 5000));
    EXPECT_TRUE(holdersTold);
    EXPECT_EQ(w.sync->described, QStringList {QStringLiteral("SyncProjectEvent projectId=%1").arg(project)});
    const auto stored = TestAwait::await(RoomRepository(*w.provider).getRoom(room));
    ASSERT_TRUE(stored.has_value());
    // The title was "Kitchen" and edit() typed " 2" after it.
    EXPECT_EQ(stored->title.value_or(QString()), QStringLiteral("Kitchen 2"));
}

// Esc, the bar's back button and the mouse's back button ask the same question:
// before, two Esc shortcuts (the window's and the editor's) took each other's key
// away and Esc did nothing.
TEST_F(RoomEditorTest, EscAndTheMouseBackButtonAskTheSameQuestion)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 3, 2.7);
    ProjectRoomEditScreen* page = w.openEditor(project, room);
    edit(page);
    // A name for the failure trace and the action that goes back. All the ways run on the same
    // page with the same edit, which works because a dismissed question keeps both.
    struct Way {
        const char* name;
        std::function<void()> back;
    };
    const std::vector<Way> ways {
        {"Esc", [&] { QTest::keyClick(page->tabBar(), Qt::Key_Escape); }},
        {"back button", [&] { page->bar()->backButton()->click(); }},
        {"mouse back", [&] { QTest::mouseClick(w.window.get(), Qt::BackButton, Qt::NoModifier, QPoint(5, 5)); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Set again in each round, before the action that raises the question.
        MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
        way.back();
        // The predicate itself takes the record once the question appears, so the next round
        // starts from an empty one, and after the loop only the last question is left to check.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !MessageBox::takeAsked().isEmpty(); }, 5000));
        w.settle();
        EXPECT_TRUE(onStack(page));
        EXPECT_TRUE(w.bloc()->hasUnsavedEdits());
    }
    // The question in full, once more by Esc, answered "no": the edits are undone and
    // the page goes.
    QPointer<ProjectRoomEditScreen> watched(page);
    MessageBox::setNextAnswer(MessageBox::Answer::Decline);
    QTest::keyClick(page->tabBar(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !onStack(watched); }, 5000));
    expectTheKitsQuestion();
    const auto stored = TestAwait::await(RoomRepository(*w.provider).getRoom(room));
    ASSERT_TRUE(stored.has_value());
    // Still "Hall" and not "Hall 2": the declined edit never reached the row.
    EXPECT_EQ(stored->title.value_or(QString()), QStringLiteral("Hall"));
}

// Checks the order of events, not just the outcome: the holder must already be in
// RoomDoNotSaveState at the moment the page drops off the stack.
TEST_F(RoomEditorTest, NoClosesOnlyAfterTheChangesAreUndone)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 3, 2.7);
    ProjectRoomEditScreen* page = w.openEditor(project, room);
    edit(page);
    bool undoneWhenLeft = false;
    QPointer<ProjectRoomEditScreen> watched(page);
    // Fetched while the editor is open, so the slot reads the state of the holder that took the
    // edit.
    auto bloc = w.bloc();
    QObject::connect(w.window->navigator(), &Navigator::stackChanged, w.window.get(), [&] {
        if (watched && !w.window->navigator()->pages().contains(watched.data()))
            undoneWhenLeft = std::holds_alternative<RoomDoNotSaveState>(bloc->state());
    });
    w.sync->clear();
    MessageBox::setNextAnswer(MessageBox::Answer::Decline);
    EXPECT_FALSE(TestAwait::await(w.window->navigator()->maybePop()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !onStack(watched); }, 5000));
    EXPECT_TRUE(undoneWhenLeft);
    // Undoing stores nothing new, so no sync request may go out.
    EXPECT_TRUE(w.sync->described.isEmpty());
}

TEST_F(RoomEditorTest, AnEmptyTitleReturnsToTheDataTabWithTheSnackbar)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    // No room id means a new room, which is reported as room_create.
    ProjectRoomEditScreen* page = w.openEditor(project, std::nullopt);
    EXPECT_TRUE(w.sink->events.contains(QStringLiteral("room_create: project_id=%1").arg(project)));
    EXPECT_EQ(page->title(), QString()); // a new room's own (empty) title once loaded
    // Starts the save from another tab; from the data tab the check for a return to it would hold
    // without any switch.
    page->setCurrentTab(ProjectRoomEditScreen::MaterialsTab);
    page->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->currentTab() == ProjectRoomEditScreen::DataTab; }, 5000));
    w.settle();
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
    // Exactly one row also shows that the refused save with the empty title stored nothing.
    ASSERT_EQ(rooms.size(), 1);
    EXPECT_EQ(rooms.first().title.value_or(QString()), QStringLiteral("Bedroom"));
}

// The arguments are empty, so the project id is absent. The route still yields an editor, which
// shows the hint and closes by itself.
TEST_F(RoomEditorTest, WithoutAProjectTheEditorSaysSoAndCloses)
{
    w.window->show();
    w.window->start(QStringLiteral("wizard"));
    Page* page = w.window->navigator()->pushNamed(QStringLiteral("projects/detail/room/edit"), QVariantMap {});
    ASSERT_NE(qobject_cast<ProjectRoomEditScreen*>(page), nullptr);
    // Taken right after the push, since the page may be gone by the time the wait looks at it.
    QPointer<Page> watched(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched || !onStack(watched); }, 5000));
    auto* snack = w.window->findChild<QLabel*>(QStringLiteral("snackBar"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), currentAppLocalizations(w.window.get())->project_add_hint());
    // No work may be left running in the holder after the editor has given up.
    EXPECT_EQ(w.bloc()->runningHandlers(), 0);
}

} // namespace

namespace {

// Reopening the unnamed namespace in the same source file continues the first one, so the fixture
// class is visible here.
TEST_F(RoomEditorTest, AFailedSaveKeepsTheEditorOpenWithTheErrorSnackbar)
{
    const qint64 project = w.addProject(QStringLiteral("Flat"));
    const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 3, 2.7);
    ProjectRoomEditScreen* page = w.openEditor(project, room);
    // The room's table is gone: the save cannot store anything.
    TestDatabase::exec(*w.provider, QStringLiteral("DROP TABLE Room"));
    // Typing still works without the table, because the edit is kept in the holder until a save;
    // only the save itself runs into the missing table.
    edit(page);
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    EXPECT_FALSE(TestAwait::await(w.window->navigator()->maybePop()));
    // The refused pop says nothing about the save, so the error state is what shows that it was
    // tried and failed.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return std::holds_alternative<RoomEditSaveErrorState>(w.bloc()->state()); }, 5000));
    // Lets pending events run, so that the snackbar can appear after the state has changed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(onStack(page));
    // Several labels may carry this name, so the last one found is read.
    EXPECT_EQ(w.window->findChildren<QLabel*>(QStringLiteral("snackBar")).last()->text(), page->l10n()->calc_error());
    // A save that failed must not announce the project for syncing.
    EXPECT_TRUE(w.sync->described.isEmpty());
}

} // namespace
