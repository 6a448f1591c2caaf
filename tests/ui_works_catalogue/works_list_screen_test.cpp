// The works list of one section.
#include "catalogue_screens.h"

#include "data/repository/setting_applicability_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/settings_works/settings_works_list_screen.h"
#include "ui/widgets/page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fixture for one section's page. Tests store their works and then call open(), so the first load
// sees them; works refer to the section by its uuid text, even before its row exists.
class WorksListScreen : public CatalogueScreens {
protected:
    // Stores section s, reads it back as an entity for the screen, and waits until works() holds a
    // value, which marks the end of the first load.
    void open(const QString& search)
    {
        addSection(QStringLiteral("s"), 1, QStringLiteral("Walls"));
        SettingApplicabilityRepository repository(*provider);
        section = *TestAwait::await(repository.getByUUID(QStringLiteral("s")));
        screen = new SettingsWorksListScreen(section, search, holders);
        navigator->push(screen);
        navigator->show();
        waitUntil([&] { return screen->works().has_value(); });
    }
    // Column 1 of a row's texts is the title; value(1) gives an empty string for a shorter row.
    QStringList titles() const
    {
        QStringList out;
        for (const QStringList& row : screen->rowTexts())
            out << row.value(1);
        return out;
    }

    SettingApplicabilityEntity section;
    SettingsWorksListScreen* screen = nullptr;
};

TEST_F(WorksListScreen, RowTexts)
{
    // After the section, the arguments are the work type (1 is listed under demolition), the group
    // flag, isTop and the price.
    const qint64 top = addWork(QStringLiteral("Tiles"), QStringLiteral("s"), 0, 0, 1, 1500.0);
    exec(QStringLiteral("UPDATE SettingWork SET measurement = 1, materialCount = 3 WHERE id = ?"), {n(top)});
    const qint64 group = addWork(QStringLiteral("Bathroom"), QStringLiteral("s"), 0, 1, 0, 250.5);
    exec(QStringLiteral("UPDATE SettingWork SET measurement = 5, worksCount = 2 WHERE id = ?"), {n(group)});
    addWork(QStringLiteral("Grout"), QStringLiteral("s"), 0, 0, 2, 10.0);
    open(QString());
    const auto loc = currentAppLocalizations(screen);
    // Groups first, then by isTop (2 before 1), then by title.
    const QList<QStringList> rows = screen->rowTexts();
    // ASSERT, because the lines below index rows 0 to 2 directly.
    ASSERT_EQ(titles(), QStringList({QStringLiteral("Bathroom"), QStringLiteral("Grout"), QStringLiteral("Tiles")}));
    EXPECT_EQ(screen->titleText(), QStringLiteral("Walls / ") + loc->work_types());
    EXPECT_EQ(rows[0][0], loc->work_group());
    // A group shows its worksCount; the single works below show their materialCount.
    EXPECT_EQ(rows[0][3], loc->works_count(2));
    EXPECT_EQ(rows[2][0], loc->work_type());
    EXPECT_TRUE(rows[2][2].endsWith(QStringLiteral(" , TOP10"))) << rows[2][2].toStdString();
    EXPECT_EQ(rows[2][3], loc->materials_count_label(3));
    EXPECT_TRUE(rows[1][2].endsWith(QStringLiteral("  "))) << rows[1][2].toStdString(); // isTop 2 is not a TOP work
    // The test sets no materialCount for Grout, yet the label is shown, with 0.
    EXPECT_EQ(rows[1][3], loc->materials_count_label(0));
}

TEST_F(WorksListScreen, SearchTypeAndDelete)
{
    addWork(QStringLiteral("plaster walls"), QStringLiteral("s"));
    addWork(QStringLiteral("paint"), QStringLiteral("s"));
    addWork(QStringLiteral("plaster removal"), QStringLiteral("s"), 1);
    open(QStringLiteral("pla"));
    // "paint" lacks the text, and "plaster removal" has it but is of type 1, so only one work is
    // left.
    EXPECT_EQ(titles(), QStringList {QStringLiteral("plaster walls")});
    // The button of the type on show is disabled, so the pair tells which list is open.
    EXPECT_FALSE(screen->installationButton()->isEnabled());

    screen->demolitionButton()->click();
    waitUntil([&] { return titles() == QStringList {QStringLiteral("plaster removal")}; });
    EXPECT_EQ(screen->searchField()->text(), QStringLiteral("pla"));
    EXPECT_FALSE(screen->demolitionButton()->isEnabled());
    EXPECT_TRUE(screen->installationButton()->isEnabled());

    screen->installationButton()->click();
    screen->searchField()->clear();
    // With the search cleared, paint and plaster walls are listed by title, so row 0 below is
    // paint.
    waitUntil([&] { return titles().size() == 2; });

    screen->deleteWork(0); // dismissed
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    // Read before the delete, since the row is gone afterwards.
    const QString uuid = value(QStringLiteral("SELECT uuid FROM SettingWork WHERE title = 'paint'")).toString();
    screen->deleteWork(0);
    waitUntil([&] { return titles() == QStringList {QStringLiteral("plaster walls")}; });
    // One entry for two calls: the dismissed delete sent nothing.
    EXPECT_EQ(sync->requests, QStringList {QStringLiteral("SyncSettingWorkDeleteEvent")});
    EXPECT_EQ(sync->received.front().values.value(QStringLiteral("uuid")).toString(), uuid);
    EXPECT_EQ(MessageBox::takeAskedTitles(),
        QStringList({currentAppLocalizations(screen)->confirm_delete_work(),
            currentAppLocalizations(screen)->confirm_delete_work()}));

    screen->syncWork(0);
    EXPECT_EQ(sync->requests.last(), QStringLiteral("SyncSettingWorkEvent"));

    // A delete the database refuses: said on screen, the work still listed and stored.
    exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON SettingWork BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    screen->deleteWork(0);
    // The message is sought under the navigator, not under the screen.
    waitUntil([&] { return navigator->findChild<QLabel*>(QStringLiteral("snackBar")) != nullptr; });
    EXPECT_EQ(navigator->findChild<QLabel*>(QStringLiteral("snackBar"))->text(),
        currentAppLocalizations(screen)->calc_error());
    EXPECT_EQ(titles(), QStringList {QStringLiteral("plaster walls")});
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingWork WHERE title = 'plaster walls'")).toLongLong(), 1);
}

TEST_F(WorksListScreen, ReloadsWhenOnTopAgain)
{
    addWork(QStringLiteral("paint"), QStringLiteral("s"));
    open(QString());
    ASSERT_EQ(titles(), QStringList {QStringLiteral("paint")});
    // Stored while another page was on top.
    addWork(QStringLiteral("plaster"), QStringLiteral("s"));
    // The list does not follow the database by itself. visibleAgain() is then called by hand, as
    // no page was really pushed on top.
    EXPECT_EQ(titles(), QStringList {QStringLiteral("paint")});
    screen->visibleAgain();
    waitUntil([&] { return titles() == QStringList({QStringLiteral("paint"), QStringLiteral("plaster")}); });
}

} // namespace
