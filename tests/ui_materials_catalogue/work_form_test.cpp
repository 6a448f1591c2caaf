// The work form with its material norm dialog: norms stay in the buffer until the
// save, the stage list starts with "-", prices are read as typed everywhere else,
// and the dialog refuses what the quantity engine cannot use.
#include "materials_fixture.h"

#include "data/repository/setting_applicability_repository.h"
#include "ui/screens/settings_works/settings_work_edit_screen.h"
#include "ui/screens/settings_works/work_material_dialog.h"
#include "ui/widgets/type_ahead_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Gives each test one section, "s", and three catalogue materials. The helpers open the form and
// its dialog through the fixture's navigator and wait for the asynchronous parts, so a test can go
// on as soon as they return.
class WorkForm : public MaterialScreens {
protected:
    void SetUp() override
    {
        // The base has to be set up first, as the lines below already use its database and
        // navigator.
        MaterialScreens::SetUp();
        addSection(QStringLiteral("s"), 1, QStringLiteral("Walls"));
        SettingApplicabilityRepository repository(*provider);
        section = *TestAwait::await(repository.getByUUID(QStringLiteral("s")));
        glue = addMaterialRow(QStringLiteral("Glue"), QStringLiteral("kg"), 5.0);
        sand = addMaterialRow(QStringLiteral("Sand"), QStringLiteral("bag"), 3.0);
        // The lower-case title matters: a search for "gl" finds both "Glue" and "glaze", with
        // "Glue" first, and the tests use that order. No test needs this id, so it is not kept.
        addMaterialRow(QStringLiteral("glaze"), QStringLiteral("l"), 3.0);
        navigator->show();
    }
    // Without a work the form starts a new one. It returns only after loading has ended, so that
    // stages and norms can be read at once.
    SettingsWorkEditScreen* open(std::optional<SettingWorkEntity> work = std::nullopt)
    {
        auto* form = new SettingsWorkEditScreen(section, std::move(work), all);
        navigator->push(form);
        waitUntil([&] { return !form->isLoading(); });
        return form;
    }
    // Index -1 adds a norm, and an index from 0 edits the buffered norm at that place. The result
    // is null when the page on top is no norm dialog, so callers assert it before use.
    WorkMaterialDialog* dialog(SettingsWorkEditScreen* form, int index)
    {
        form->openNorm(index);
        return qobject_cast<WorkMaterialDialog*>(navigator->currentPage());
    }
    // Asks the dialog itself, without typing or a popup, and returns the titles in the order
    // given. A material without a title appears as an empty string.
    QStringList suggestions(WorkMaterialDialog* d, const QString& text)
    {
        QStringList shown;
        for (const QVariant& v : TestAwait::await(d->suggestions(text)))
            shown << v.value<SettingMaterialEntity>().title.value_or(QString());
        return shown;
    }
    // Adds a norm: picks the catalogue material by its title, types the two numbers.
    void addNorm(SettingsWorkEditScreen* form, const QString& title, const QString& consumption, const QString& amount)
    {
        // The ASSERTs here leave only this helper, so after a failure the calling test still goes
        // on to its next line.
        WorkMaterialDialog* d = dialog(form, -1);
        ASSERT_TRUE(d);
        d->materialField()->field()->setFocus();
        QTest::keyClicks(d->materialField()->field(), title);
        waitUntil([&] { return d->materialField()->suggestions()->count() > 0; });
        // Takes the first suggestion, so the typed text must put the wanted material on top, as
        // "Gl" does for "Glue" and "Sa" for "Sand".
        d->materialField()->choose(0);
        d->consumptionField()->setText(consumption);
        d->amountField()->setText(amount);
        ASSERT_TRUE(d->save());
        // The dialog may close a little after save() has returned true. Waiting for the form makes
        // sure that the next dialog is opened from it and not over the old one.
        waitUntil([&] { return navigator->currentPage() == form; });
    }

    SettingApplicabilityEntity section;
    qint64 glue = 0;
    qint64 sand = 0;
};

TEST_F(WorkForm, NewWorkSavesItsTwoBufferedNormsOneEdited)
{
    exec(QStringLiteral("INSERT INTO Steps (title, sort, uuid) VALUES ('Rough', 1, 'st')"));
    SettingsWorkEditScreen* form = open();
    // The "-" entry and the stage "Rough" make at least two.
    ASSERT_GE(form->stageChoice()->count(), 2);
    EXPECT_EQ(form->stageChoice()->itemText(0), QStringLiteral("-"));
    EXPECT_EQ(form->stageChoice()->currentText(), QStringLiteral("-"));

    addNorm(form, QStringLiteral("Gl"), QStringLiteral("0,5"), QStringLiteral("1"));
    addNorm(form, QStringLiteral("Sa"), QStringLiteral("2"), QStringLiteral("10"));
    waitUntil([&] { return form->normTexts().size() == 2; });
    // The buffer shows numbers and not the typed text: "0,5" has become 0.5 and "1" has become
    // 1.0.
    EXPECT_EQ(form->normTexts()[0], (QStringList {"Glue", "0.5 kg / 1.0 l.m."}))
        << form->normTexts()[0].join('|').toStdString();

    // Edit the first buffered norm: the material stays even when another is picked.
    WorkMaterialDialog* d = dialog(form, 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->consumptionField()->text(), QStringLiteral("0.5"));
    EXPECT_EQ(d->amountField()->text(), QStringLiteral("1.0"));
    // Only the consumption changes, and the amount keeps its 1.0, so this norm must reach the
    // table as 0.7/1.0.
    d->consumptionField()->setText(QStringLiteral("0,7"));
    ASSERT_TRUE(d->save());
    waitUntil([&] { return navigator->currentPage() == form; });
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingWorkMaterial")).toInt(), 0); // nothing stored yet

    form->nameField()->setText(QStringLiteral("Plaster"));
    // The space groups thousands and the comma is the decimal mark, so this text is stored as
    // 1200.5.
    form->priceField()->setText(QStringLiteral("1 200,5"));
    form->save();
    // The test takes the sync request as the sign that the save is through, and reads the tables
    // only after it.
    waitUntil([&] { return sync->requests.contains(QStringLiteral("SyncSettingWorkEvent")); });
    const SqlRows works = query(QStringLiteral("SELECT id, price, step, materialCount, uuid FROM SettingWork"));
    ASSERT_EQ(works.size(), 1u);
    EXPECT_DOUBLE_EQ(works.front().value(QStringLiteral("price")).toDouble(), 1200.5);
    // The choice "-" is stored as step 0, and materialCount equals the number of buffered norms.
    EXPECT_EQ(works.front().value(QStringLiteral("step")).toLongLong(), 0);
    EXPECT_EQ(works.front().value(QStringLiteral("materialCount")).toLongLong(), 2);
    EXPECT_EQ(sync->received.last().values.value(QStringLiteral("uuid")).toString(),
        works.front().value(QStringLiteral("uuid")).toString());
    const qint64 id = works.front().value(QStringLiteral("id")).toLongLong();
    // SQLite writes a real number with its decimal point when it joins it to text, so the typed
    // "2" and "10" read "2.0/10.0". Ordering by id shows that the norms were inserted in buffer
    // order, glue before sand.
    EXPECT_EQ(column(QStringLiteral("SELECT settingMaterial || ':' || consumption || '/' || unit FROM "
                                    "SettingWorkMaterial WHERE settingWork = ? ORDER BY id"),
                  {n(id)}),
        (QStringList {QStringLiteral("%1:0.7/1.0").arg(glue), QStringLiteral("%1:2.0/10.0").arg(sand)}));
}

TEST_F(WorkForm, PriceTextsThatAreNoNumberSaveNothing)
{
    SettingsWorkEditScreen* form = open();
    form->nameField()->setText(QStringLiteral("Plaster"));
    // A trailing letter, a second decimal point and a second sign each make the whole text
    // invalid; no leading part such as 12 is used. The form is not loading after the refusal, so
    // no save is under way.
    for (const QString& typed : {QStringLiteral("12x"), QStringLiteral("1.2.3"), QStringLiteral("--5")}) {
        form->priceExecField()->setText(typed);
        form->save();
        EXPECT_FALSE(form->priceExecError()->isHidden()) << typed.toStdString();
        EXPECT_FALSE(form->isLoading());
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM SettingWork")).toInt(), 0);
    // An empty price is valid and is stored as 0. The same form saves now, so the earlier refusals
    // have not blocked it. The row appears asynchronously, hence the wait on the count.
    form->priceExecField()->setText(QString());
    form->save();
    waitUntil([&] { return value(QStringLiteral("SELECT count(*) FROM SettingWork")).toInt() == 1; });
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT priceExec FROM SettingWork")).toDouble(), 0.0);
}

TEST_F(WorkForm, UnknownStageShowsAsNone)
{
    exec(QStringLiteral("INSERT INTO Steps (title, sort, uuid) VALUES ('Rough', 1, 'st')"));
    SettingWorkEntity stored;
    // The id belongs to a real row, but step 987 is set only on the entity handed to the form. No
    // stage was given that id, so the choice falls back to "-".
    stored.id = addWork(QStringLiteral("Old"), QStringLiteral("s"));
    stored.title = QStringLiteral("Old");
    stored.step = 987;
    SettingsWorkEditScreen* form = open(stored);
    EXPECT_EQ(form->stageChoice()->currentText(), QStringLiteral("-"));
}

TEST_F(WorkForm, NormDialogRefusesWhatTheEngineCannotUse)
{
    SettingsWorkEditScreen* form = open();
    WorkMaterialDialog* d = dialog(form, -1);
    ASSERT_TRUE(d);
    // Without a chosen material nothing is added.
    d->amountField()->setText(QStringLiteral("1"));
    // The amount 1 is valid here, so the missing material alone causes the refusal.
    EXPECT_FALSE(d->save());
    EXPECT_FALSE(d->materialError()->isHidden());
    d->materialField()->field()->setFocus();
    QTest::keyClicks(d->materialField()->field(), QStringLiteral("Gl"));
    waitUntil([&] { return d->materialField()->suggestions()->count() > 0; });
    d->materialField()->choose(0);
    EXPECT_EQ(d->unitLabel()->text(), QStringLiteral("kg"));
    // The amount is the part after the slash in a norm such as "0.5 kg / 1.0 l.m.", so it must be
    // a number above zero. Empty text, zero in both spellings, a negative number and a letter are
    // each refused, and the flag is false in each pair.
    const std::vector<std::pair<QString, bool>> amounts {{QString(), false}, {QStringLiteral("0"), false},
        {QStringLiteral("-2"), false}, {QStringLiteral("0,0"), false}, {QStringLiteral("x"), false}};
    for (const auto& [typed, accepted] : amounts) {
        d->amountField()->setText(typed);
        EXPECT_EQ(d->save(), accepted) << typed.toStdString();
        EXPECT_FALSE(d->amountError()->isHidden()) << typed.toStdString();
    }
    // Checks the shared buffer and not only the return values: after the refusals no norm has
    // slipped in.
    EXPECT_TRUE(holders.works->materials().isEmpty());
    // A consumption of 0 stays allowed.
    d->consumptionField()->setText(QString());
    d->amountField()->setText(QStringLiteral("0,5"));
    EXPECT_TRUE(d->save());
    waitUntil([&] { return holders.works->materials().size() == 1; });
    // Empty consumption text becomes 0.0 and "0,5" becomes 0.5. Both are exact in binary, so plain
    // equality works.
    EXPECT_EQ(holders.works->materials().front()->consumption, 0.0);
    EXPECT_EQ(holders.works->materials().front()->unit, 0.5);
}

TEST_F(WorkForm, NormDialogSuggestions)
{
    SettingsWorkEditScreen* form = open();
    WorkMaterialDialog* add = dialog(form, -1);
    ASSERT_TRUE(add);
    // Add mode: catalogue materials whose title holds the text in one of its case forms.
    EXPECT_EQ(suggestions(add, QStringLiteral("gl")), (QStringList {"Glue", "glaze"}));
    // Closes the dialog without saving. Left open, it would lie between the form and the dialogs
    // that addNorm() opens, and the wait for the form to be on top would fail.
    navigator->pop();
    addNorm(form, QStringLiteral("Gl"), QStringLiteral("1"), QStringLiteral("1"));
    addNorm(form, QStringLiteral("Sa"), QStringLiteral("1"), QStringLiteral("1"));
    // Edit mode: only the work's own norms, by case-sensitive prefix.
    WorkMaterialDialog* edit = dialog(form, 1);
    ASSERT_TRUE(edit);
    // Empty text matches both norms, although the dialog was opened for the second one only. "g"
    // fails because of its case, and "lue" because it is not at the start of the title.
    EXPECT_EQ(suggestions(edit, QString()), (QStringList {"Glue", "Sand"}));
    EXPECT_EQ(suggestions(edit, QStringLiteral("G")), QStringList {"Glue"});
    EXPECT_TRUE(suggestions(edit, QStringLiteral("g")).isEmpty());
    EXPECT_TRUE(suggestions(edit, QStringLiteral("lue")).isEmpty());
}

} // namespace
