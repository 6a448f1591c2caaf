/*
 * Exercises the works list of the walls section: how a work gets its count, what the form refuses
 * and with which words, and how edits and deletions find their row. Each test opens the list on a
 * stored 5 × 4 × 2.8 m room with a window and a door, fills the form and saves. A refusal is
 * recognised by an unchanged number of works and by the newest message on the window. The list
 * shows one section and one type at a time, while the holder keeps the works of the whole room, so
 * the two can differ in number and position.
 */
#include "room_fixture.h"

#include "core/services/interface_language.h"
#include "data/repository/setting_work_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_works_widget.h"
#include "ui/screens/projects/room/works_list_widget.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WorksListTest : public ::testing::Test {
protected:
    // English is set before the list opens, because the expected texts write numbers with a point,
    // as in 46.70.
    WorksListWidget* openWalls()
    {
        w.scope->language().setLanguage(QStringLiteral("en"));
        const qint64 project = w.addProject(QStringLiteral("Flat"));
        HoleEntity door = hole(1, 0.8, 2.0);
        const qint64 room = w.addSizedRoom(project, QStringLiteral("Living"), 5, 4, 2.8, {hole(0, 1.5, 1.4), door});
        return w.openWorksList(project, room, kWalls);
    }
    // Waits for the editor first, so an unchanged count means the form sent nothing.
    int worksCount()
    {
        w.settle();
        return int(w.bloc()->works()->size());
    }

    RoomWindow w;
};

TEST_F(WorksListTest, AWallsWorkGetsTheWallAreaLessItsOpenings)
{
    WorksListWidget* list = openWalls();
    ASSERT_NE(list, nullptr);
    const auto work = TestAwait::await(SettingWorkRepository(*w.provider).getById(kWallPainting));
    ASSERT_TRUE(work);
    list->chooseWork(*work);
    // 2 × 2.8 × (5 + 4) = 50.4, less the window 2.1 and the door 1.6.
    EXPECT_EQ(list->countField()->text(), QStringLiteral("46.70"));
    EXPECT_FALSE(list->unitBox()->isEnabled()); // a plain catalogue work keeps its unit

    // Counts below one hundredth are refused, with nothing sent, and the refusal says
    // what to type.
    // Typed as the interface language writes numbers (English here: "0,001" would be 1).
    for (const char* refused : {"0", "0,00", "0.001", "abc", ""}) {
        // Covers zero in two spellings, a fraction below 0.01, a word and an empty field. The
        // chosen work stays in the form after each refusal, so the count alone is at fault.
        list->countField()->setText(QString::fromLatin1(refused));
        list->saveForm();
        EXPECT_EQ(worksCount(), 0) << refused;
        // Messages from earlier rounds may still be on the window; the last label found is the one
        // compared.
        EXPECT_EQ(w.window->findChildren<QLabel*>(QStringLiteral("snackBar")).last()->text(),
            list->l10n()->validation_amount_positive())
            << refused;
    }
    list->countField()->setText(QStringLiteral("0,01"));
    list->saveForm();
    // This shows that the work was accepted; the count it was stored with is not checked here.
    EXPECT_EQ(worksCount(), 1);
    EXPECT_EQ(w.sink->events.last(), QStringLiteral("work_add: work_title=") + work->title.value_or(QString()));
    // The rows are rebuilt after the holder has changed, so they are waited for even though the
    // work is already counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 1; }, 5000));
    EXPECT_EQ(list->editIndex(), -1);
    EXPECT_TRUE(list->titleField()->text().isEmpty());
}

TEST_F(WorksListTest, CustomWorksNeedAUnitAndEditAndDeleteCountWithinSectionAndType)
{
    WorksListWidget* list = openWalls();
    ASSERT_NE(list, nullptr);
    // A typed work is refused, naming the first thing missing: its title, then a unit
    // (none is chosen on a fresh list), then its price.
    const auto loc = list->l10n();
    // The missing price is tested after the loop, because that refusal can be reached only once a
    // unit has been chosen.
    const struct {
        const char* title;
        const char* price;
        QString refusal;
    } refusals[] = {
        {"", "100", loc->room_line_title_missing()},
        {"Own work", "100", loc->room_line_unit_missing()},
    };
    for (const auto& refused : refusals) {
        list->titleField()->setText(QString::fromUtf8(refused.title));
        list->priceField()->setText(QString::fromUtf8(refused.price));
        // A good count in every round, so the refusal can come only from the title or the unit.
        list->countField()->setText(QStringLiteral("2"));
        list->saveForm();
        EXPECT_EQ(worksCount(), 0) << refused.title;
        EXPECT_EQ(w.window->findChildren<QLabel*>(QStringLiteral("snackBar")).last()->text(), refused.refusal)
            << refused.title;
    }
    list->setUnit(1);
    // Choosing the unit replaces the typed 2 with the wall area less its openings, 50.4 - 3.7 =
    // 46.7.
    EXPECT_EQ(list->countField()->text(), QStringLiteral("46.70"));
    list->priceField()->setText(QString());
    list->saveForm();
    EXPECT_EQ(worksCount(), 0);
    EXPECT_EQ(
        w.window->findChildren<QLabel*>(QStringLiteral("snackBar")).last()->text(), loc->room_line_price_missing());
    list->priceField()->setText(QStringLiteral("100"));
    // Typed again because the choice of unit overwrote it.
    list->countField()->setText(QStringLiteral("2"));
    list->saveForm();
    EXPECT_EQ(worksCount(), 1);
    // A demolition work of the same section.
    list->setType(1);
    // The type is now 1, so what is saved next belongs to another type than "Own work" while the
    // section stays the same.
    list->titleField()->setText(QStringLiteral("Removal"));
    list->priceField()->setText(QStringLiteral("50"));
    list->countField()->setText(QStringLiteral("3"));
    list->saveForm(); // the unit is linear metre after the last save
    EXPECT_EQ(worksCount(), 2);
    // The room holds two works but the list shows one, as "Own work" is of the other type.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows().size() == 1; }, 5000));
    EXPECT_EQ(list->filteredWorks().first().title.value_or(QString()), QStringLiteral("Removal"));

    // Editing the first demolition work (index 0 though it is second in the room).
    list->editRow(0);
    // This is the position in the filtered list: 0 here, although the same work is at 1 in the
    // room.
    EXPECT_EQ(list->editIndex(), 0);
    EXPECT_EQ(list->saveButton()->text(), list->l10n()->save());
    list->titleField()->setText(QStringLiteral("Removal of plaster"));
    list->countField()->setText(QStringLiteral("4"));
    list->saveForm();
    w.settle();
    const WorkEntity edited = list->filteredWorks().first();
    EXPECT_EQ(edited.title.value_or(QString()), QStringLiteral("Removal of plaster"));
    // Title and count have both changed, so an edit of a typed work replaces its title too.
    EXPECT_DOUBLE_EQ(edited.count.value_or(0), 4.0);

    // Given in advance, because deleteRow asks for confirmation before it removes anything.
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    list->deleteRow(0);
    EXPECT_EQ(w.sink->events.last(),
        QStringLiteral("work_delete: applicability=%1, work_title=Removal of plaster").arg(kWalls));
    EXPECT_EQ(worksCount(), 1);
    // The remaining work shows that index 0 was looked up within the type. Taken as a position in
    // the room, it would have removed "Own work" instead.
    EXPECT_EQ(w.bloc()->works()->first().title.value_or(QString()), QStringLiteral("Own work"));
}

} // namespace
