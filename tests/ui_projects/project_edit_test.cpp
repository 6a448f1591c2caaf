/*
 * Exercises the form that creates, edits and copies projects, from typed keys to the stored row,
 * the logged event and the requested upload. The arguments given when the form is opened choose
 * the mode: none for a new project, "id" to edit, "copy" to start from another one. A successful
 * save replaces the form with the project's page, so tests wait for that route before they read
 * the database. The later tests cover the ways out of the form, its English texts, and a project
 * that disappears while its form is open.
 */
#include "projects_window.h"

#include "constants/constants.h"
#include "core/services/interface_language.h"
#include "core/services/sync_engine.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/project_detail_screen.h"
#include "ui/screens/projects/project_edit_screen.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A new fixture, and with it a new window, is built for each test.
class ProjectEditTest : public ::testing::Test {
protected:
    // Opens the form above the start page and waits until it has finished loading. The checks are
    // EXPECT because the function returns a value; after a failure the caller may receive a null
    // pointer.
    ProjectEditScreen* open(const QVariant& arguments = {})
    {
        w.window->show();
        w.window->start(QStringLiteral("wizard"));
        Page* page = w.window->navigator()->pushNamed(QStringLiteral("projects/edit"), arguments);
        auto* form = qobject_cast<ProjectEditScreen*>(page);
        EXPECT_NE(form, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form && !form->isLoading(); }, 5000));
        return form;
    }
    // Reads the row through a repository of its own; the optional is empty when the project does
    // not exist.
    std::optional<ProjectEntity> stored(qint64 id)
    {
        return TestAwait::await(ProjectRepository(*w.provider).getProject(id));
    }
    // Asked anew on each call, since a save or a way back changes the page on top.
    Page* current() const { return w.window->navigator()->currentPage(); }

    ProjectsWindow w;
};

TEST_F(ProjectEditTest, ANewProjectIsCreatedThenUploadedListedAndOpened)
{
    ProjectEditScreen* form = open();
    EXPECT_EQ(form->bar()->title(), form->l10n()->project_adding());
    EXPECT_FALSE(form->contractSwitch()->isChecked());
    EXPECT_FALSE(form->contractCard()->isVisible());

    // An empty title is refused with its message and nothing is sent.
    form->save();
    EXPECT_TRUE(form->titleError()->isVisible());
    // The filter keeps just the three events a save can log, so events of other pages do not
    // disturb the check.
    EXPECT_TRUE(w.sink->events.filter(QRegularExpression(QStringLiteral("^project_(create|edit|copy)"))).isEmpty());

    // A single space counts as a title: it passes the check that refused the empty one and is
    // stored as typed, without trimming.
    QTest::keyClicks(form->line(QStringLiteral("title")), QStringLiteral(" "));
    // Seven digits are typed and the first four stay, "0071"; stored as a number this becomes 71,
    // as checked below.
    QTest::keyClicks(form->line(QStringLiteral("entrance")), QStringLiteral("0071234"));
    EXPECT_EQ(form->line(QStringLiteral("entrance"))->text(), QStringLiteral("0071")); // at most four digits
    QTest::keyClicks(form->line(QStringLiteral("floor")), QStringLiteral("x"));
    EXPECT_TRUE(form->line(QStringLiteral("floor"))->text().isEmpty());
    // Cleared right before the save, so that exactly one upload is expected afterwards.
    w.sync->clear();
    form->save();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return current() && current()->routeName() == QLatin1String("projects/detail"); }, 5000));
    EXPECT_EQ(w.sink->events.filter(QRegularExpression(QStringLiteral("^project_(create|edit|copy)"))),
        QStringList {QStringLiteral("project_create")});
    ASSERT_EQ(w.sync->described.size(), 1);
    EXPECT_TRUE(w.sync->described.first().startsWith(QStringLiteral("SyncProjectEvent projectId=")));
    // The new id is known only from the upload's description: the part after "=" is the number, so
    // "SyncProjectEvent projectId=5" gives 5.
    const qint64 id = w.sync->described.first().section(QLatin1Char('='), 1).toLongLong();
    const std::optional<ProjectEntity> project = stored(id);
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->title.value_or(QString()), QStringLiteral(" "));
    EXPECT_EQ(project->entrance.value_or(-1), 71);
    // An empty floor is stored as 0, not as a missing value; the fallback -1 tells the two apart.
    EXPECT_EQ(project->floor.value_or(-1), 0);
    EXPECT_EQ(w.window->navigator()->depth(), 2); // the form was replaced
}

// Texts typed into fields that a later choice hides must survive the save: switching the kind of
// client or turning the contract off changes what is shown, not what was entered.
TEST_F(ProjectEditTest, EditingKeepsHiddenTextsAndTheKindFollowsTheInn)
{
    const qint64 id = w.addProject(QStringLiteral("Edit me"));
    ProjectEditScreen* form = open(QVariantMap {{QStringLiteral("id"), id}});
    EXPECT_EQ(form->line(QStringLiteral("title"))->text(), QStringLiteral("Edit me"));
    EXPECT_TRUE(form->line(QStringLiteral("floor"))->text().isEmpty());
    form->contractSwitch()->setChecked(true);
    EXPECT_TRUE(form->contractCard()->isVisible());
    form->legalChoice()->setChecked(true);
    // Entered while the client is a company; the next line switches to an individual, and the
    // value must still be stored.
    form->line(QStringLiteral("clientKpp"))->setText(QStringLiteral("123"));
    form->individualChoice()->setChecked(true);
    form->line(QStringLiteral("passportSeries"))->setText(QStringLiteral("4444"));
    // Turned off after both texts were entered, so the project is saved with hasContract 0 and
    // still keeps the KPP and the passport series.
    form->contractSwitch()->setChecked(false);
    form->save();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return current() && current()->routeName() == QLatin1String("projects/detail"); }, 5000));
    EXPECT_EQ(w.sink->events.filter(QRegularExpression(QStringLiteral("^project_(create|edit|copy)"))),
        QStringList {QStringLiteral("project_edit: %1").arg(id)});
    const std::optional<ProjectEntity> project = stored(id);
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->hasContract, 0);
    EXPECT_EQ(project->clientKpp.value_or(QString()), QStringLiteral("123"));
    EXPECT_EQ(project->passportSeries.value_or(QString()), QStringLiteral("4444"));

    // No INN: reopened, the form shows an individual.
    w.window->navigator()->pop();
    ProjectEditScreen* again = open(QVariantMap {{QStringLiteral("id"), id}});
    EXPECT_TRUE(again->individualChoice()->isChecked());
}

// The copy takes over the address but not the client. Its event names the source project, while
// the upload names the new one.
TEST_F(ProjectEditTest, ACopyStartsWithTheSourceAddressAndIsStoredAsANewProject)
{
    const qint64 source = w.addProject(QStringLiteral("Source"));
    ProjectEditScreen* form = open(QVariantMap {{QStringLiteral("copy"), source}});
    EXPECT_EQ(form->line(QStringLiteral("street"))->text(), QStringLiteral("Lenina"));
    EXPECT_TRUE(form->line(QStringLiteral("clientName"))->text().isEmpty());
    form->save();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return current() && current()->routeName() == QLatin1String("projects/detail"); }, 5000));
    EXPECT_EQ(w.sink->events.filter(QRegularExpression(QStringLiteral("^project_(create|edit|copy)"))),
        QStringList {QStringLiteral("project_copy: %1").arg(source)});
    // The last upload belongs to this save; its id must differ from the source's, which shows that
    // a new row was made.
    const qint64 id = w.sync->described.last().section(QLatin1Char('='), 1).toLongLong();
    EXPECT_NE(id, source);
    EXPECT_TRUE(stored(id).has_value());
}

// open() is not used here, because it expects a form that stays open and finishes loading, while
// this one closes itself.
TEST_F(ProjectEditTest, AProjectThatCannotBeLoadedShowsTheErrorAndCloses)
{
    MessageBox::takeAsked();
    w.window->show();
    w.window->start(QStringLiteral("wizard"));
    // No project was added in this test, so the id 9999 finds nothing.
    w.window->navigator()->pushNamed(QStringLiteral("projects/edit"), QVariantMap {{QStringLiteral("id"), 9999}});
    // Depth 1 is the start page alone, so the form has closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.window->navigator()->depth() == 1; }, 5000));
    EXPECT_EQ(MessageBox::takeAsked().size(), 1);
}

} // namespace

namespace {

// Each way back out of a form with changes asks "Save changes?"; a form without
// changes closes at once.
TEST_F(ProjectEditTest, LeavingWithChangesAsksFirst)
{
    // Pairs a way out with a name for the failure trace. The function receives the form, since Esc
    // and the back button act on its widgets.
    struct Case {
        const char* name;
        std::function<void(ProjectEditScreen*)> back;
    };
    // The key goes to a line edit and not to the form itself, so it must also work while the user
    // is typing in a field.
    const auto escape
        = [](ProjectEditScreen* form) { QTest::keyClick(form->line(QStringLiteral("clientName")), Qt::Key_Escape); };
    const auto barBack = [](ProjectEditScreen* form) { form->bar()->backButton()->click(); };
    // This way does not use the form: the mouse's back button is pressed on the window, near its
    // corner.
    const auto mouseBack = [this](ProjectEditScreen*) {
        QTest::mouseClick(w.window.get(), Qt::BackButton, Qt::NoModifier, QPoint(5, 5));
    };
    const std::vector<Case> ways {{"Esc", escape}, {"back button", barBack}, {"mouse back", mouseBack}};
    const qint64 id = w.addProject(QStringLiteral("Kept"));
    for (const Case& way : ways) {
        SCOPED_TRACE(way.name);
        MessageBox::takeAsked();
        // Read again in each round, as the value to compare with after the changes are declined.
        const QString storedName = stored(id)->clientName.value_or(QString());
        ProjectEditScreen* form = open(QVariantMap {{QStringLiteral("id"), id}});
        // Measured with the form open; closing it must bring the depth down by exactly one.
        const int depth = w.window->navigator()->depth();

        // Unchanged: closes without a question.
        way.back(form);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.window->navigator()->depth() == depth - 1; }, 5000));
        EXPECT_TRUE(MessageBox::takeAsked().isEmpty());

        // Changed, then the question is dismissed: the typed text stays.
        form = open(QVariantMap {{QStringLiteral("id"), id}});
        // Clearing first makes the expected text exactly "Ivan", whatever name the project had.
        form->line(QStringLiteral("clientName"))->clear();
        form->line(QStringLiteral("clientName"))->setFocus();
        QTest::keyClicks(form->line(QStringLiteral("clientName")), QStringLiteral("Ivan"));
        // Set before the way out is taken: the question is answered during that call, and the
        // check after it does not wait.
        MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
        way.back(form);
        // Taking the titles also empties the list, so the next part starts without old questions.
        EXPECT_EQ(MessageBox::takeAskedTitles(), QStringList {form->l10n()->save_changes_question()});
        EXPECT_EQ(current(), form);
        EXPECT_EQ(form->line(QStringLiteral("clientName"))->text(), QStringLiteral("Ivan"));

        // Declined: the form closes and nothing is stored.
        MessageBox::setNextAnswer(MessageBox::Answer::Decline);
        // The form still holds "Ivan" from the dismissed attempt, so the question comes up again.
        // Dismiss stays in the form; Decline leaves it and drops the changes.
        way.back(form);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.window->navigator()->depth() == depth - 1; }, 5000));
        EXPECT_EQ(stored(id)->clientName.value_or(QString()), storedName);
    }

    // Confirmed: the typed text is stored and the project page opens.
    ProjectEditScreen* form = open(QVariantMap {{QStringLiteral("id"), id}});
    // Here the changes are a choice and a switch, with no text typed; they must count as changes
    // too, or no question would come and hasContract would not become 1.
    form->legalChoice()->setChecked(true);
    form->contractSwitch()->setChecked(true);
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    escape(form);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return current() && current()->routeName() == QLatin1String("projects/detail"); }, 5000));
    EXPECT_EQ(stored(id)->hasContract, 1);
}

// Esc on an open suggestion list closes the list only.
TEST_F(ProjectEditTest, EscClosesASuggestionListFirst)
{
    ProjectEditScreen* form = open();
    QLineEdit* street = form->line(QStringLiteral("street"));
    // The test brings its own suggestions, so it does not depend on where the form takes them
    // from. The line edit is the completer's parent and deletes it.
    auto* completer = new QCompleter(QStringList {QStringLiteral("Lenina"), QStringLiteral("Lesnaya")}, street);
    street->setCompleter(completer);
    street->setFocus();
    // Both entries begin with "Le", so the list has something to show and opens.
    QTest::keyClicks(street, QStringLiteral("Le"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 5000));
    MessageBox::takeAsked();
    // The key is sent to the popup, which receives the keyboard while it is open.
    QTest::keyClick(completer->popup(), Qt::Key_Escape);
    EXPECT_FALSE(completer->popup()->isVisible());
    EXPECT_EQ(current(), form);
    // The typed "Le" is an unsaved change, so an Esc that reached the form would have asked about
    // it.
    EXPECT_TRUE(MessageBox::takeAsked().isEmpty());
}

} // namespace

// The English form, its contract card included, shows no Russian: labels, choices
// and sample hints all come from the catalogue.
TEST_F(ProjectEditTest, TheEnglishFormShowsNoRussianText)
{
    // The language is set before the form is opened, so its texts are built in English from the
    // start.
    w.scope->language().setLanguage(QStringLiteral("en"));
    ProjectEditScreen* form = open();
    form->contractSwitch()->setChecked(true);
    // The range U+0400 to U+04FF is the Unicode block Cyrillic.
    const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList russian;
    // Collects the offending texts instead of failing at the first, so a failure lists them
    // together.
    auto check = [&](const QString& text) {
        if (text.contains(cyrillic))
            russian << text;
    };
    // findChildren() goes down through nested widgets and returns hidden ones as well, so texts
    // out of sight are checked too.
    for (const QLabel* label : form->findChildren<QLabel*>())
        check(label->text());
    for (const QAbstractButton* button : form->findChildren<QAbstractButton*>())
        check(button->text());
    // For the input fields it is the hint that is checked, not the content, which belongs to the
    // user.
    for (const QLineEdit* edit : form->findChildren<QLineEdit*>())
        check(edit->placeholderText());
    for (const QPlainTextEdit* edit : form->findChildren<QPlainTextEdit*>())
        check(edit->placeholderText());
    EXPECT_EQ(russian, QStringList());
    EXPECT_EQ(form->legalChoice()->text(), QStringLiteral("Company"));
    resetProcessSettings();
}

// The project of an open form left the device (another device deleted it): with
// unsaved edits the form offers to keep them as a new project, which then replaces
// the form and the project's page; declined, or without edits, the project's pages
// close with the notice. A save that finds the project gone asks the same.
TEST_F(ProjectEditTest, AFormWhoseProjectWasDeletedElsewhereOffersToKeepItsEdits)
{
    // One round of the test: what happens before the project disappears, how the form learns of
    // it, what the user answers and what must follow.
    struct Case {
        const char* name;
        bool edited;
        bool bySave; // the form learns it from its save, not from the sync
        MessageBox::Answer answer;
        bool asked;
        // True when a new project is expected; otherwise the project's pages must close with the
        // notice.
        bool keptAsNew;
    };
    // The answer of the "not edited" case is never set, because no question is expected there.
    const Case cases[] {
        {"edited, kept", true, false, MessageBox::Answer::Confirm, true, true},
        {"edited, not kept", true, false, MessageBox::Answer::Dismiss, true, false},
        {"not edited", false, false, MessageBox::Answer::Confirm, false, false},
        {"edited, found at the save, kept", true, true, MessageBox::Answer::Confirm, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer difference is the index of the case, so the titles run from "Flat 0" to
        // "Flat 3" and each round has a uuid of its own.
        const QString title = QStringLiteral("Flat %1").arg(int(&c - cases));
        const qint64 id = w.addProject(title);
        const QString uuid = QStringLiteral("uuid-") + title;
        w.window->show();
        w.window->start(QStringLiteral("wizard"));
        Navigator* nav = w.window->navigator();
        // The project's page lies below the form, giving depth 3 with the start page, so the test
        // also shows what becomes of that page.
        nav->pushNamed(QStringLiteral("projects/detail"), id);
        auto* form = qobject_cast<ProjectEditScreen*>(
            nav->pushNamed(QStringLiteral("projects/edit"), QVariantMap {{QStringLiteral("id"), id}}));
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isLoading(); }, 5000));
        ASSERT_EQ(nav->depth(), 3);
        const auto loc = form->l10n();
        // The keys are added to the street the project already has: "Lenina" becomes "Lenina 7",
        // the text looked for in the new project.
        if (c.edited)
            QTest::keyClicks(form->line(QStringLiteral("street")), QStringLiteral(" 7"));
        // Deleted behind the form's back after it has loaded, so the form still believes that the
        // project exists.
        TestDatabase::exec(*w.provider, QStringLiteral("DELETE FROM Project WHERE id = ?"), {id});
        MessageBox::takeAsked();
        // Set only when a question is expected, so no unused answer is left over for the next
        // round.
        if (c.asked)
            MessageBox::setNextAnswer(c.answer);
        w.sync->clear();
        if (c.bySave) {
            form->save();
        } else {
            // Stands for a finished download; removedProjects names the project that is gone, and
            // the form is expected to react to it at once.
            SyncStatus removed {QStringLiteral("SyncProjectState"), {}, QStringLiteral("projects"), true};
            removed.removedProjects = QStringList {uuid};
            w.sync->setStatus(removed);
        }
        // A save learns it from the holder, a moment later.
        QList<MessageBox::Asked> asked = MessageBox::takeAsked();
        // The result is dropped on purpose: if no question came, the size check below reports it.
        if (c.bySave)
            (void)QTest::qWaitFor(
                [&] {
                    // Taking empties the box's own list, so what was found is added to the local
                    // one and not lost between polls.
                    asked << MessageBox::takeAsked();
                    return !asked.isEmpty();
                },
                5000);
        if (c.asked) {
            // ASSERT, because first() on an empty list would be invalid in the lines that follow.
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked.first().title, loc->project_deleted_elsewhere());
            EXPECT_TRUE(asked.first().text.startsWith(loc->project_deleted_elsewhere()));
            // The order matters: keeping the edits comes first, discarding them second.
            EXPECT_EQ(asked.first().buttons, (QStringList {loc->project_save_as_new(), loc->project_discard_edits()}));
        } else {
            EXPECT_TRUE(asked.isEmpty());
        }
        if (c.keptAsNew) {
            // The new project's page alone stands above the first page.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    // The route is compared before the cast, so isLoading() is not called while a
                    // different page is on top.
                    return nav->depth() == 2 && nav->currentPage()->routeName() == QLatin1String("projects/detail")
                        && !qobject_cast<ProjectDetailScreen*>(nav->currentPage())->isLoading();
                },
                5000))
                << nav->depth() << " " << nav->currentPage()->routeName().toStdString();
            auto* page = qobject_cast<ProjectDetailScreen*>(nav->currentPage());
            // Comparing ids shows that this is another project's page and not the old one left
            // open.
            EXPECT_NE(page->projectId(), id);
            const std::optional<ProjectEntity> kept = stored(page->projectId());
            ASSERT_TRUE(kept.has_value());
            EXPECT_EQ(kept->title.value_or(QString()), title);
            EXPECT_EQ(kept->street.value_or(QString()), QStringLiteral("Lenina 7"));
            // The kept project needs a uuid of its own; with the old one it would still be the
            // project that was deleted.
            EXPECT_NE(kept->uuid, uuid);
            EXPECT_FALSE(kept->uuid.isEmpty());
            // The new row is marked as edited, and an upload with its id is requested.
            EXPECT_EQ(kept->isEdited, 1);
            EXPECT_TRUE(w.sync->described.contains(
                QStringLiteral("SyncProjectEvent projectId=") + QString::number(page->projectId())));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return nav->depth() == 1; }, 5000));
            QStringList bars;
            for (const QLabel* bar : w.window->findChildren<QLabel*>(QStringLiteral("snackBar")))
                bars << bar->text();
            EXPECT_TRUE(bars.contains(loc->project_deleted_elsewhere()));
            // The project was the only one in the table, so an empty table shows that no copy was
            // stored.
            EXPECT_EQ(TestDatabase::query(*w.provider, QStringLiteral("SELECT id FROM Project")).size(), 0u);
        }
        // Holds in each case: the deleted row is not brought back, even when the edits are kept.
        EXPECT_FALSE(stored(id).has_value());
        // Removes the kept project and the notices, so the next round again starts with an empty
        // table and finds only its own notices.
        TestDatabase::exec(*w.provider, QStringLiteral("DELETE FROM Project"));
        for (QLabel* bar : w.window->findChildren<QLabel*>(QStringLiteral("snackBar")))
            delete bar;
    }
}
