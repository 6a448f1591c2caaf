#include "projects_window.h"

#include "constants/constants.h"
#include "core/services/interface_language.h"
#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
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

class ProjectEditTest : public ::testing::Test {
protected:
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
    std::optional<ProjectEntity> stored(qint64 id)
    {
        return TestAwait::await(ProjectRepository(*w.provider).getProject(id));
    }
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
    EXPECT_TRUE(w.sink->events.filter(QRegularExpression(QStringLiteral("^project_(create|edit|copy)"))).isEmpty());

    QTest::keyClicks(form->line(QStringLiteral("title")), QStringLiteral(" "));
    QTest::keyClicks(form->line(QStringLiteral("entrance")), QStringLiteral("0071234"));
    EXPECT_EQ(form->line(QStringLiteral("entrance"))->text(), QStringLiteral("0071")); // at most four digits
    QTest::keyClicks(form->line(QStringLiteral("floor")), QStringLiteral("x"));
    EXPECT_TRUE(form->line(QStringLiteral("floor"))->text().isEmpty());
    w.sync->clear();
    form->save();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return current() && current()->routeName() == QLatin1String("projects/detail"); }, 5000));
    EXPECT_EQ(w.sink->events.filter(QRegularExpression(QStringLiteral("^project_(create|edit|copy)"))),
        QStringList {QStringLiteral("project_create")});
    ASSERT_EQ(w.sync->described.size(), 1);
    EXPECT_TRUE(w.sync->described.first().startsWith(QStringLiteral("SyncProjectEvent projectId=")));
    const qint64 id = w.sync->described.first().section(QLatin1Char('='), 1).toLongLong();
    const std::optional<ProjectEntity> project = stored(id);
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->title.value_or(QString()), QStringLiteral(" "));
    EXPECT_EQ(project->entrance.value_or(-1), 71);
    EXPECT_EQ(project->floor.value_or(-1), 0);
    EXPECT_EQ(w.window->navigator()->depth(), 2); // the form was replaced
}

TEST_F(ProjectEditTest, EditingKeepsHiddenTextsAndTheKindFollowsTheInn)
{
    const qint64 id = w.addProject(QStringLiteral("Edit me"));
    ProjectEditScreen* form = open(QVariantMap {{QStringLiteral("id"), id}});
    EXPECT_EQ(form->line(QStringLiteral("title"))->text(), QStringLiteral("Edit me"));
    EXPECT_TRUE(form->line(QStringLiteral("floor"))->text().isEmpty());
    form->contractSwitch()->setChecked(true);
    EXPECT_TRUE(form->contractCard()->isVisible());
    form->legalChoice()->setChecked(true);
    form->line(QStringLiteral("clientKpp"))->setText(QStringLiteral("123"));
    form->individualChoice()->setChecked(true);
    form->line(QStringLiteral("passportSeries"))->setText(QStringLiteral("4444"));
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
    const qint64 id = w.sync->described.last().section(QLatin1Char('='), 1).toLongLong();
    EXPECT_NE(id, source);
    EXPECT_TRUE(stored(id).has_value());
}

TEST_F(ProjectEditTest, AProjectThatCannotBeLoadedShowsTheErrorAndCloses)
{
    MessageBox::takeAsked();
    w.window->show();
    w.window->start(QStringLiteral("wizard"));
    w.window->navigator()->pushNamed(QStringLiteral("projects/edit"), QVariantMap {{QStringLiteral("id"), 9999}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.window->navigator()->depth() == 1; }, 5000));
    EXPECT_EQ(MessageBox::takeAsked().size(), 1);
}

} // namespace

namespace {

// Each way back out of a form with changes asks "Save changes?"; a form without
// changes closes at once.
TEST_F(ProjectEditTest, LeavingWithChangesAsksFirst)
{
    struct Case {
        const char* name;
        std::function<void(ProjectEditScreen*)> back;
    };
    const auto escape
        = [](ProjectEditScreen* form) { QTest::keyClick(form->line(QStringLiteral("clientName")), Qt::Key_Escape); };
    const auto barBack = [](ProjectEditScreen* form) { form->bar()->backButton()->click(); };
    const auto mouseBack = [this](ProjectEditScreen*) {
        QTest::mouseClick(w.window.get(), Qt::BackButton, Qt::NoModifier, QPoint(5, 5));
    };
    const std::vector<Case> ways {{"Esc", escape}, {"back button", barBack}, {"mouse back", mouseBack}};
    const qint64 id = w.addProject(QStringLiteral("Kept"));
    for (const Case& way : ways) {
        SCOPED_TRACE(way.name);
        MessageBox::takeAsked();
        const QString storedName = stored(id)->clientName.value_or(QString());
        ProjectEditScreen* form = open(QVariantMap {{QStringLiteral("id"), id}});
        const int depth = w.window->navigator()->depth();

        // Unchanged: closes without a question.
        way.back(form);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.window->navigator()->depth() == depth - 1; }, 5000));
        EXPECT_TRUE(MessageBox::takeAsked().isEmpty());

        // Changed, then the question is dismissed: the typed text stays.
        form = open(QVariantMap {{QStringLiteral("id"), id}});
        form->line(QStringLiteral("clientName"))->clear();
        form->line(QStringLiteral("clientName"))->setFocus();
        QTest::keyClicks(form->line(QStringLiteral("clientName")), QStringLiteral("Ivan"));
        MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
        way.back(form);
        EXPECT_EQ(MessageBox::takeAskedTitles(), QStringList {form->l10n()->save_changes_question()});
        EXPECT_EQ(current(), form);
        EXPECT_EQ(form->line(QStringLiteral("clientName"))->text(), QStringLiteral("Ivan"));

        // Declined: the form closes and nothing is stored.
        MessageBox::setNextAnswer(MessageBox::Answer::Decline);
        way.back(form);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.window->navigator()->depth() == depth - 1; }, 5000));
        EXPECT_EQ(stored(id)->clientName.value_or(QString()), storedName);
    }

    // Confirmed: the typed text is stored and the project page opens.
    ProjectEditScreen* form = open(QVariantMap {{QStringLiteral("id"), id}});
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
    auto* completer = new QCompleter(QStringList {QStringLiteral("Lenina"), QStringLiteral("Lesnaya")}, street);
    street->setCompleter(completer);
    street->setFocus();
    QTest::keyClicks(street, QStringLiteral("Le"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 5000));
    MessageBox::takeAsked();
    QTest::keyClick(completer->popup(), Qt::Key_Escape);
    EXPECT_FALSE(completer->popup()->isVisible());
    EXPECT_EQ(current(), form);
    EXPECT_TRUE(MessageBox::takeAsked().isEmpty());
}

} // namespace

// The English form, its contract card included, shows no Russian: labels, choices
// and sample hints all come from the catalogue.
TEST_F(ProjectEditTest, TheEnglishFormShowsNoRussianText)
{
    w.scope->language().setLanguage(QStringLiteral("en"));
    ProjectEditScreen* form = open();
    form->contractSwitch()->setChecked(true);
    const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList russian;
    auto check = [&](const QString& text) {
        if (text.contains(cyrillic))
            russian << text;
    };
    for (const QLabel* label : form->findChildren<QLabel*>())
        check(label->text());
    for (const QAbstractButton* button : form->findChildren<QAbstractButton*>())
        check(button->text());
    for (const QLineEdit* edit : form->findChildren<QLineEdit*>())
        check(edit->placeholderText());
    for (const QPlainTextEdit* edit : form->findChildren<QPlainTextEdit*>())
        check(edit->placeholderText());
    EXPECT_EQ(russian, QStringList());
    EXPECT_EQ(form->legalChoice()->text(), QStringLiteral("Company"));
    resetProcessSettings();
}
