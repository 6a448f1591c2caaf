// The group work form and its member picker.
#include "catalogue_screens.h"

#include "data/repository/setting_applicability_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/settings_works/settings_work_group_screen.h"
#include "ui/widgets/page.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Opens an empty group form on a section with five works chosen to separate the picker's filters.
// "pl removal" has another type, "pl group" is itself a group, and "primer" does not match "pl",
// which leaves "plaster" and "plinth".
class GroupScreen : public CatalogueScreens {
protected:
    void SetUp() override
    {
        CatalogueScreens::SetUp();
        addSection(QStringLiteral("s"), 1, QStringLiteral("Bath"));
        SettingApplicabilityRepository repository(*provider);
        // The result is dereferenced unchecked, so the section has to be stored before this line.
        section = *TestAwait::await(repository.getByUUID(QStringLiteral("s")));
        addWork(QStringLiteral("plaster"), QStringLiteral("s"), 0, 0, 0, 100.0);
        addWork(QStringLiteral("plinth"), QStringLiteral("s"), 0, 0, 0, 250.5);
        addWork(QStringLiteral("primer"), QStringLiteral("s"), 0, 0, 0, 0.0);
        addWork(QStringLiteral("pl removal"), QStringLiteral("s"), 1, 0, 0, 9.0);
        addWork(QStringLiteral("pl group"), QStringLiteral("s"), 0, 1, 0, 9.0);
        // The nullopt stands for a new group; an existing one would be passed here as its work.
        form = new SettingsWorkGroupScreen(section, std::nullopt, holders);
        navigator->push(form);
        navigator->show();
        waitUntil([&] { return !form->isLoading(); });
    }
    // Opens the picker, types, waits for the suggestions, picks the one with the title.
    WorkGroupDialog* picker()
    {
        // The cast gives null when the picker did not become the current page, so callers assert
        // on the result before using it.
        form->openPicker();
        return qobject_cast<WorkGroupDialog*>(navigator->currentPage());
    }
    // Returns the first list that is not empty, or an empty one after five seconds, which then
    // fails the caller's comparison. The "not found" row counts as an entry too. Keys are added to
    // the text already in the field.
    QStringList suggestions(WorkGroupDialog* dialog, const QString& text)
    {
        dialog->searchField()->field()->setFocus();
        QTest::keyClicks(dialog->searchField()->field(), text);
        QStringList shown;
        (void)QTest::qWaitFor(
            [&] {
                shown.clear();
                QListWidget* list = dialog->searchField()->suggestions();
                for (int i = 0; i < list->count(); ++i)
                    shown << list->item(i)->text();
                return !shown.isEmpty();
            },
            5000);
        return shown;
    }
    // The row is a position in the suggestions for the typed text. Success is measured by the
    // member count growing by one and not by title, because the same work may be added twice.
    void addMember(const QString& typed, int row)
    {
        WorkGroupDialog* dialog = picker();
        ASSERT_TRUE(dialog);
        suggestions(dialog, typed);
        dialog->searchField()->choose(row);
        const int before = form->memberTexts().size();
        dialog->add();
        waitUntil([&] { return form->memberTexts().size() == before + 1; });
    }

    SettingApplicabilityEntity section;
    SettingsWorkGroupScreen* form = nullptr;
};

// The picker is opened once for each type, because the type chosen on the form decides which works
// it offers.
TEST_F(GroupScreen, PickerFindsPlainWorksOfTheChosenType)
{
    const auto loc = currentAppLocalizations(form);
    EXPECT_EQ(form->typeChoice()->currentIndex(), 0);
    EXPECT_EQ(form->unitChoice()->currentIndex(), 0);
    EXPECT_TRUE(form->memberTexts().isEmpty());

    WorkGroupDialog* dialog = picker();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(
        suggestions(dialog, QStringLiteral("pl")), QStringList({QStringLiteral("plaster"), QStringLiteral("plinth")}));
    dialog->searchField()->choose(1);
    EXPECT_EQ(dialog->chosenWork()->title, QStringLiteral("plinth"));
    QTest::keyClicks(dialog->searchField()->field(), QStringLiteral("x")); // typing drops the choice
    EXPECT_FALSE(dialog->chosenWork());
    QListWidget* list = dialog->searchField()->suggestions();
    // The field now holds "plx", which matches no work. The list then shows one row with the "not
    // found" text instead of being empty.
    waitUntil([&] { return list->count() == 1 && list->item(0)->text() == loc->not_found(); });
    dialog->add(); // nothing chosen: stays with a hint
    EXPECT_EQ(navigator->currentPage(), dialog);
    EXPECT_FALSE(dialog->hint()->isHidden());
    navigator->pop();

    // The type is changed while the picker is closed, and the picker opened next searches with the
    // new type.
    form->typeChoice()->setCurrentIndex(1);
    dialog = picker();
    dialog->searchField()->field()->clear();
    // "pl group" matches the text but has type 0, so only the one work of type 1 is left.
    EXPECT_EQ(suggestions(dialog, QStringLiteral("pl")), QStringList {QStringLiteral("pl removal")});
}

// Follows a new group from the form to the database: members live only in the form until save()
// stores the group work and its links together.
TEST_F(GroupScreen, SavedGroupSumsItsMembers)
{
    // The name is still empty, so this save stops at the error and stores nothing.
    form->save();
    EXPECT_FALSE(form->nameError()->isHidden());
    QTest::keyClicks(form->nameField(), QStringLiteral("Bathroom"));
    addMember(QStringLiteral("plas"), 0);
    addMember(QStringLiteral("plin"), 0);
    addMember(QStringLiteral("prim"), 0);
    addMember(QStringLiteral("prim"), 0); // a work may come twice
    EXPECT_EQ(form->memberTexts().value(1).value(0), QStringLiteral("plinth"));

    // Index 3 is the second "primer", as rows count from zero. Without a prepared answer the
    // question counts as dismissed and the row stays; the confirmed call below removes it and
    // leaves three members.
    form->deleteMember(3); // dismissed
    EXPECT_EQ(form->memberTexts().size(), 4);
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    form->deleteMember(3);
    waitUntil([&] { return form->memberTexts().size() == 3; });
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingWorkGroup")).toLongLong(), 0); // nothing stored yet

    form->unitChoice()->setCurrentIndex(5);
    form->save();
    waitUntil([&] { return value(QStringLiteral("SELECT count(*) FROM SettingWorkGroup")).toLongLong() == 3; });
    // The price is the sum of the members: 100 + 250.5 + 0 = 350.5. The free "primer" adds nothing
    // to it but still counts among the 3 works. The 5 is the index picked in the unit choice.
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT title || '|' || price || '|' || worksCount || '|' || isGroup || '|' || measurement || '|' || "
                  "applicability_uuid FROM SettingWork WHERE title = 'Bathroom'")),
        QStringList {QStringLiteral("Bathroom|350.5|3|1|5|s")});
    // Joining through groupId proves that the three links point at the new group work, which the
    // plain count above cannot show.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingWorkGroup g JOIN SettingWork w ON w.id = g.groupId "
                                   "WHERE w.title = 'Bathroom'"))
                  .toLongLong(),
        3);
    EXPECT_TRUE(sync->received.isEmpty()); // a group travels with the next full sync
}

} // namespace
