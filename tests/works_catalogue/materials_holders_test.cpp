// The materials, stages and presets holders on a real database: the retailer unit
// table, the save's unit check in the system's language, deletes that take their
// norms along, "delete unused" and the stage moves.
#include "catalogue_database.h"
#include "loop_check.h"

#include "bloc/setting_material/edit/retailer_unit_table.h"
#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "bloc/setting_material/setting_material_bloc.h"
#include "bloc/setting_room/setting_room_bloc.h"
#include "bloc/setting_step/setting_step_bloc.h"
#include "constants/constants_localized.h"
#include "data/dao/setting_material_dao.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/system_locale.h"

namespace {

template <typename Holder>
void drain(const std::shared_ptr<Holder>& holder)
{
    // A test may never create the holder, so null is allowed. The result of the wait is dropped:
    // running out of time here does not fail the test.
    if (holder)
        (void)TestAwait::idleWithin(5000, holder);
}

QStringList unitsOf(const char* language)
{
    // The position of a text in this list is the measurement number of the unit, so ru[3] and
    // en[3] below are the same unit in two languages.
    return getMeasurementMaterialByL10n(*loadAppLocalizations(QString::fromLatin1(language)));
}

TEST(RetailerUnitTable, MapsNamesExactly)
{
    // Lookup is by the exact text, so letter case matters: Лст gives 7 but ЛСТ is unknown. An
    // unknown or missing name falls back to 3, the same number that шт. gives, so a result of 3
    // does not tell whether the name was listed.
    const std::vector<std::pair<QString, int>> cases {
        {QStringLiteral("кг."), 0}, // a kilogram, not a square metre
        {QStringLiteral("Вдр"), 6}, // a bucket, not a piece
        {QStringLiteral("КГ"), 0},
        {QStringLiteral("М2"), 1},
        {QStringLiteral("М3"), 10},
        {QStringLiteral("Лст"), 7},
        {QStringLiteral("РУЛ"), 5},
        {QStringLiteral("шт."), 3},
        {QStringLiteral("ЛСТ"), 3}, // letter case differs: not listed
        {QStringLiteral("м2"), 3},
        {QString(), 3},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(retailerUnitMeasurement(name), index) << name.toStdString();
}

// Creates the edit holder for each test; the list holder stays null until a test needs it. Both
// run on the base class's database, which must therefore be set up before them.
class MaterialHolders : public CatalogueDatabase {
protected:
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        exec(QStringLiteral("DELETE FROM Material"));
        edit = makeStateHolder<SettingMaterialEditBloc>(*provider);
    }
    void TearDown() override
    {
        // Drops the language a test may have set, so that the next one does not inherit it. The
        // holders are drained before they are released, so that work they have queued can end
        // while the database is still there.
        setSystemPreferredLocales(std::nullopt);
        drain(list);
        drain(edit);
        list.reset();
        edit.reset();
    }
    SettingMaterialEntity material(const QString& title, const QString& unit, qint64 measurement)
    {
        SettingMaterialFields f;
        f.title = title;
        f.unit = unit;
        f.measurement = measurement;
        f.uuid = QString();
        f.price = 10.0;
        return SettingMaterialEntity(f);
    }
    qint64 addNorm(qint64 work, qint64 materialId)
    {
        exec(QStringLiteral("INSERT INTO SettingWorkMaterial (settingWork, settingMaterial, consumption, unit, uuid) "
                            "VALUES (?, ?, 1.0, 1.0, lower(hex(randomblob(16))))"),
            {n(work), n(materialId)});
        return value(QStringLiteral("SELECT max(id) FROM SettingWorkMaterial")).toLongLong();
    }
    QString uuidOf(qint64 materialId)
    {
        return value(QStringLiteral("SELECT uuid FROM SettingMaterial WHERE id = ?"), {n(materialId)}).toString();
    }

    std::shared_ptr<SettingMaterialEditBloc> edit;
    std::shared_ptr<SettingMaterialBloc> list;
};

TEST_F(MaterialHolders, SaveChecksTheUnitInTheSystemLanguage)
{
    struct Case {
        const char* system;
        QString unit;
        qint64 measurement;
        QString stored;
    };
    const QStringList ru = unitsOf("ru");
    const QStringList en = unitsOf("en");
    // The measurement number picks the unit and the system language its text: ru[0] saved with 0
    // under en-US is stored as en[0]. A number past the end of the list has no entry to take, and
    // the row gets шт. instead.
    const std::vector<Case> cases {
        {"ru-RU", QStringLiteral("ШТ"), 3, ru[3]}, // not a unit text: the text of its measurement
        {"ru-RU", ru[3], 3, ru[3]}, // the Russian piece text stays
        {"ru-RU", en[1], 1, ru[1]}, // chosen in the English form: stored in Russian
        {"ru-RU", QStringLiteral("bag?"), 12, QStringLiteral("шт.")}, // measurement outside the list
        {"en-US", ru[0], 0, en[0]}, {"en-US", QString(), 6, en[6]},
        {"xx-YY", QStringLiteral("ШТ"), 4, en[4]}, // a language the catalogue lacks: English
    };
    for (const Case& c : cases) {
        setSystemPreferredLocales(QStringList {QString::fromLatin1(c.system)});
        const SettingMaterialEntity saved
            = TestAwait::await(edit->SaveSettingMaterial(material(QStringLiteral("m"), c.unit, c.measurement)));
        ASSERT_TRUE(saved.id);
        EXPECT_EQ(
            value(QStringLiteral("SELECT unit FROM SettingMaterial WHERE id = ?"), {n(*saved.id)}).toString(), c.stored)
            << c.system << " " << c.unit.toStdString();
    }
}

TEST_F(MaterialHolders, SaveInsertsNewAndUpdatesStored)
{
    setSystemPreferredLocales(QStringList {QStringLiteral("ru-RU")});
    SettingMaterialEntity saved = TestAwait::await(edit->SaveSettingMaterial(material("A", "кг", 0)));
    ASSERT_TRUE(saved.id);
    EXPECT_FALSE(saved.uuid.value_or(QString()).isEmpty());
    saved.title = QStringLiteral("B");
    // Marks the entity as stored, so the save updates it: the id stays the same and the title
    // query, which reads the whole table, finds one row.
    saved.isNew = false;
    const SettingMaterialEntity again = TestAwait::await(edit->SaveSettingMaterial(saved));
    EXPECT_EQ(again.id, saved.id);
    EXPECT_EQ(column(QStringLiteral("SELECT title FROM SettingMaterial")), QStringList {QStringLiteral("B")});
}

TEST_F(MaterialHolders, WorksByMaterialFollowNormOrder)
{
    const qint64 wall = addWork(QStringLiteral("Wall"), QStringLiteral("s"));
    const qint64 floor = addWork(QStringLiteral("Floor"), QStringLiteral("s"));
    const qint64 glue = addMaterial(QStringLiteral("Glue"));
    // Floor comes before Wall here although Wall was created first, and it appears twice. The
    // result keeps the order of the norms, repeats a work for each of its norms and skips work 999
    // without leaving a gap.
    addNorm(floor, glue);
    addNorm(wall, glue);
    addNorm(floor, glue);
    addNorm(999, glue); // a work that is gone
    QStringList titles;
    for (const SettingWorkEntity& work : TestAwait::await(edit->getWorksByMaterial(glue)))
        titles << work.title.value_or(QString());
    EXPECT_EQ(titles, (QStringList {"Floor", "Wall", "Floor"}));
}

TEST_F(MaterialHolders, WorksWithSectionsLeaveOutWorksWhoseSectionIsGone)
{
    addSection(QStringLiteral("walls-section"), 1, QStringLiteral("Walls"));
    const qint64 wall = addWork(QStringLiteral("Wall"), QStringLiteral("walls-section"));
    const qint64 orphan = addWork(QStringLiteral("Orphan"), QStringLiteral("no-such-section"));
    const qint64 glue = addMaterial(QStringLiteral("Glue"));
    addNorm(orphan, glue);
    addNorm(wall, glue);
    QStringList rows;
    for (const auto& [section, work] : TestAwait::await(edit->getWorksWithSectionsByMaterial(glue)))
        rows << section.title.value_or(QString()) + QLatin1Char('/') + work.title.value_or(QString());
    EXPECT_EQ(rows, QStringList {QStringLiteral("Walls/Wall")});
    EXPECT_TRUE(TestAwait::await(edit->getWorksWithSectionsByMaterial(addMaterial(QStringLiteral("Sand")))).isEmpty());
}

TEST_F(MaterialHolders, DeleteTakesTheNormsAndMarksTheirWorks)
{
    list = makeStateHolder<SettingMaterialBloc>(*provider);
    StateRecorder<SettingMaterialBloc> recorder(*list);
    const qint64 work = addWork(QStringLiteral("Wall"), QStringLiteral("s"));
    // Starting values for the checks at the end: removing one of two norms takes materialCount
    // from 2 to 1, version goes from 3 to 4 and isEdited from 0 to 1.
    exec(QStringLiteral("UPDATE SettingWork SET materialCount = 2, version = 3, isEdited = 0 WHERE id = ?"), {n(work)});
    const qint64 glue = addMaterial(QStringLiteral("Glue"));
    const qint64 sand = addMaterial(QStringLiteral("Sand"));
    addNorm(work, glue);
    addNorm(work, sand);

    SettingMaterialEntity doomed;
    doomed.id = glue;
    list->add(SettingMaterialDeleteEvent {doomed});
    // The new list is sent after the delete, so waiting for it makes the table checks below read
    // the result and not the rows as they were.
    ASSERT_TRUE(recorder.waitFor<SettingMaterialFetchedState>());
    EXPECT_EQ(column(QStringLiteral("SELECT title FROM SettingMaterial")), QStringList {QStringLiteral("Sand")});
    EXPECT_EQ(
        column(QStringLiteral("SELECT settingMaterial FROM SettingWorkMaterial")), QStringList {QString::number(sand)});
    const SqlRows rows
        = query(QStringLiteral("SELECT materialCount, version, isEdited FROM SettingWork WHERE id = ?"), {n(work)});
    EXPECT_EQ(rows.front().value(QStringLiteral("materialCount")).toLongLong(), 1);
    EXPECT_EQ(rows.front().value(QStringLiteral("version")).toLongLong(), 4);
    EXPECT_EQ(rows.front().value(QStringLiteral("isEdited")).toLongLong(), 1);
}

TEST_F(MaterialHolders, DeleteUnusedReportsWhatItRemoved)
{
    list = makeStateHolder<SettingMaterialBloc>(*provider);
    StateRecorder<SettingMaterialBloc> recorder(*list);
    const qint64 work = addWork(QStringLiteral("Wall"), QStringLiteral("s"));
    const qint64 used = addMaterial(QStringLiteral("Used"));
    const qint64 unused = addMaterial(QStringLiteral("Unused"));
    const qint64 roomOnly = addMaterial(QStringLiteral("RoomOnly"));
    addNorm(work, used);
    // A norm without a material. In SQL a NOT IN test against a list holding NULL is never true,
    // so a query that left such rows in would find nothing unused to delete.
    exec(QStringLiteral("INSERT INTO SettingWorkMaterial (settingWork, settingMaterial) VALUES (?, NULL)"), {n(work)});
    // A room line pointing at a catalogue material does not count as use, only a norm does; so
    // RoomOnly is deleted along with Unused.
    exec(QStringLiteral("INSERT INTO Material (title, unit, price, settingMaterial) VALUES ('own', 'kg', 5, ?)"),
        {n(roomOnly)});

    // The uuids are read now, because the rows are gone after the event. Both lists are sorted
    // before comparing, so the order of removal does not matter.
    QStringList expected {uuidOf(unused), uuidOf(roomOnly)};
    expected.sort();
    const QString kept = uuidOf(used);

    list->add(DeleteAllSettingMaterialsEvent {});
    const auto* removed = recorder.waitFor<SettingMaterialUnusedDeletedState>();
    ASSERT_TRUE(removed);
    QStringList uuids = removed->uuids;
    uuids.sort();
    EXPECT_EQ(uuids, expected);
    EXPECT_EQ(column(QStringLiteral("SELECT uuid FROM SettingMaterial")), QStringList {kept});
    // Room lines keep their own title, unit and price.
    EXPECT_EQ(column(QStringLiteral("SELECT title || unit || price FROM Material")), QStringList {"ownkg5.0"});
    ASSERT_TRUE(recorder.waitFor<SettingMaterialFetchedState>());
}

TEST_F(MaterialHolders, SearchSettlesOnTheLatestText)
{
    list = makeStateHolder<SettingMaterialBloc>(*provider);
    StateRecorder<SettingMaterialBloc> recorder(*list);
    exec(
        QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 199) "
                       "INSERT INTO SettingMaterial (title, unit, uuid) SELECT 'Плитка ' || i, 'kg', 'u' || i FROM k"));
    addMaterial(QStringLiteral("Краска"));
    // Four searches are queued without waiting for one another. An answer to an earlier text must
    // not replace that of кр, so the state is read once the holder is idle. The lower-case кр has
    // to find Краска too, although SQLite's own LIKE ignores case for ASCII letters only.
    for (const QString& text : {QString(), QStringLiteral("п"), QStringLiteral("пл"), QStringLiteral("кр")})
        list->add(SettingMaterialSelectRubricEvent {std::nullopt, text});
    (void)TestAwait::idleWithin(5000, list);
    const auto* last = std::get_if<SettingMaterialFetchedState>(&list->state());
    ASSERT_TRUE(last);
    ASSERT_EQ(last->materials.size(), 1);
    EXPECT_EQ(last->materials.front().title, QStringLiteral("Краска"));
    EXPECT_EQ(list->text(), QStringLiteral("кр"));
}

TEST_F(MaterialHolders, TheListComesAPageAtATimeInTheOrderOfTheWholeList)
{
    // 250 matches: two full pages and a short one; a Latin title and typed wildcards mixed in.
    exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 249) "
                        "INSERT INTO SettingMaterial (title, unit, uuid) "
                        "SELECT CASE i % 3 WHEN 0 THEN 'Плитка ' WHEN 1 THEN 'плитка_% ' ELSE 'Tile ' END || i, "
                        "'kg', 'u' || i FROM k"));
    SettingMaterialDao dao(*provider);
    // Of the 250 titles, плитка and и each match 167, 84 with a capital letter and 83 without. The
    // text ка_% stands letter for letter in 83; read as SQL wildcards it would also fit a title
    // such as Плитка 0.
    for (const QString& text : {QString(), QStringLiteral("плитка"), QStringLiteral("и"), QStringLiteral("ка_%")}) {
        SCOPED_TRACE(text.toStdString());
        const QList<SettingMaterialEntity> whole = TestAwait::await(dao.getList(std::nullopt, text));
        list = makeStateHolder<SettingMaterialBloc>(*provider);
        StateRecorder<SettingMaterialBloc> recorder(*list);
        list->add(SettingMaterialSelectRubricEvent {std::nullopt, text});
        const auto* page = recorder.waitFor<SettingMaterialFetchedState>();
        ASSERT_TRUE(page);
        // Each further state holds all rows loaded so far, not just the new page. Until the end
        // its length is therefore a whole number of pages, and kept equals the length before the
        // request.
        while (!page->complete) {
            const qsizetype loaded = page->materials.size();
            EXPECT_EQ(loaded % SettingMaterialBloc::kPageSize, 0);
            // Marks where new states begin. Without it waitFor could return the page already seen,
            // and the loop would not move on.
            const std::size_t from = recorder.states.size();
            list->add(SettingMaterialMoreEvent {});
            page = recorder.waitFor<SettingMaterialFetchedState>(from);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->kept, loaded);
        }
        QStringList paged;
        QStringList expected;
        for (const SettingMaterialEntity& material : page->materials)
            paged << *material.title;
        for (const SettingMaterialEntity& material : whole)
            expected << *material.title;
        EXPECT_EQ(paged, expected);

        // A refresh reads as many rows as were loaded, so the list keeps its place.
        const std::size_t from = recorder.states.size();
        list->add(SettingMaterialRefreshEvent {});
        page = recorder.waitFor<SettingMaterialFetchedState>(from);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->materials.size(), whole.size());
        EXPECT_TRUE(page->complete);
    }
}

class StepHolder : public CatalogueDatabase {
protected:
    void SetUp() override
    {
        CatalogueDatabase::SetUp();
        exec(QStringLiteral("DELETE FROM Steps"));
        bloc = makeStateHolder<SettingStepBloc>(*provider);
        recorder = std::make_unique<StateRecorder<SettingStepBloc>>(*bloc);
    }
    void TearDown() override
    {
        recorder.reset();
        drain(bloc);
        bloc.reset();
    }
    void addSteps(const std::vector<std::optional<qint64>>& sorts)
    {
        // Titles follow insertion order, A, B, C, so a title in a result tells which row moved. A
        // missing sort is stored as SQL NULL.
        char title = 'A';
        for (const auto& sort : sorts) {
            exec(QStringLiteral("INSERT INTO Steps (title, sort, uuid) VALUES (?, ?, lower(hex(randomblob(16))))"),
                {QString(QChar::fromLatin1(title++)), sort ? n(*sort) : QVariant()});
        }
    }
    QStringList send(SettingStepEvent event)
    {
        // Taken before the event is added, so that the wait skips lists from earlier events. Each
        // stage comes back as title and sort in one word, such as B0, with -1 for no sort; if no
        // list arrives the result is empty.
        const std::size_t from = recorder->states.size();
        bloc->add(std::move(event));
        const auto* state = recorder->waitFor<SettingStepListInitState>(from);
        QStringList out;
        if (state)
            for (const SettingStepEntity& step : state->steps)
                out << step.title.value_or(QString()) + QString::number(step.sort.value_or(-1));
        return out;
    }

    std::shared_ptr<SettingStepBloc> bloc;
    std::unique_ptr<StateRecorder<SettingStepBloc>> recorder;
};

TEST_F(StepHolder, MovesRenumberGapsAndEqualPositions)
{
    struct Case {
        std::vector<std::optional<qint64>> sorts;
        int from;
        int to;
        QStringList expected;
    };
    // The stage is taken out and put back at the target index, then all are numbered from 0:
    // moving 0 to 2 in A B C D gives B C A D, and the sorts 0, 5, 9, 12 become 0 to 3. A move onto
    // itself, 2 to 2, still closes the gaps. With equal sorts, swapping the values would change
    // nothing, so the numbers must come from the places.
    const std::vector<Case> cases {
        {{0, 5, 9, 12}, 0, 2, {"B0", "C1", "A2", "D3"}}, {{0, 5, 9, 12}, 3, 1, {"A0", "D1", "B2", "C3"}},
        {{0, 5, 9, 12}, 2, 2, {"A0", "B1", "C2", "D3"}},
        {{1, 1, 1, 1}, 0, 3, {"B0", "C1", "D2", "A3"}}, // equal positions, forward
        {{1, 1, 1, 1}, 3, 0, {"D0", "A1", "B2", "C3"}}, // and back
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM Steps"));
        addSteps(c.sorts);
        // The reorder indexes point into the loaded list, so it has to be loaded again after the
        // table was refilled.
        send(SettingStepListInitEvent {});
        EXPECT_EQ(send(SettingStepReorderEvent {c.from, c.to}), c.expected) << c.from << "->" << c.to;
    }
}

TEST_F(StepHolder, NewStageGoesAfterTheLargestSort)
{
    struct Case {
        std::vector<std::optional<qint64>> sorts;
        qint64 expected;
    };
    // The new sort is the largest stored one plus 1, with NULL left out: NULL and 7 give 8, and 0
    // and 0 give 1. An empty table, or one with only NULL, gives 1 rather than 0.
    const std::vector<Case> cases {
        {{}, 1}, {{0, 1, 2, 3}, 4}, {{0, 0}, 1}, {{std::nullopt, 7}, 8}, {{std::nullopt}, 1}};
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM Steps"));
        addSteps(c.sorts);
        send(SettingStepListInitEvent {});
        SettingStepEntity fresh;
        fresh.title = QStringLiteral("Z");
        // The sort given by the caller is not kept for a new stage: 0 goes in and the computed
        // number is stored.
        fresh.sort = 0;
        send(SettingStepEditSaveEvent {fresh});
        EXPECT_EQ(value(QStringLiteral("SELECT sort FROM Steps WHERE title = 'Z'")).toLongLong(), c.expected);
    }
}

TEST_F(StepHolder, DeleteKeepsTheWorksStageId)
{
    addSteps({0, 1});
    send(SettingStepListInitEvent {});
    const qint64 stage = bloc->steps().front().id.value_or(0);
    const qint64 work = addWork(QStringLiteral("Wall"), QStringLiteral("s"));
    exec(QStringLiteral("UPDATE SettingWork SET step = ? WHERE id = ?"), {n(stage), n(work)});
    // The remaining stage keeps its sort of 1. The work goes on holding the id of the deleted
    // stage, so code that reads SettingWork.step must expect an id without a row.
    EXPECT_EQ(send(SettingStepDeleteEvent {stage}), QStringList {"B1"});
    EXPECT_EQ(value(QStringLiteral("SELECT step FROM SettingWork WHERE id = ?"), {n(work)}).toLongLong(), stage);
}

TEST_F(CatalogueDatabase, PresetsRepeatAndKeepTheirIdentity)
{
    exec(QStringLiteral("DELETE FROM SettingRoom"));
    auto bloc = makeStateHolder<SettingRoomBloc>(*provider);
    StateRecorder<SettingRoomBloc> recorder(*bloc);
    const auto save = [&](SettingRoomEntity room) {
        const std::size_t from = recorder.states.size();
        bloc->add(SettingRoomEditSaveEvent {std::move(room)});
        return recorder.waitFor<SettingRoomListInitState>(from);
    };
    SettingRoomEntity kitchen;
    kitchen.title = QStringLiteral("Kitchen");
    save(kitchen);
    // The lambda takes its own copy, so kitchen still has no id after the first save and is stored
    // as a second preset with the same title.
    const auto* twice = save(kitchen);
    ASSERT_TRUE(twice);
    ASSERT_EQ(twice->rooms.size(), 2);
    // This copy carries the stored id and uuid, so saving it changes that row in place and the
    // other Kitchen stays as it was.
    SettingRoomEntity stored = twice->rooms.front();
    const QString uuid = stored.uuid.value_or(QString());
    stored.title = QStringLiteral("Bath");
    const auto* edited = save(stored);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->rooms.front().id, stored.id);
    EXPECT_EQ(edited->rooms.front().uuid, uuid);
    EXPECT_EQ(edited->rooms.front().title, QStringLiteral("Bath"));
    EXPECT_EQ(edited->rooms.back().title, QStringLiteral("Kitchen"));
    // The holder is local to the test, so it is drained here, before it and the database go away.
    drain(bloc);
}

} // namespace
