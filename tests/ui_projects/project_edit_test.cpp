#include "projects_window.h"

#include "l10n/app_localizations.h"
#include "ui/router/navigator.h"
#include "ui/screens/projects/project_edit_screen.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/my_float_button.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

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
