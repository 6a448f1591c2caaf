/*
 * Drives the editor's materials tab through its form, its line cards and its title suggestions,
 * and checks the result in the room editor's holder or in the database. Each test starts from a
 * stored 4 × 3 × 2.7 m room. A saved form becomes an event to the holder, whose list is counted
 * after the window has settled, and the cards are waited for separately because they follow later.
 * The tests cover what the form refuses, how a line's figures are rounded and written, and how a
 * retailer's product becomes a catalogue material.
 */
#include "interface_language_scope.h"
#include "room_fixture.h"

#include "core/services/interface_language.h"
#include "data/repository/setting_material_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/projects/room/measure_input_field.h"
#include "ui/screens/projects/room/room_materials_widget.h"
#include "ui/widgets/network_picture.h"
#include "ui/widgets/type_ahead_field.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RoomMaterialsTest : public ::testing::Test {
protected:
    // Comes back null when the tab is of another type, so each test asserts the result before
    // using it.
    RoomMaterialsWidget* openMaterials()
    {
        const qint64 project = w.addProject(QStringLiteral("Flat"));
        const qint64 room = w.addSizedRoom(project, QStringLiteral("Hall"), 4, 3, 2.7);
        ProjectRoomEditScreen* page = w.openEditor(project, room);
        page->setCurrentTab(ProjectRoomEditScreen::MaterialsTab);
        auto* tab = qobject_cast<RoomMaterialsWidget*>(page->tabContent());
        EXPECT_NE(tab, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tab && !tab->isLoading(); }, 5000));
        return tab;
    }
    // Settling first makes a count of 0 mean that nothing was added, not that the addition is
    // still waiting.
    int lines()
    {
        w.settle();
        return int(w.bloc()->materials()->size());
    }
    // Sets plain text and picks no suggestion, so the form holds a typed material rather than a
    // catalogue one. The unit is left as it was.
    void fill(RoomMaterialsWidget* tab, const QString& title, const QString& price, const QString& count)
    {
        tab->titleField()->setText(title);
        tab->priceField()->setText(price);
        tab->countField()->setText(count);
    }

    // The test framework makes a new fixture for each test, so every test has its own window and
    // holder.
    RoomWindow w;
};

TEST_F(RoomMaterialsTest, TypedMaterialsNeedAUnitAndAReadableCount)
{
    // Counts typed in the Russian style ("0,005" is a fraction), whatever the machine's language.
    NumberLanguageScope russianNumbers(QStringLiteral("ru"), QStringLiteral("ru-RU"));
    RoomMaterialsWidget* tab = openMaterials();
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->deleteAllButton()->isHidden());
    // No unit chosen since the tab opened: refused, nothing sent.
    fill(tab, QStringLiteral("Own glue"), QStringLiteral("120"), QStringLiteral("2"));
    // Title, price and count are all good here, which leaves the missing unit as the reason for
    // the refusal.
    tab->saveState();
    EXPECT_EQ(lines(), 0);
    tab->setMeasurement(3);
    // From here the unit is set and the count alone is bad: zero, a fraction below one hundredth,
    // and a word. The price stays at 120 throughout.
    for (const char* refused : {"0", "0,005", "two"}) {
        tab->countField()->setText(QString::fromLatin1(refused));
        tab->saveState();
        EXPECT_EQ(lines(), 0) << refused;
    }
    // Now the count is the good one and the price cannot be read. Saving with the same count and a
    // price of 120 then succeeds, so 0,01 is accepted and the price was what stopped it.
    tab->priceField()->setText(QStringLiteral("12x"));
    tab->countField()->setText(QStringLiteral("0,01"));
    tab->saveState();
    EXPECT_EQ(lines(), 0);
    tab->priceField()->setText(QStringLiteral("120"));
    tab->saveState();
    EXPECT_EQ(lines(), 1);
    // An index of -1 means no line is being edited. Together with the emptied title it shows the
    // form is ready for the next material.
    EXPECT_EQ(tab->editIndex(), -1);
    EXPECT_TRUE(tab->titleField()->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->lineCards().size() == 1; }, 5000));
    EXPECT_FALSE(tab->deleteAllButton()->isHidden());

    // Changing a line sends its position; a title typed meanwhile is not applied.
    tab->editLine(0);
    tab->titleField()->setText(QStringLiteral("Renamed"));
    tab->countField()->setText(QStringLiteral("5"));
    tab->saveState();
    w.settle();
    EXPECT_DOUBLE_EQ(w.bloc()->materials()->first().count.value_or(0), 5.0);
    EXPECT_EQ(w.bloc()->materials()->first().title.value_or(QString()), QStringLiteral("Own glue"));

    // The answer has to be set before deleteAll, which asks for confirmation; it is used in place
    // of a person's click.
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    tab->deleteAll();
    EXPECT_EQ(lines(), 0);
}

// A line reads as what is bought: the whole units, the unit price and their cost.
TEST_F(RoomMaterialsTest, ALineShowsUnitsTimesPriceAndTheirCost)
{
    w.scope->language().setLanguage(QStringLiteral("ru"));
    RoomMaterialsWidget* tab = openMaterials();
    ASSERT_NE(tab, nullptr);
    // 9.4 is rounded up to 10 units, so the cost is 10 × 720 = 7200. The second sum comes out
    // slightly above 3 in binary arithmetic, and rounding it up directly would give 4; the
    // expected line has 3 units and a cost of 300.
    const std::vector<std::pair<double, double>> lines {{9.4, 720}, {0.1 + 2.7 + 0.2, 100}}; // count, price
    // The events go straight to the holder, so the form's checks play no part. They take the price
    // before the count, the reverse of the pairs above.
    for (std::size_t i = 0; i < lines.size(); ++i)
        w.bloc()->add(
            RoomEditMaterialAddNewEvent {QStringLiteral("Материал %1").arg(i), 0, lines[i].second, lines[i].first});
    w.settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->lineCards().size() == int(lines.size()); }, 5000));
    // Number formatting may put a no-break space (U+00A0) or a narrow one (U+202F) between digit
    // groups and before the currency sign. Both become plain spaces so that the expected texts can
    // be typed normally.
    const auto shown = [&] {
        QStringList texts;
        for (QWidget* card : tab->lineCards())
            texts << card->findChild<QLabel*>(QStringLiteral("materialSubtitle"))
                         ->text()
                         .replace(QChar(0x00A0), QLatin1Char(' '))
                         .replace(QChar(0x202F), QLatin1Char(' '));
        return texts;
    };
    EXPECT_EQ(shown(),
        (QStringList {QStringLiteral("10,00 kg × 720,00 ₽ = 7 200,00 ₽"),
            QStringLiteral("3,00 kg × 100,00 ₽ = 300,00 ₽")}));
    // The unit is the line's own text; the numbers follow the interface language.
    w.scope->language().setLanguage(QStringLiteral("en"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->lineCards().size() == int(lines.size()); }, 5000));
    EXPECT_EQ(shown(),
        (QStringList {QStringLiteral("10.00 kg × ₽720.00 = ₽7,200.00"),
            QStringLiteral("3.00 kg × ₽100.00 = ₽300.00")}));
}

TEST_F(RoomMaterialsTest, ARetailerProductIsStoredInTheCatalogueBeforeItIsChosen)
{
    BaseStoreResultEntity store;
    store.inDeliveryZone = true;
    TestAwait::await(w.prefs.storage()->setBaseStore(store));
    ItemEntity item;
    item.code = QStringLiteral("100200");
    item.name = QStringLiteral("Zzyx primer 10 l");
    item.slug = QStringLiteral("/p/zzyx-primer");
    item.price = 990;
    item.unit.name = QStringLiteral("шт.");
    // The order matters: the rubric is taken from the last entry, the primers, and is expected to
    // be 3 below.
    item.categories = {{QStringLiteral("rb-dry-mixes"), QStringLiteral("Mixes")},
        {QStringLiteral("rb-primers"), QStringLiteral("Primers")}};
    // The holder's factory shares this search object, so the product is found as soon as the field
    // is typed into.
    w.search->items = {item};

    RoomMaterialsWidget* tab = openMaterials();
    ASSERT_NE(tab, nullptr);
    QLineEdit* field = tab->titleField()->field();
    field->setFocus();
    // Real key presses make the line edit report a user's edit, which setText does not do in the
    // same way.
    QTest::keyClicks(field, QStringLiteral("Zzyx"));
    QListWidget* list = tab->titleField()->suggestions();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 1; }, 5000));
    EXPECT_EQ(
        list->item(0)->text(), item.name + QLatin1Char('\n') + currentAppLocalizations(tab)->add_new_material_to_db());
    // Looks for the full word among the queries, since shorter beginnings of it may have been
    // asked while the keys arrived.
    EXPECT_TRUE(w.search->queries.contains(QStringLiteral("Zzyx")));
    // The row shows the product's picture from the one retailer address.
    QWidget* cell = list->itemWidget(list->item(0));
    ASSERT_NE(cell, nullptr);
    auto* picture = cell->findChild<NetworkPicture*>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->url(), retailerPictureUrl(item.code));
    EXPECT_TRUE(picture->url().toString().startsWith(QStringLiteral("http://127.0.0.1:1/")));
    // Choosing starts work that ends later: the product is stored first and then put in the form.
    // The locked unit box is the sign that both are done.
    tab->titleField()->choose(0);
    // Stored with the rubric of the product's last category, then chosen: unit and price locked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->unitBox()->isEnabled(); }, 5000));
    EXPECT_FALSE(tab->priceField()->field()->isEnabled());
    EXPECT_EQ(field->text(), item.name);
    // Read through a new repository, so this checks the database and not what the form shows.
    const QList<SettingMaterialEntity> stored
        = TestAwait::await(SettingMaterialRepository(*w.provider).getSearchSettingMaterials(QStringLiteral("Zzyx")));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().rubricId.value_or(0), 3);
    EXPECT_EQ(stored.first().code.value_or(QString()), item.code);
    EXPECT_FALSE(stored.first().uuid.value_or(QString()).isEmpty());
    tab->countField()->setText(QStringLiteral("2"));
    tab->saveState();
    EXPECT_EQ(lines(), 1);
    // The room's line points at the catalogue row by id, which is why the product had to be stored
    // before the line could be saved.
    EXPECT_EQ(w.bloc()->materials()->first().settingMaterial, stored.first().id);
}

} // namespace
