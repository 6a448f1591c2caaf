// The sections page and the section form, driven like a user on a real database.
#include "catalogue_screens.h"

#include "ui/screens/settings_works/setting_applicability_edit_screen.h"
#include "ui/screens/settings_works/settings_works_applicabilities_screen.h"
#include "ui/screens/sync_data/sync_data_screen.h"
#include "ui/widgets/page.h"
#include "ui/widgets/reorderable_list_simple.h"

#include "data/repository/setting_applicability_repository.h"
#include "l10n/app_localizations.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fixture that opens the sections page over three stored sections: a with two works, b with one, c
// with none and no title. The differing counts 2, 1 and 0 let a test tell the rows apart even
// where a title is blank.
class SectionsScreen : public CatalogueScreens {
protected:
    // The base set-up comes first because the helpers, holders and navigator used here come from
    // it. The data is stored before the page is pushed, and the final wait lets its rows arrive.
    void SetUp() override
    {
        CatalogueScreens::SetUp();
        addSection(QStringLiteral("a"), 1, QStringLiteral("Walls"));
        addSection(QStringLiteral("b"), 2, QStringLiteral("Floor"));
        addSection(QStringLiteral("c"), 3, QString());
        addWork(QStringLiteral("plaster"), QStringLiteral("a"));
        addWork(QStringLiteral("paint"), QStringLiteral("a"));
        addWork(QStringLiteral("screed"), QStringLiteral("b"));
        screen = new SettingsWorksApplicabilitiesScreen(holders);
        navigator->push(screen);
        navigator->show();
        waitUntil([&] { return screen->rows().size() == 3; });
    }
    // Joins each row's title and count badge in display order, so one comparison covers order,
    // filter and counts: a gives "Walls:2", the untitled c gives ":0".
    QStringList shown() const
    {
        QStringList out;
        for (QWidget* row : screen->rows())
            out << row->findChild<QLabel*>(QStringLiteral("sectionTitle"))->text() + QLatin1Char(':')
                    + row->findChild<QLabel*>(QStringLiteral("countBadge"))->text();
        return out;
    }
    // Gives null while no dialog of that name lives under the page, which lets callers poll for
    // one that opens late.
    QDialog* dialog(const QString& name) { return screen->findChild<QDialog*>(name); }

    SettingsWorksApplicabilitiesScreen* screen = nullptr;
};

TEST_F(SectionsScreen, ListsSearchesAndReorders)
{
    EXPECT_EQ(shown(), QStringList({QStringLiteral("Walls:2"), QStringLiteral("Floor:1"), QStringLiteral(":0")}));

    // The first of three rows dropped on the last place.
    screen->reorder(0, 2);
    // Moving index 0 to 2 turns a, b, c into b, c, a. The database is polled because the new order
    // need not be stored yet when reorder() returns.
    waitUntil([&] {
        return column(QStringLiteral("SELECT uuid FROM SettingApplicability ORDER BY sort"))
            == QStringList({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")});
    });
    EXPECT_EQ(column(QStringLiteral("SELECT sort FROM SettingApplicability ORDER BY sort")),
        QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));

    // "scr" occurs in no section title, so Floor can only be found through its work "screed".
    QTest::keyClicks(screen->searchField(), QStringLiteral("scr"));
    waitUntil([&] { return shown() == QStringList {QStringLiteral("Floor:1")}; });
    // No drag while the list is filtered: refused on the spot, the list stays as shown.
    screen->reorder(0, 0);
    EXPECT_EQ(shown(), QStringList {QStringLiteral("Floor:1")});
    EXPECT_EQ(column(QStringLiteral("SELECT sort FROM SettingApplicability ORDER BY sort")),
        QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
}

// The steps share one database and build on each other: Walls is refused for its catalogue works,
// c is first blocked and then deleted, and the dismissed question finds two sections left.
TEST_F(SectionsScreen, DeleteOutcomes)
{
    // Catalogue works: refused with its message.
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    screen->deleteApplicability(0);
    QList<MessageBox::Asked> asked;
    // takeAsked() empties the record, so what each poll returns is added up until both the
    // question and the refusal have come.
    waitUntil([&] {
        asked += MessageBox::takeAsked();
        return asked.size() >= 2;
    });
    EXPECT_EQ(asked[0].text, QStringLiteral("Are you sure you want to delete this work category?"));
    EXPECT_EQ(asked[1].title, currentAppLocalizations(screen)->calc_error());
    EXPECT_EQ(asked[1].text, currentAppLocalizations(screen)->cannot_delete_applicability_has_setting_works());

    // Room works in projects: the blocking projects, one opening its form.
    exec(QStringLiteral("INSERT INTO Project (id, title) VALUES (7, '')"));
    exec(QStringLiteral("INSERT INTO Room (id, project) VALUES (70, 7)"));
    // Section c has no catalogue works, so what blocks it is this room work, tied to it by
    // applicability_uuid and to project 7 through room 70.
    exec(QStringLiteral("INSERT INTO Work (room, uuid, applicability_uuid) VALUES (70, 'rw', 'c')"));
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    screen->deleteApplicability(2);
    waitUntil([&] { return dialog(QStringLiteral("blockedProjectsDialog")) != nullptr; });
    QPushButton* project
        = dialog(QStringLiteral("blockedProjectsDialog"))->findChild<QPushButton*>(QStringLiteral("blockedProject"));
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->text().startsWith(QStringLiteral("—")));
    project->click();
    EXPECT_EQ(navigator->currentPage()->routeName(), QStringLiteral("projects/edit"));
    navigator->pop();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingApplicability")).toLongLong(), 3);

    // Unused: deleted, the server told, the list reloaded.
    exec(QStringLiteral("DELETE FROM Work"));
    MessageBox::takeAsked();
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    screen->deleteApplicability(2);
    waitUntil([&] { return screen->rows().size() == 2; });
    // The record runs from the start of the test, so this single entry also shows that the two
    // refused deletes sent nothing.
    EXPECT_EQ(sync->requests, QStringList {QStringLiteral("SyncSettingApplicabilityDeleteEvent")});
    EXPECT_EQ(sync->received.front().values.value(QStringLiteral("uuid")).toString(), QStringLiteral("c"));

    // Dismissed: the question is asked and nothing is sent.
    MessageBox::takeAsked();
    MessageBox::setNextAnswer(MessageBox::Answer::Dismiss);
    screen->deleteApplicability(0);
    EXPECT_EQ(MessageBox::takeAsked().size(), 1);
    EXPECT_EQ(sync->requests, QStringList {QStringLiteral("SyncSettingApplicabilityDeleteEvent")});
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingApplicability")).toLongLong(), 2);
}

TEST_F(SectionsScreen, ServerSheetAndConfirmations)
{
    struct Case {
        const char* button;
        QStringList requests;
        QVariant replace;
    };
    // The server commands open the sync data page with their request, which the page
    // sends; the list sends nothing itself.
    QVariant replace;
    // Reads the request of the sync page on top, stores its replace value and pops the page, so
    // the next command starts from the sections page. With another page on top it returns an empty
    // list and leaves replace as it was.
    const auto opened = [&]() -> QStringList {
        auto* page = qobject_cast<SyncDataScreen*>(navigator->currentPage());
        if (!page)
            return {};
        EXPECT_EQ(page->routeName(), QStringLiteral("sync_data"));
        const QStringList names {page->request().name};
        replace = page->request().values.value(QStringLiteral("replace"));
        navigator->pop();
        return names;
    };
    for (const Case& c : {Case {"uploadReplace", {QStringLiteral("SyncSettingWorksUploadEvent")}, true},
             Case {"uploadMerge", {QStringLiteral("SyncSettingWorksUploadEvent")}, false},
             Case {"uploadCancel", {}, QVariant()}}) {
        SCOPED_TRACE(c.button);
        sync->clear();
        screen->uploadToServer();
        QDialog* sheet = dialog(QStringLiteral("uploadSheet"));
        ASSERT_TRUE(sheet);
        sheet->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        // opened() writes replace only when it finds the sync page. Without this reset the cancel
        // case would still hold the false of the merge case before it.
        replace = QVariant();
        EXPECT_EQ(opened(), c.requests);
        EXPECT_EQ(replace, c.replace);
        EXPECT_TRUE(sync->requests.isEmpty());
        // Runs pending deleteLater() calls. A closed sheet still waiting for its deletion could
        // otherwise be found by name in the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    sync->clear();
    screen->downloadFromServer(); // dismissed
    EXPECT_EQ(navigator->currentPage(), screen);
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    screen->downloadFromServer();
    EXPECT_EQ(opened(), QStringList {QStringLiteral("SyncSettingWorksDownloadEvent")});

    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    screen->deleteAllWorks();
    waitUntil([&] {
        return shown() == QStringList({QStringLiteral("Walls:0"), QStringLiteral("Floor:0"), QStringLiteral(":0")});
    });
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingWork")).toLongLong(), 0);

    // A finished server merge reloads the sections.
    addWork(QStringLiteral("new"), QStringLiteral("b"));
    // The work above went straight into the database, so the page learns of it only from this
    // state.
    sync->setState(QStringLiteral("SyncSettingWorkState"));
    waitUntil([&] { return shown().value(1) == QStringLiteral("Floor:1"); });
}

TEST_F(SectionsScreen, SectionFormStoresTitleAndQuantityMap)
{
    SettingApplicabilityRepository repository(*provider);
    SettingApplicabilityEntity stored = *TestAwait::await(repository.getByUUID(QStringLiteral("b")));
    // Changed only in the copy handed to the form. The calc text read from the database at the end
    // therefore comes from the form's save.
    stored.calc = QStringLiteral("{\"2\":\"count\",\"5\":\"mystery\"}");
    auto* form = new SettingApplicabilityEditScreen(stored, holders);
    navigator->push(form);
    EXPECT_EQ(form->kindChoices()[2]->currentData().toString(), QStringLiteral("count"));
    EXPECT_EQ(form->kindChoices()[5]->currentIndex(), 0); // unknown kind: blank, but kept

    form->titleField()->clear();
    form->save();
    EXPECT_FALSE(form->titleError()->isHidden());
    QTest::keyClicks(form->titleField(), QStringLiteral("Floors"));
    EXPECT_TRUE(form->titleError()->isHidden());
    QComboBox* unit1 = form->kindChoices()[1];
    unit1->setCurrentIndex(unit1->findData(QStringLiteral("floor_area")));
    // setCurrentIndex() does not emit activated(), which Qt reserves for a user's choice, so the
    // test emits it by hand.
    Q_EMIT unit1->activated(unit1->currentIndex());
    // Index 0 is the blank choice and takes unit 2 out of the map.
    form->kindChoices()[2]->setCurrentIndex(0);
    Q_EMIT form->kindChoices()[2]->activated(0);
    form->save();
    EXPECT_EQ(navigator->currentPage(), screen);
    waitUntil([&] { return shown().value(1).startsWith(QStringLiteral("Floors")); });
    // From {2: count, 5: mystery}, unit 2 was blanked and unit 1 set to floor_area. The unknown
    // kind keeps its place, the new key is appended, and the comparison is on the exact text, so
    // key order counts.
    EXPECT_EQ(value(QStringLiteral("SELECT calc FROM SettingApplicability WHERE uuid = 'b'")).toString(),
        QStringLiteral("{\"5\":\"mystery\",\"1\":\"floor_area\"}"));
    EXPECT_EQ(value(QStringLiteral("SELECT sort FROM SettingApplicability WHERE uuid = 'b'")).toLongLong(), 2);
}

} // namespace
