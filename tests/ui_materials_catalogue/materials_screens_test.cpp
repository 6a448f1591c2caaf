// The materials list, the material form, the retailer suggestions of the form and of
// the norm dialog, and the stages and presets screens.
#include "loop_check.h"
#include "materials_fixture.h"

#include "bloc/setting_material/setting_material_bloc.h"
#include "constants/constants_localized.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_material_repository.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "ui/screens/settings_materials/settings_materials_edit_screen.h"
#include "ui/screens/settings_materials/settings_materials_screen.h"
#include "ui/screens/settings_rooms/settings_rooms_screen.h"
#include "ui/screens/settings_steps/settings_steps_screen.h"
#include "ui/screens/settings_works/settings_work_edit_screen.h"
#include "ui/screens/settings_works/work_material_dialog.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// Adds a small rubric tree: Tiles (2) and Paint (3) lie under the root (1), and Floor tiles (4)
// under Tiles. The expected titles and rubric ids in the tests come from it.
class MaterialsScreens : public MaterialScreens {
protected:
    void SetUp() override
    {
        MaterialScreens::SetUp();
        exec(QStringLiteral("DELETE FROM SettingRubric"));
        exec(QStringLiteral(
            "INSERT INTO SettingRubric (id, parentId, title, uri) VALUES (1, 0, 'root', 'r'), "
            "(2, 1, 'Tiles', 'cat-tiles'), (3, 1, 'Paint', 'cat-paint'), (4, 2, 'Floor tiles', 'cat-ft')"));
        // The window is shown so that its pages get laid out, which scrolling and keyboard focus
        // depend on.
        navigator->show();
    }
    // Returns at once, before any data is there, so the caller must wait for the rows it expects.
    // Without a rubric the page is the top one.
    SettingsMaterialsScreen* openList(std::optional<SettingRubricEntity> rubric = std::nullopt)
    {
        auto* screen = new SettingsMaterialsScreen(std::move(rubric), all);
        navigator->push(screen);
        return screen;
    }
    // Returns only after waiting for the form's usedInLoaded(), so tests can fill in and save
    // straight away.
    SettingsMaterialsEditScreen* openForm(std::optional<SettingMaterialEntity> material = std::nullopt)
    {
        auto* form = new SettingsMaterialsEditScreen(std::nullopt, std::move(material), all);
        navigator->push(form);
        waitUntil([&] { return form->usedInLoaded(); });
        return form;
    }
    // Reads through a new repository and not through a holder, so it shows what the database has.
    // The id must belong to an existing row, as the result is dereferenced.
    SettingMaterialEntity stored(qint64 id)
    {
        SettingMaterialRepository repository(*provider);
        return *TestAwait::await(repository.getById(id));
    }
    int materialRows() { return value(QStringLiteral("SELECT count(*) FROM SettingMaterial")).toInt(); }
};

// The top page counts materials of any rubric: the first row is in Paint, the other two have no
// rubric, and the count is three.
TEST_F(MaterialsScreens, ListShowsRubricsAndSearchesEveryRubric)
{
    addMaterialRow(QStringLiteral("Краска белая"), QStringLiteral("л"), 150.0, 3);
    addMaterialRow(QStringLiteral("КРАСКА"), QStringLiteral("л"), 0.5);
    addMaterialRow(QStringLiteral("кРаска"), QStringLiteral("л"), 1.0);
    SettingsMaterialsScreen* screen = openList();
    // Rubrics and materials come from separate holders, so the wait covers both.
    waitUntil([&] { return screen->rubricTitles().size() == 2 && screen->materialCount() == 3; });
    EXPECT_EQ(screen->titleText(), screen->l10n()->text_materials());
    EXPECT_FALSE(screen->hasParent());
    // Tiles has the lower id yet comes second, so the order follows the titles. The root row
    // itself is not listed, just its two children.
    EXPECT_EQ(screen->rubricTitles(), (QStringList {"Paint", "Tiles"}));
    EXPECT_TRUE(screen->materialTexts().contains(QStringList {"Краска белая", "1 л = 150.0"}));
    EXPECT_TRUE(sync->requests.contains(QStringLiteral("SyncGetSettingMaterialsEvent")));

    screen->searchField()->setText(QStringLiteral("кр"));
    // All three titles begin with the same two letters in different case, yet two are expected.
    // SQLite's LIKE ignores case for ASCII letters alone, so Cyrillic case matters and the mixed
    // "кР" form is not a sure match.
    waitUntil([&] { return screen->materialCount() == 2; });
    // Rubrics give way to the results during a search and return once the field is cleared.
    EXPECT_TRUE(screen->rubricTitles().isEmpty());
    screen->searchField()->clear();
    waitUntil([&] { return screen->materialCount() == 3; });
    EXPECT_EQ(screen->rubricTitles().size(), 2);
}

TEST_F(MaterialsScreens, ALongListLoadsItsNextPageWhenScrolledToTheEnd)
{
    // The recursion starts at 0 and stops adding at 149, which gives 150 rows. That must stay
    // above the page size, or the first page would already hold everything.
    exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 149) "
                        "INSERT INTO SettingMaterial (title, unit, price, uuid) "
                        "SELECT 'Плитка ' || i, 'м2', 10, 'u' || i FROM k"));
    SettingsMaterialsScreen* screen = openList();
    waitUntil([&] { return screen->materialCount() == SettingMaterialBloc::kPageSize; });
    EXPECT_FALSE(screen->allMaterialsLoaded());
    QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
    // Each scroll to the end shows the next cards; past the loaded rows the next page comes.
    waitUntil([&] {
        // The maximum grows as cards are added, so one jump to the end is not enough. Each poll
        // scrolls to the new end until 150 cards are there.
        bar->setValue(bar->maximum());
        return screen->materialTexts().size() == 150;
    });
    EXPECT_TRUE(screen->allMaterialsLoaded());
    // Compared as text, "Плитка 99" sorts after "Плитка 149", so this last row shows that the
    // pages don't follow plain title order.
    EXPECT_EQ(screen->materialTexts().back(), (QStringList {"Плитка 149", "1 м2 = 10.0"}));
}

// The entity is written by hand to match row 2 of the seeded tree. Its page lists that rubric's
// single child and reports a parent, which the top page does not.
TEST_F(MaterialsScreens, RubricPageTitleAndParent)
{
    SettingRubricEntity tiles;
    tiles.id = 2;
    tiles.parentId = 1;
    tiles.title = QStringLiteral("Tiles");
    SettingsMaterialsScreen* screen = openList(tiles);
    waitUntil([&] { return screen->hasParent() && screen->rubricTitles() == QStringList {"Floor tiles"}; });
    EXPECT_EQ(screen->titleText(), QStringLiteral("Tiles"));
}

TEST_F(MaterialsScreens, DeletesQueueTheirServerNotices)
{
    // The work is needed so that a norm can link to "Used", which makes it the one material that
    // deleteUnused() must leave alone.
    const qint64 work = addWork(QStringLiteral("Wall"), QStringLiteral("s"));
    const qint64 used = addMaterialRow(QStringLiteral("Used"), QStringLiteral("kg"), 1.0);
    addMaterialRow(QStringLiteral("Spare"), QStringLiteral("kg"), 1.0);
    addMaterialRow(QStringLiteral("Spare 2"), QStringLiteral("kg"), 1.0);
    exec(QStringLiteral("INSERT INTO SettingWorkMaterial (settingWork, settingMaterial) VALUES (?, ?)"),
        {n(work), n(used)});
    // The uuids are read before the delete, since afterwards the rows are gone and there would be
    // nothing to compare the notices with.
    const QStringList spare
        = column(QStringLiteral("SELECT uuid FROM SettingMaterial WHERE title LIKE 'Spare%' ORDER BY uuid"));
    SettingsMaterialsScreen* screen = openList();
    waitUntil([&] { return screen->materialCount() == 3; });
    // The answer must be in place before the delete asks for confirmation, and it is set again for
    // the second delete.
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    screen->deleteUnused();
    waitUntil([&] { return screen->materialCount() == 1; });
    QStringList noticed;
    // The engine also records other requests, so the notices are picked out by name. Sorting both
    // sides makes the order of deletion irrelevant.
    for (const SyncRequest& r : sync->received)
        if (r.name == QStringLiteral("SyncSettingMaterialDeleteEvent"))
            noticed << r.values.value(QStringLiteral("uuid")).toString();
    noticed.sort();
    EXPECT_EQ(noticed, spare);

    // The row delete: the material with its norm, and its notice.
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    screen->deleteMaterial(0);
    waitUntil([&] { return screen->materialCount() == 0; });
    // The link row must go along with its material, otherwise the work would keep a norm pointing
    // at nothing.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingWorkMaterial")).toInt(), 0);
    EXPECT_EQ(sync->received.last().name, QStringLiteral("SyncSettingMaterialDeleteEvent"));
}

// A comma works as the decimal sign and a space may group digits: "12,5" is stored as 12.5 and "1
// 200" as 1200. An empty price counts as 0, while "12,5 р" and "x" are refused because of the
// letters.
TEST_F(MaterialsScreens, FormReadsCountAndPriceAsTypedElsewhere)
{
    struct Case {
        QString count;
        QString price;
        bool saved;
        double storedCount;
        double storedPrice;
    };
    const std::vector<Case> cases {
        {QStringLiteral("12,5"), QStringLiteral("1 200"), true, 12.5, 1200.0},
        {QStringLiteral("0.0"), QString(), true, 0.0, 0.0},
        {QStringLiteral("3"), QStringLiteral("12,5 р"), false, 0, 0},
        {QStringLiteral("x"), QStringLiteral("5"), false, 0, 0},
    };
    for (const Case& c : cases) {
        // An empty table for each case lets the queries below go without a WHERE and still read
        // the row just saved.
        exec(QStringLiteral("DELETE FROM SettingMaterial"));
        SettingsMaterialsEditScreen* form = openForm();
        form->titleField()->field()->setText(QStringLiteral("Grout"));
        // Setting a line edit's text from code does not emit textEdited, so the signal that typing
        // would cause is sent by hand.
        Q_EMIT form->titleField()->textEdited(QStringLiteral("Grout"));
        form->countField()->setText(c.count);
        form->priceField()->setText(c.price);
        EXPECT_EQ(form->save(), c.saved) << c.count.toStdString() << " " << c.price.toStdString();
        if (!c.saved) {
            // The table does not say which field is at fault, so either error label will do.
            EXPECT_TRUE(!form->countError()->isHidden() || !form->priceError()->isHidden());
            navigator->pop();
            EXPECT_EQ(materialRows(), 0);
            continue;
        }
        // save() returns its verdict before the row is written, so the test waits for the row
        // before reading it.
        waitUntil([&] { return materialRows() == 1; });
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count FROM SettingMaterial")).toDouble(), c.storedCount);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT price FROM SettingMaterial")).toDouble(), c.storedPrice);
    }
}

TEST_F(MaterialsScreens, FormWithoutTitleSavesNothing)
{
    SettingsMaterialsEditScreen* form = openForm();
    EXPECT_FALSE(form->save());
    EXPECT_FALSE(form->titleError()->isHidden());
    // The refused form must still be the current page, so that what was typed is not lost.
    EXPECT_EQ(navigator->currentPage(), form);
    EXPECT_EQ(materialRows(), 0);
}

// Picking a product turns the edit into an insert: the row being edited keeps its title and a
// second one appears.
TEST_F(MaterialsScreens, ProductPickedWhileEditingSavesANewMaterial)
{
    const qint64 old = addMaterialRow(QStringLiteral("Old"), QStringLiteral("kg"), 1.0);
    retailer->items = {product(QStringLiteral("Плитка 30x30"), QStringLiteral("кг."), 99.5, {"cat-x", "cat-ft"}),
        product(QStringLiteral("Ведро краски"), QStringLiteral("Вдр"), 10.0)};
    SettingsMaterialsEditScreen* form = openForm(stored(old));
    form->setRetailerStore(store());
    // Two letters are too few for a retailer search, while four are enough.
    EXPECT_TRUE(TestAwait::await(form->productSuggestions(QStringLiteral("пл"))).isEmpty());
    const QList<ItemEntity> found = TestAwait::await(form->productSuggestions(QStringLiteral("плит")));
    // Both products come back although "Ведро краски" doesn't contain the text, so the suggestions
    // are not filtered by name here.
    ASSERT_EQ(found.size(), 2);
    TestAwait::await(form->pickProduct(found[0]));
    // The unit arrives as "кг." with a dot and must still be recognised.
    EXPECT_EQ(form->material().measurement, 0); // a kilogram
    // "cat-x" matches no rubric's uri, while "cat-ft" is the uri of rubric 4.
    EXPECT_EQ(form->material().rubricId, 4); // the last category's rubric
    EXPECT_EQ(form->priceField()->text(), QStringLiteral("99.5"));
    ASSERT_TRUE(form->save());
    waitUntil([&] { return materialRows() == 2; });
    EXPECT_EQ(stored(old).title, QStringLiteral("Old"));
    // The product's slug ends up in the uri column, hence the "p/" before the name.
    EXPECT_EQ(
        column(QStringLiteral("SELECT title || '|' || uri || '|' || measurement FROM SettingMaterial WHERE id <> ?"),
            {n(old)}),
        QStringList {QStringLiteral("Плитка 30x30|p/Плитка 30x30|0")});

    // A product without categories has no rubric; a bucket is a bucket.
    SettingsMaterialsEditScreen* second = openForm();
    // No store was set on this form, so picking a product does not depend on one, unlike
    // searching.
    TestAwait::await(second->pickProduct(retailer->items[1]));
    EXPECT_FALSE(second->material().rubricId.has_value());
    EXPECT_EQ(second->material().measurement, 6);
}

TEST_F(MaterialsScreens, NormDialogListsCatalogueThenRetailer)
{
    addSection(QStringLiteral("s"), 1, QStringLiteral("Walls"));
    SettingApplicabilityRepository sections(*provider);
    const SettingApplicabilityEntity section = *TestAwait::await(sections.getByUUID(QStringLiteral("s")));
    addMaterialRow(QStringLiteral("Плиточный клей"), QStringLiteral("кг"), 5.0);
    retailer->items = {product(QStringLiteral("Плитка"), QStringLiteral("М2"), 700.0)};
    // The form needs a section but gets no work, so the norm dialog is opened on a work that is
    // not stored yet.
    auto* form = new SettingsWorkEditScreen(section, std::nullopt, all);
    navigator->push(form);
    waitUntil([&] { return !form->isLoading(); });
    form->openNorm(-1);
    auto* dialog = qobject_cast<WorkMaterialDialog*>(navigator->currentPage());
    ASSERT_TRUE(dialog);
    // Suggestions mix two types in one list. The prefix marks retailer products, so a comparison
    // checks the source and the order together.
    const auto titles = [&](const QString& text) {
        QStringList out;
        for (const QVariant& v : TestAwait::await(dialog->suggestions(text)))
            out << (v.canConvert<ItemEntity>() ? QStringLiteral("retailer:") + v.value<ItemEntity>().name
                                               : v.value<SettingMaterialEntity>().title.value_or(QString()));
        return out;
    };
    EXPECT_EQ(titles(QStringLiteral("плит")), QStringList {"Плиточный клей"}); // no store: no products
    dialog->setRetailerStore(store());
    EXPECT_EQ(titles(QStringLiteral("плит")), (QStringList {"Плиточный клей", "retailer:Плитка"}));
    // The length limit applies to the retailer alone: with two letters the catalogue still
    // answers.
    EXPECT_EQ(titles(QStringLiteral("пл")), QStringList {"Плиточный клей"});

    // Picking the product stores it as a catalogue material and chooses it.
    dialog->materialField()->field()->setFocus();
    dialog->materialField()->field()->setText(QStringLiteral("плит"));
    Q_EMIT dialog->materialField()->field()->textEdited(QStringLiteral("плит"));
    // Row 0 is the catalogue's glue and row 1 the retailer's tile, so the choice below needs both
    // to be listed first.
    waitUntil([&] { return dialog->materialField()->suggestions()->count() == 2; });
    dialog->materialField()->choose(1);
    waitUntil([&] { return dialog->chosenMaterial().has_value(); });
    // The unit "М2" in capitals becomes measurement 1, and the label shows the name at that index
    // in English, the language set by the fixture.
    EXPECT_EQ(dialog->chosenMaterial()->measurement, 1);
    EXPECT_EQ(dialog->unitLabel()->text(), getMeasurementMaterialByL10n(*loadAppLocalizations("en"))[1]);
    // One row is the glue added at the start, the other the product stored by the choice.
    EXPECT_EQ(materialRows(), 2);
}

TEST_F(MaterialsScreens, StagesListDeleteQueuesItsNoticeAtOnce)
{
    exec(QStringLiteral("INSERT INTO Steps (title, sort, uuid) VALUES ('Rough', 0, 'u1'), ('Finish', 1, 'u2')"));
    auto* screen = new SettingsStepsScreen(all);
    navigator->push(screen);
    waitUntil([&] { return screen->rowTitles() == QStringList {"Rough", "Finish"}; });
    MessageBox::setNextAnswer(MessageBox::Answer::Confirm);
    screen->deleteStep(0);
    // Checked without any wait on purpose: the notice must be queued by the time deleteStep()
    // returns, while the row leaves the list later.
    EXPECT_EQ(sync->received.last().name, QStringLiteral("SyncSettingStepDeleteEvent"));
    EXPECT_EQ(sync->received.last().values.value(QStringLiteral("uuid")).toString(), QStringLiteral("u1"));
    waitUntil([&] { return screen->rowTitles() == QStringList {"Finish"}; });

    auto* form = new SettingsStepsEditScreen(std::nullopt, all);
    navigator->push(form);
    // The first save has an empty name and must be refused; the same form is then filled in and
    // saved.
    form->save();
    EXPECT_FALSE(form->nameError()->isHidden());
    form->nameField()->setText(QStringLiteral("Paint"));
    form->save();
    waitUntil([&] { return screen->rowTitles() == QStringList {"Finish", "Paint"}; });
    // "Finish" is the one stage left and has sort 1, so the new stage gets 2. A position taken
    // from the row count would give 1 and clash with it.
    EXPECT_EQ(value(QStringLiteral("SELECT sort FROM Steps WHERE title = 'Paint'")).toInt(), 2);
}

// Two presets may share a title, but an empty one is refused both times.
TEST_F(MaterialsScreens, PresetsRepeatAndEmptyTitlesAreRefused)
{
    auto* screen = new SettingsRoomsScreen(all);
    navigator->push(screen);
    waitUntil([&] { return screen->rowTitles().isEmpty(); });
    // The list is also empty before it has loaded, so the wait above proves little. Waiting for
    // the holder to be idle makes sure the first load is over.
    ASSERT_TRUE(TestAwait::idle(all.rooms));
    for (int i = 0; i < 2; ++i) {
        auto* form = new SettingsRoomsEditScreen(std::nullopt, all);
        navigator->push(form);
        form->save();
        EXPECT_FALSE(form->nameError()->isHidden());
        EXPECT_EQ(navigator->currentPage(), form);
        form->nameField()->setText(QStringLiteral("Kitchen"));
        form->save();
    }
    waitUntil([&] { return screen->rowTitles() == QStringList {"Kitchen", "Kitchen"}; });
}

} // namespace

namespace {

TEST_F(MaterialsScreens, ListsLeaveOnASecondBackAndReselectWhenOnTopAgain)
{
    // The side menu's lists, each as the only page: a second back closes the program.
    for (Page* list : QList<Page*> {new SettingsStepsScreen(all), new SettingsRoomsScreen(all)}) {
        // Removing all other pages leaves the list alone in the navigator, so a back has nowhere
        // to go and becomes a request to leave.
        navigator->pushAndRemoveUntil(list, Navigator::removeAll());
        // A new spy for each list starts its count at zero. The first back must not ask to leave;
        // the second must, exactly once.
        QSignalSpy leave(navigator.get(), &Navigator::leaveRequested);
        TestAwait::await(navigator->backAction());
        EXPECT_EQ(leave.count(), 0) << list->screenName().toStdString();
        TestAwait::await(navigator->backAction());
        EXPECT_EQ(leave.count(), 1) << list->screenName().toStdString();
    }
    auto* root = new SettingsMaterialsScreen(std::nullopt, all);
    navigator->pushAndRemoveUntil(root, Navigator::removeAll());
    waitUntil([&] { return root->rubricTitles() == QStringList {"Paint", "Tiles"}; });
    // The spy is created only now, so it counts nothing from the loop above.
    QSignalSpy leave(navigator.get(), &Navigator::leaveRequested);
    TestAwait::await(navigator->backAction());
    EXPECT_EQ(leave.count(), 0);
    TestAwait::await(navigator->backAction());
    EXPECT_EQ(leave.count(), 1);

    // A deeper rubric page selects its own rubric in the shared holders.
    SettingRubricEntity tiles;
    tiles.id = 2;
    tiles.parentId = 1;
    tiles.title = QStringLiteral("Tiles");
    SettingsMaterialsScreen* deeper = openList(tiles);
    waitUntil([&] { return deeper->rubricTitles() == QStringList {"Floor tiles"}; });
    // The pages share one materials holder and one rubrics holder, so opening the deeper page
    // moves both away from the root's selection.
    waitUntil([&] { return all.materials->rubric() == tiles; });
    navigator->pop();
    // Called by hand to tell the root page that it is on top again. Without the reselection the
    // holders would stay on Tiles, and the root would show that rubric's contents.
    root->visibleAgain();
    // No rubric stands for the top level. Both holders are waited for, since each one is switched
    // separately.
    waitUntil([&] { return all.rubrics->rubric() == std::nullopt && all.materials->rubric() == std::nullopt; });
    EXPECT_EQ(root->rubricTitles(), (QStringList {"Paint", "Tiles"}));
}

} // namespace
