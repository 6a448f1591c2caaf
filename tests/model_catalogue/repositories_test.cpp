/*
 * Runs the catalogue repositories on a live SQLite database and checks both what they return and
 * what they leave in the tables. SetUp gives each test its own provider with the tables it uses
 * emptied; the tests then fill them through the repositories or, where a row must have an unusual
 * shape, with plain SQL. Repository calls go through await, so one step has finished before the
 * next reads its effect. SectionDeletion extends the fixture with a section used by several
 * projects. Some tests install a trigger that makes a write fail partway, to see that nothing was
 * changed.
 */
#include "catalogue_checks.h"
#include "catalogue_database.h"

#include "data/repository/applicability_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_room_repository.h"
#include "data/repository/setting_rubric_repository.h"
#include "data/repository/setting_step_repository.h"

#include <gtest/gtest.h>

namespace {

using TestAwait::await;

// Fixture that owns the database and offers short ways to add rows. Tests that count whole tables
// rely on SetUp having emptied them.
class CatalogueRepositories : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = CatalogueChecks::freshProvider();
        // Table names cannot be bound as SQL parameters, so they are put into the statement text;
        // they come from this fixed list.
        for (const char* table :
            {"WorkApplicability", "SettingApplicability", "SettingMaterial", "SettingWorkMaterial", "Steps",
                "SettingRoom", "SettingRubric", "SettingWork", "ReworkWork", "Rework", "Work", "Room", "Project"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }

    void exec(const QString& sql, const QVariantList& args = {}) { CatalogueChecks::exec(*provider, sql, args); }
    // Reads the first column of the first row, so the query has to return at least one row. SELECT
    // COUNT does so even on an empty table; a query for a plain column needs its row to exist.
    qint64 count(const QString& sql, const QVariantList& args = {})
    {
        return CatalogueChecks::query(*provider, sql, args).front().values().front().second.toLongLong();
    }

    void addSection(const QString& uuid, qint64 sort, const QString& title = QString())
    {
        await(sections().createSettingsApplicability(SettingApplicabilityEntity(title, std::nullopt, sort, uuid)));
    }
    // Without a room the heading belongs to the catalogue itself. The entity is a named variable
    // because insertApplicability writes the uuid back into its argument.
    void addHeading(std::optional<qint64> room, const QString& uuid, const QString& sectionUuid, qint64 index = 0)
    {
        ApplicabilityEntity h({.room = room, .applicability = index, .applicability_uuid = sectionUuid, .uuid = uuid});
        await(headings().insertApplicability(h));
    }
    // Inserted with plain SQL, so the stored counts of sections and headings stay as they were
    // until updateCounts runs.
    void addSettingWork(const QString& title, const QString& sectionUuid, qint64 index = 0)
    {
        exec(QStringLiteral("INSERT INTO SettingWork (title, applicability_uuid, applicability) VALUES (?, ?, ?)"),
            {title, sectionUuid, n(index)});
    }
    void addWork(qint64 room, const QString& uuid, const QString& sectionUuid)
    {
        exec(QStringLiteral("INSERT INTO Work (room, uuid, applicability_uuid) VALUES (?, ?, ?)"),
            {n(room), uuid, sectionUuid});
    }

    // Builds a new repository on the shared provider at each call. The temporary lives until the
    // end of the full expression, so it outlasts the await around it.
    ApplicabilityRepository headings() { return ApplicabilityRepository(*provider); }
    SettingApplicabilityRepository sections() { return SettingApplicabilityRepository(*provider); }

    template <typename E>
    static QStringList uuids(const QList<E>& list)
    {
        QStringList out;
        // An absent uuid prints as a marker, which keeps it apart from an empty one in a failed
        // comparison.
        for (const E& e : list)
            out << e.uuid.value_or(QStringLiteral("<none>"));
        return out;
    }

    std::unique_ptr<DatabaseProvider> provider;
};

TEST_F(CatalogueRepositories, RoomHeadingsFollowTheirSectionsSort)
{
    // Sorts run against insertion order: A is stored first with 2, B second with 1, so the
    // expected hB before hA cannot come from the order of the inserts.
    addSection(QStringLiteral("A"), 2);
    addSection(QStringLiteral("B"), 1);
    addSection(QStringLiteral("B"), 1); // a section stored twice lists its heading once
    addHeading(5, QStringLiteral("hA"), QStringLiteral("A"));
    addHeading(5, QStringLiteral("hB"), QStringLiteral("B"));
    addHeading(5, QStringLiteral("hGone"), QStringLiteral("deleted-section"));
    addHeading(6, QStringLiteral("other-room"), QStringLiteral("A"));
    addHeading(std::nullopt, QStringLiteral("cat1"), QStringLiteral("A"), 1);

    // The heading whose section does not exist is kept and comes ahead of sorts 1 and 2. The other
    // room's heading and the one without a room are left out.
    EXPECT_EQ(uuids(await(headings().getListByRoomId(5))), QStringList({"hGone", "hB", "hA"}));
    // Room ids 0 and -1 both select the headings without a room, while an unknown positive id such
    // as 77 gives an empty list.
    EXPECT_EQ(uuids(await(headings().getListByRoomId(0))), QStringList({"cat1"}));
    EXPECT_EQ(uuids(await(headings().getListByRoomId(-1))), QStringList({"cat1"}));
    EXPECT_TRUE(await(headings().getListByRoomId(77)).isEmpty());

    // The search by index 1 gives the heading without a room; the room headings above were stored
    // with index 0.
    const auto catalogueRow = await(headings().getByApplicability(1));
    ASSERT_TRUE(catalogueRow);
    EXPECT_EQ(catalogueRow->uuid, QStringLiteral("cat1"));
    EXPECT_FALSE(catalogueRow->room);
    EXPECT_FALSE(await(headings().getByApplicability(3)));
}

TEST_F(CatalogueRepositories, HeadingInsertUpdateDeleteAndUuidLookup)
{
    // The uuid is present but empty, which makes the insert generate one. 36 characters is the
    // length of a uuid written with its hyphens.
    ApplicabilityEntity blank({.room = 1, .title = "Стены", .uuid = QString()});
    const qint64 id = await(headings().insertApplicability(blank));
    ASSERT_TRUE(blank.uuid);
    EXPECT_EQ(blank.uuid->size(), 36); // the caller sees the uuid it was given
    ApplicabilityEntity kept({.uuid = "ab_c"});
    await(headings().insertApplicability(kept));
    EXPECT_EQ(kept.uuid, QStringLiteral("ab_c"));
    // Differs from "ab_c" only where the underscore stands. If "_" acted as a wildcard, a search
    // for "ab_c" would match both rows.
    ApplicabilityEntity lookalike({.uuid = "abxc"});
    await(headings().insertApplicability(lookalike));

    // LIKE ignores ASCII case, but "%" and "_" match only themselves.
    EXPECT_EQ(await(headings().getByUUID(blank.uuid->toUpper()))->id, id);
    EXPECT_EQ(await(headings().getByUUID(QStringLiteral("AB_C")))->uuid, QStringLiteral("ab_c"));
    EXPECT_FALSE(await(headings().getByUUID(QStringLiteral("ab%"))));

    ApplicabilityEntity read = *await(headings().getByUUID(*blank.uuid));
    EXPECT_EQ(read.title, QStringLiteral("Стены"));
    EXPECT_EQ(read.count, 0); // absent column read with the table's default
    read.comment = QStringLiteral("заметка");
    // Updates and deletes return the number of rows they touched, so 1 means the row was found. An
    // entity without an id matches nothing and gives 0, as does deleting the same id twice.
    EXPECT_EQ(await(headings().updateApplicability(read)), 1);
    EXPECT_EQ(await(headings().getByUUID(*blank.uuid))->comment, QStringLiteral("заметка"));
    EXPECT_EQ(await(headings().updateApplicability(ApplicabilityEntity({.title = "no id"}))), 0);
    EXPECT_EQ(await(headings().deleteApplicabilityById(id)), 1);
    EXPECT_EQ(await(headings().deleteApplicabilityById(id)), 0);
}

TEST_F(CatalogueRepositories, CatalogueLevelCountsByIndex)
{
    // The section uuids are left empty, so works and headings can meet only through the index. Two
    // works with index 1 give c1 a count of 2, and c2 gets 0.
    addHeading(std::nullopt, QStringLiteral("c1"), QString(), 1);
    addHeading(std::nullopt, QStringLiteral("c2"), QString(), 2);
    addHeading(4, QStringLiteral("room-heading"), QString(), 1);
    addSettingWork(QStringLiteral("w1"), QString(), 1);
    addSettingWork(QStringLiteral("w2"), QString(), 1);
    await(headings().updateCounts());
    EXPECT_EQ(await(headings().getByUUID(QStringLiteral("c1")))->count, 2);
    EXPECT_EQ(await(headings().getByUUID(QStringLiteral("c2")))->count, 0);
    // It shares index 1 with c1 but belongs to a room, and the recount must pass over it.
    EXPECT_EQ(await(headings().getByUUID(QStringLiteral("room-heading")))->count, 0);
}

TEST_F(CatalogueRepositories, SectionsStoreReadAndCount)
{
    CatalogueChecks::PinnedClock clock;
    SettingApplicabilityEntity section(QStringLiteral("Плитка"), std::nullopt, 1);
    section.dateUpdate.reset(); // written as NULL, read back with the reading time
    // save() fills an absent date, so the date has to be cleared again before the section is
    // stored. Otherwise no row would hold the NULL that is counted below.
    section.save();
    EXPECT_TRUE(section.dateUpdate);
    section.dateUpdate.reset();
    section.calc = QStringLiteral("{\"1\": \"floor_area\"}");
    await(sections().createSettingsApplicability(section));
    addSection(QStringLiteral("first"), 0, QStringLiteral("Потолок"));
    // The count of 1 also shows that the section "first", built without a date, was stored with
    // one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SettingApplicability WHERE dateUpdate IS NULL")), 1);

    const auto all = await(sections().getAllSettingApplicabilities());
    ASSERT_EQ(all.size(), 2);
    // The section stored second comes first because its sort is 0 and the other's is 1.
    EXPECT_EQ(all[0].uuid, QStringLiteral("first"));
    EXPECT_EQ(all[1].calc, section.calc);
    EXPECT_EQ(all[1].dateUpdate, clock.now());

    addSettingWork(QStringLiteral("Укладка плитки"), *section.uuid);
    addSettingWork(QStringLiteral("Затирка плитки"), *section.uuid);
    addSettingWork(QStringLiteral("Грунт 'Бетоноконтакт'"), *section.uuid);
    addSettingWork(QStringLiteral("Покраска"), QStringLiteral("first"));
    // The third work's title contains single quotes, which the counting and the search below have
    // to cope with.
    EXPECT_EQ(await(sections().countSettingWorksByApplicability(*section.uuid)), 3);
    // A section without uuid is not recounted.
    exec(QStringLiteral("INSERT INTO SettingApplicability (title, sort, count) VALUES ('Без uuid', 9, 7)"));
    // Sections are matched to works by uuid: three works for the tile section, one for "first".
    // The row without a uuid has to keep its 7.
    await(sections().updateCounts());
    EXPECT_EQ(await(sections().getByUUID(*section.uuid))->count, 3);
    EXPECT_EQ(await(sections().getByUUID(QStringLiteral("first")))->count, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count FROM SettingApplicability WHERE uuid IS NULL")), 7);
    // Removed so that the checks of the list below, its last element and its size, see only the
    // two named sections.
    exec(QStringLiteral("DELETE FROM SettingApplicability WHERE uuid IS NULL"));

    // Two of the section's works match the text, yet the section is listed once.
    EXPECT_EQ(uuids(await(sections().getSearch(QStringLiteral("плит")))), QStringList({*section.uuid}));
    // The section's own title does not contain this text, so the match has to come from the title
    // of one of its works. The quote is part of the text searched for and must not end the SQL
    // string.
    EXPECT_EQ(uuids(await(sections().getSearch(QStringLiteral("'Бетон")))), QStringList({*section.uuid}));
    EXPECT_TRUE(await(sections().getSearch(QStringLiteral("обои"))).isEmpty());

    SettingApplicabilityEntity renamed = *await(sections().getByUUID(QStringLiteral("first")));
    renamed.title = QStringLiteral("Потолки");
    // The sort goes from 0 to 5, past the other section's 1, which is why the renamed section is
    // then looked for at the end of the list.
    renamed.sort = 5;
    await(sections().updateSettingsApplicability(renamed));
    EXPECT_EQ(await(sections().getAllSettingApplicabilities()).last().title, QStringLiteral("Потолки"));
    await(sections().deleteApplicability(QStringLiteral("first")));
    EXPECT_FALSE(await(sections().getByUUID(QStringLiteral("first"))));
    EXPECT_EQ(await(sections().getAllSettingApplicabilities()).size(), 1);
}

// Adds a section U with works in two existing projects, plus works whose project or room row is
// missing. A second section V has one work, one heading and one rework link, and these must
// survive the deletion of U's data.
class SectionDeletion : public CatalogueRepositories {
protected:
    void SetUp() override
    {
        // Has to run first: it creates the provider and empties the tables filled below.
        CatalogueRepositories::SetUp();
        addSection(QStringLiteral("U"), 1);
        exec(QStringLiteral("INSERT INTO Project (id, title) VALUES (1, 'beta'), (2, 'Alpha'), (3, 'gamma')"));
        exec(QStringLiteral("INSERT INTO Room (id, project) VALUES (10, 1), (11, 1), (20, 2), (30, 3), (40, 99)"));
        addWork(10, QStringLiteral("w1"), QStringLiteral("U"));
        addWork(11, QStringLiteral("w2"), QStringLiteral("U"));
        addWork(11, QStringLiteral("w3"), QStringLiteral("U"));
        addWork(20, QStringLiteral("w4"), QStringLiteral("U"));
        addWork(30, QStringLiteral("v1"), QStringLiteral("V"));
        addWork(40, QStringLiteral("orphan-project"), QStringLiteral("U")); // its project row is gone
        addWork(555, QStringLiteral("orphan-room"), QStringLiteral("U")); // its room row is gone
        // Two links point to works of U and one to a work of V, so a deletion that cleared the
        // whole table would be noticed.
        exec(QStringLiteral(
            "INSERT INTO ReworkWork (reworkUUID, workUUID) VALUES ('r', 'w1'), ('r', 'w4'), ('r', 'v1')"));
        addHeading(10, QStringLiteral("h1"), QStringLiteral("U"));
        addHeading(30, QStringLiteral("h2"), QStringLiteral("V"));
        // A heading of U outside any room; it has to go together with the one in room 10.
        addHeading(std::nullopt, QStringLiteral("h3"), QStringLiteral("U"), 2);
    }
};

TEST_F(SectionDeletion, BlockingProjectsAndCounts)
{
    // Project 1 has three works of U in two rooms and is still listed once. The two works with a
    // missing room or project row have no project to name, so two projects are expected.
    const auto projects = await(sections().getProjectsWithWorksForApplicability(QStringLiteral("U")));
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects[0], (ApplicabilityBlockingProject {2, QStringLiteral("Alpha")}));
    EXPECT_EQ(projects[1], (ApplicabilityBlockingProject {1, QStringLiteral("beta")}));
    // Counts works, not projects: w1 to w4 plus the two orphans give 6, so this number can exceed
    // what the listed projects hold.
    EXPECT_EQ(await(sections().countProjectWorksByApplicability(QStringLiteral("U"))), 6);
    EXPECT_TRUE(await(sections().getProjectsWithWorksForApplicability(QStringLiteral("orphans"))).isEmpty());
}

TEST_F(SectionDeletion, RemovesTheSectionsProjectDataInOneGo)
{
    await(sections().deleteProjectDataForApplicabilityUuid(QStringLiteral("U")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Work WHERE applicability_uuid = 'U'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WorkApplicability WHERE applicability_uuid = 'U'")), 0);
    // A link whose work no longer exists counts as left behind. The next check makes sure that the
    // link of V's work was not removed along with them.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM ReworkWork WHERE workUUID NOT IN (SELECT uuid FROM Work)")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReworkWork WHERE workUUID = 'v1'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Work WHERE applicability_uuid = 'V'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WorkApplicability")), 1);
    // Only the project data goes; the section itself stays in the catalogue and has to be deleted
    // separately.
    EXPECT_TRUE(await(sections().getByUUID(QStringLiteral("U"))));
    // This deletion leaves no entries in Deletes.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Deletes")), 0);
}

TEST_F(SectionDeletion, AFailingStepLeavesEverything)
{
    // SQLite runs the trigger for each heading about to be deleted, and RAISE(ABORT) makes that
    // statement fail. U has two headings, so the trigger is certain to fire.
    exec(QStringLiteral("CREATE TRIGGER keep_headings BEFORE DELETE ON WorkApplicability "
                        "BEGIN SELECT RAISE(ABORT, 'headings are locked'); END"));
    EXPECT_THROW(await(sections().deleteProjectDataForApplicabilityUuid(QStringLiteral("U"))), DbError);
    // These are the full numbers from SetUp: 7 works, 3 links and 3 headings. Fewer works or links
    // would mean that earlier steps were kept after the failure.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Work")), 7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReworkWork")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WorkApplicability")), 3);
    // The connection is usable afterwards (no transaction left open).
    exec(QStringLiteral("DROP TRIGGER keep_headings"));
    // With the trigger gone the same call has to succeed. An open transaction left by the failed
    // attempt could make it fail. Of the 7 works only V's remains.
    await(sections().deleteProjectDataForApplicabilityUuid(QStringLiteral("U")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Work")), 1);
}

TEST_F(CatalogueRepositories, MaterialListsBySearchAndRubric)
{
    SettingMaterialRepository materials(*provider);
    // Stores a material and returns the id it was given. An absent rubric or title is passed on as
    // absent, which differs from rubric 0 or an empty title.
    const auto add = [&](std::optional<qint64> rubric, std::optional<QString> title) {
        return *await(materials.saveSettingMaterial(
                          SettingMaterialEntity({.rubricId = rubric, .title = title, .uuid = QString()})))
                    .id;
    };
    add(0, QStringLiteral("Краска белая"));
    add(0, QStringLiteral("ПолиМер"));
    add(7, QStringLiteral("Грунт"));
    add(std::nullopt, QStringLiteral("Клей плиточный"));
    add(0, std::nullopt);

    const auto titles = [](const QList<SettingMaterialEntity>& list) {
        QStringList out;
        for (const auto& m : list)
            out << *m.title;
        // Sorted here so that the comparisons depend on which materials are returned and not on
        // their order.
        out.sort();
        return out;
    };
    const SettingRubricEntity root {1, 0, QStringLiteral("root"), {}, {}, {}};
    const SettingRubricEntity seven {7, 1, QStringLiteral("Грунты"), {}, {}, {}};
    // Without a rubric the list holds the materials of rubric 0, including the untitled one, which
    // reads back as an empty title. The one with no rubric at all is missing from it.
    const QStringList topLevel = titles(await(materials.getAllSettingMaterials(std::nullopt)));
    EXPECT_EQ(topLevel, QStringList({"", "Краска белая", "ПолиМер"}));
    // The root rubric has id 1, but asking for it gives the materials of rubric 0, the same as
    // asking without a rubric.
    EXPECT_EQ(titles(await(materials.getAllSettingMaterials(root))), topLevel);
    EXPECT_EQ(titles(await(materials.getAllSettingMaterials(seven))), QStringList({"Грунт"}));
    // With a text the rubric is ignored; the empty text lists every titled material.
    EXPECT_EQ(titles(await(materials.getAllSettingMaterials(seven, QString()))),
        QStringList({"Грунт", "Клей плиточный", "Краска белая", "ПолиМер"}));
    // Finds the material that has no rubric, which the lists by rubric above leave out.
    EXPECT_EQ(titles(await(materials.getAllSettingMaterials(std::nullopt, QStringLiteral("клей")))),
        QStringList({"Клей плиточный"}));

    // SQLite's LIKE ignores case for ASCII letters only, so matching Cyrillic in other cases takes
    // extra work by the search. These spellings all have to reach a title with one leading
    // capital.
    for (const char* typed : {"краска", "КРАСКА", "кРАСКА", "Краска", "раск"})
        EXPECT_EQ(
            titles(await(materials.getSearchSettingMaterials(QString::fromUtf8(typed)))), QStringList({"Краска белая"}))
            << typed;
    // The limit of that matching: the title has a capital in the middle of the word, and neither
    // an all-lower, an all-upper nor a capitalised form of the typed text equals it. The next
    // check finds it with the exact letters.
    EXPECT_TRUE(await(materials.getSearchSettingMaterials(QStringLiteral("полимер"))).isEmpty());
    EXPECT_EQ(titles(await(materials.getSearchSettingMaterials(QStringLiteral("олиМ")))), QStringList({"ПолиМер"}));
}

TEST_F(CatalogueRepositories, MaterialSearchLimits)
{
    // Generates 120 titled rows in one statement, more than either search limit, so that both
    // limits can be seen.
    exec(QStringLiteral("WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < 120) "
                        "INSERT INTO SettingMaterial (title, rubricId) SELECT 'Профиль ' || i, 0 FROM seq"));
    SettingMaterialRepository materials(*provider);
    // An absent and an empty text both give a short list of 10. With a text the limit is 100 of
    // the 120 matches, and getAll has none.
    EXPECT_EQ(await(materials.getSearchSettingMaterials(std::nullopt)).size(), 10);
    EXPECT_EQ(await(materials.getSearchSettingMaterials(QString())).size(), 10);
    EXPECT_EQ(await(materials.getSearchSettingMaterials(QStringLiteral("профиль"))).size(), 100);
    EXPECT_EQ(await(materials.getAll()).size(), 120);
}

TEST_F(CatalogueRepositories, MaterialWritesAndCleanup)
{
    SettingMaterialRepository materials(*provider);
    // Every material written is identified and goes up with the next sync.
    SettingMaterialEntity material({.title = "Гипс", .uuid = QString()});
    // The returned entity carries the new id and uuid and is marked new. That mark is not stored:
    // the same material read back below is not new, but is marked as edited and has version 1.
    const SettingMaterialEntity saved = await(materials.saveSettingMaterial(material));
    ASSERT_TRUE(saved.id);
    const qint64 used = *saved.id;
    EXPECT_TRUE(saved.isNew);
    const auto stored = await(materials.getById(used));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(isUuidV4(stored->uuid));
    EXPECT_EQ(stored->uuid, saved.uuid);
    EXPECT_FALSE(stored->isNew);
    EXPECT_EQ(stored->isEdited, 1);
    EXPECT_EQ(stored->version, 1);

    // A material that arrives with a uuid is stored and given an id as well, but is not reported
    // as new. The "%" and "_" in the uuid are there for the literal search below.
    SettingMaterialEntity withUuid({.title = "Цемент", .uuid = "a%b_c"});
    const SettingMaterialEntity linked = await(materials.saveSettingMaterial(withUuid));
    EXPECT_FALSE(linked.isNew);
    const qint64 orphanLinked = *linked.id;
    const qint64 unused = *await(materials.saveSettingMaterial(SettingMaterialEntity({.title = "Лишний"}))).id;
    EXPECT_EQ(await(materials.getByUUID(QStringLiteral("A%B_C")))->id, orphanLinked);
    EXPECT_FALSE(await(materials.getByUUID(QStringLiteral("a%"))));

    // The copy carries the id of the stored row, so saving updates that row instead of adding one.
    // The version goes from 1 to 2.
    SettingMaterialEntity changed = *stored;
    changed.price = 120.5;
    EXPECT_EQ(await(materials.saveSettingMaterial(changed)).id, used);
    EXPECT_EQ(await(materials.getById(used))->price, 120.5);
    EXPECT_EQ(await(materials.getById(used))->version, 2);

    exec(QStringLiteral("INSERT INTO SettingWork (id, title) VALUES (1, 'w')"));
    // The link with a NULL material matters: in SQL, NOT IN over a list that contains NULL is
    // never true, so a cleanup written that way would delete nothing. The unused material still
    // has to go.
    exec(QStringLiteral(
             "INSERT INTO SettingWorkMaterial (settingWork, settingMaterial) VALUES (1, ?), (999, ?), (1, NULL)"),
        {n(used), n(orphanLinked)});
    await(materials.deleteAllUnusedSettingMaterials());
    EXPECT_TRUE(await(materials.getById(used)));
    EXPECT_TRUE(await(materials.getById(orphanLinked))); // its work is gone, the link names it
    EXPECT_FALSE(await(materials.getById(unused)));

    EXPECT_EQ(await(materials.deleteSettingMaterialById(used)), 1);
    EXPECT_EQ(await(materials.deleteSettingMaterialById(used)), 0);
}

TEST_F(CatalogueRepositories, StageMovesAndLookups)
{
    SettingStepRepository steps(*provider);
    // Stage number, title and uuid agree at the start, so a later order can be read straight from
    // the titles.
    for (int i = 0; i < 5; ++i)
        await(steps.insertSettingStep(SettingStepEntity(
            {.sort = i, .title = QStringLiteral("s%1").arg(i), .uuid = QStringLiteral("u%1").arg(i)})));
    const auto titles = [](const QList<SettingStepEntity>& list) {
        QStringList out;
        for (const auto& s : list)
            out << *s.title;
        return out;
    };
    // The target is the index after the stage has been taken out. Without s1 the list is s0, s2,
    // s3, s4, and inserting at 3 puts it between s3 and s4.
    QList<SettingStepEntity> list = await(steps.moveSettingStep(await(steps.getAllSettingSteps()), 1, 3));
    EXPECT_EQ(titles(list), QStringList({"s0", "s2", "s3", "s1", "s4"}));
    // After a move each stage's sort equals its position, so the numbers have no gaps or repeats.
    for (int i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].sort, i);

    // The list is read from the database again, so this also shows that the first move was stored
    // and not just returned.
    list = await(steps.moveSettingStep(await(steps.getAllSettingSteps()), 3, 1));
    EXPECT_EQ(titles(list), QStringList({"s0", "s1", "s2", "s3", "s4"}));
    list = await(steps.moveSettingStep(list, 4, 0));
    EXPECT_EQ(titles(list), QStringList({"s4", "s0", "s1", "s2", "s3"}));
    EXPECT_EQ(titles(await(steps.moveSettingStep(list, 0, 9))), titles(list)); // outside the list: unchanged

    // A move that fails part-way leaves every stage where it was.
    const auto sorts = [&] {
        // Reads the stored order afresh and pairs each title with its sort, so a half-written
        // renumbering would show.
        QStringList out;
        for (const auto& s : await(steps.getAllSettingSteps()))
            out << QStringLiteral("%1=%2").arg(*s.title).arg(*s.sort);
        return out;
    };
    const QStringList before = sorts();
    // Moving the first stage, u4, to index 2 makes the order s0, s1, s4, s2, s3, so u4 is given
    // sort 2 and the trigger refuses it. Other stages get new numbers in the same move and have to
    // return to their old ones.
    exec(QStringLiteral("CREATE TRIGGER refuse_place BEFORE UPDATE ON Steps WHEN NEW.uuid = 'u4' AND NEW.sort = 2 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_ANY_THROW(await(steps.moveSettingStep(list, 0, 2)));
    exec(QStringLiteral("DROP TRIGGER refuse_place"));
    EXPECT_EQ(sorts(), before);

    EXPECT_EQ(await(steps.getByUUID(QStringLiteral("u2")))->title, QStringLiteral("s2"));
    EXPECT_FALSE(await(steps.getByUUID(QStringLiteral("U2")))); // compared with "="
    // Set with plain SQL, since the entity does not carry this column. An update that rewrote the
    // whole row would lose the 7.
    exec(QStringLiteral("UPDATE Steps SET workCount = 7"));
    SettingStepEntity s2 = *await(steps.getByUUID(QStringLiteral("u2")));
    s2.title = QStringLiteral("Чистовые");
    EXPECT_EQ(await(steps.updateSettingStep(s2)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT workCount FROM Steps WHERE uuid = 'u2'")), 7); // not carried, kept
    EXPECT_EQ(await(steps.deleteSettingStepByUUID(QStringLiteral("u2"))), 1);
    // The entity still holds the id of the row just deleted by uuid, so deleting by id finds
    // nothing and returns 0.
    EXPECT_EQ(await(steps.deleteSettingStepById(*s2.id)), 0);
    EXPECT_EQ(await(steps.getAllSettingSteps()).size(), 4);
}

TEST_F(CatalogueRepositories, RoomPresetsByPrefix)
{
    SettingRoomRepository presets(*provider);
    for (const char* title : {"Кухня", "Кухня-гостиная", "Спальня", "Ванная"})
        await(presets.insertSettingRoom(SettingRoomEntity({.title = QString::fromUtf8(title)})));
    const auto titles = [](const QList<SettingRoomEntity>& list) {
        QStringList out;
        for (const auto& p : list)
            out << *p.title;
        out.sort();
        return out;
    };
    EXPECT_EQ(
        titles(await(presets.getAllSettingRooms(QStringLiteral("Кух")))), QStringList({"Кухня", "Кухня-гостиная"}));
    // An empty prefix gives an empty list, while leaving the argument out gives all presets.
    // Callers have to keep the two apart; in the material list an empty text lists the titled
    // materials instead.
    EXPECT_TRUE(await(presets.getAllSettingRooms(QString())).isEmpty());
    EXPECT_EQ(await(presets.getAllSettingRooms()).size(), 4);

    SettingRoomEntity first = await(presets.getAllSettingRooms(QStringLiteral("Спа"))).front();
    // The old title no longer starts with the new prefix, so the search after the update finds the
    // preset only if the rename was stored.
    first.title = QStringLiteral("Детская");
    EXPECT_EQ(await(presets.updateSettingRoom(first)), 1);
    EXPECT_EQ(await(presets.getAllSettingRooms(QStringLiteral("Дет"))).size(), 1);
    EXPECT_EQ(await(presets.deleteSettingRoomById(*first.id)), 1);
}

TEST_F(CatalogueRepositories, RubricTree)
{
    // Rubric 1 is the root with parent 0; 2 and 3 are its children and 4 is a child of 2. Rubrics
    // 3 and 4 have no date, which the comparison at the end needs.
    exec(QStringLiteral("INSERT INTO SettingRubric (id, parentId, title, uri, dateUpdate) VALUES "
                        "(1, 0, 'root', '', NULL), (2, 1, 'Краски', 'paints', '2024-01-01T00:00:00.000'), "
                        "(3, 1, 'Грунты', 'primers', NULL), (4, 2, 'Эмали', 'enamels', NULL)"));
    SettingRubricRepository rubrics(*provider);
    // Without an argument the children of the root are listed, not the root itself. They come by
    // title, which here reverses the order of their ids.
    const auto top = await(rubrics.getAllSettingRubrics());
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].title, QStringLiteral("Грунты"));
    EXPECT_EQ(top[1].title, QStringLiteral("Краски"));
    const auto children = await(rubrics.getAllSettingRubrics(top[1]));
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0].uri, QStringLiteral("enamels"));
    EXPECT_EQ(await(rubrics.getRubricByUri(QStringLiteral("paints")))->id, 2);
    EXPECT_FALSE(await(rubrics.getRubricByUri(QStringLiteral("nails"))));
    EXPECT_EQ(await(rubrics.getRubricById(4))->parentId, 2);

    // Read twice: equal with a stored date, not equal when each reading takes its own time.
    EXPECT_EQ(*await(rubrics.getRubricById(2)), *await(rubrics.getRubricById(2)));
    {
        // Rubric 3 has no stored date, so each reading takes the time of the clock. The first read
        // has finished before the second pin replaces 1000 with 2000, and the two entities
        // therefore differ in their date. The pins are destroyed in reverse order, the later one
        // first.
        CatalogueChecks::PinnedClock first(1000);
        const auto a = await(rubrics.getRubricById(3));
        CatalogueChecks::PinnedClock second(2000);
        EXPECT_NE(*a, *await(rubrics.getRubricById(3)));
    }
}

TEST_F(CatalogueRepositories, AValueOfTheWrongKindFailsTheRead)
{
    // SQLite accepts text in a number column when it cannot be converted, so such a row can exist.
    // Reading it has to throw, and one bad row fails the whole list.
    exec(QStringLiteral("INSERT INTO Steps (title, sort) VALUES ('s', 'first')"));
    EXPECT_THROW(await(SettingStepRepository(*provider).getAllSettingSteps()), RecordReadError);
    // A sort of 1.5 is stored as a real. It has to fail the read and must not be cut to 1.
    exec(QStringLiteral("INSERT INTO SettingApplicability (uuid, sort) VALUES ('x', 1.5)"));
    EXPECT_THROW(await(sections().getAllSettingApplicabilities()), RecordReadError);
}

} // namespace
