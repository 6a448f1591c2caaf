// Work, material, opening and outline repositories over a real database.

// Entities are built with designated initialisers naming only the fields a test
// cares about; the others stay absent.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "await_task.h"
#include "data/repository/complex_repository.h"
#include "data/repository/hole_repository.h"
#include "data/repository/material_repository.h"
#include "data/repository/work_repository.h"
#include "storage_fixtures.h"
#include "test_environment.h"

#include <gtest/gtest.h>

namespace {

using TestAwait::await;

// Runs the work, material, opening and outline repositories against a fresh database for each
// test. All four share one provider, so rows written by raw SQL are visible to each of them. Raw
// SQL is used where a test needs a state such as a NULL, a value of the wrong kind or a uuid link
// that the entity does not write. Each call is awaited before the next one, so statements take
// effect in the order they are written.
class RoomLinesRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first, since each repository below is built on a reference to this provider.
        provider = TestDatabase::freshProvider();
        works = std::make_unique<WorkRepository>(*provider);
        materials = std::make_unique<MaterialRepository>(*provider);
        holes = std::make_unique<HoleRepository>(*provider);
        complexes = std::make_unique<ComplexRepository>(*provider);
    }

    void sql(const QString& statement, const QVariantList& args = {})
    {
        TestDatabase::exec(*provider, statement, args);
    }
    // Gives the first column of the first row. No row gives an invalid QVariant, and a stored NULL
    // is expected to do so too, so a test for NULL must know that its row exists.
    QVariant value(const QString& statement, const QVariantList& args = {})
    {
        const SqlRows rows = TestDatabase::query(*provider, statement, args);
        return rows.empty() ? QVariant() : rows.front().values().front().second;
    }
    void room(qint64 id, qint64 project)
    {
        sql(QStringLiteral("INSERT INTO Room (id, project) VALUES (?, ?)"), {id, project});
    }
    // The entity needs a name because insertWork writes a missing uuid back into the object it is
    // given.
    qint64 addWork(WorkFields fields)
    {
        WorkEntity work(std::move(fields));
        return await(works->insertWork(work));
    }

    // Declared ahead of the repositories: members are destroyed in reverse order, so the provider
    // outlives the objects built on it.
    std::unique_ptr<DatabaseProvider> provider;
    std::unique_ptr<WorkRepository> works;
    std::unique_ptr<MaterialRepository> materials;
    std::unique_ptr<HoleRepository> holes;
    std::unique_ptr<ComplexRepository> complexes;
};

// An entity without an id shows up as -1, so the comparison fails with a readable list instead of
// an exception.
QList<qint64> ids(const auto& entities)
{
    QList<qint64> result;
    for (const auto& e : entities)
        result << e.id.value_or(-1);
    return result;
}

TEST_F(RoomLinesRepositoryTest, RoomWorksComeByRowIdAndProjectWorksBySection)
{
    EXPECT_TRUE(await(works->getListByRoomId(1001)).isEmpty());
    room(1001, 50);
    room(1002, 50);
    room(1003, 51);
    // Row 7 goes in before row 3, so a result in insertion order would be noticed.
    addWork({.id = 7, .room = 1001, .applicability = 2});
    addWork({.id = 3, .room = 1001, .applicability = 1});
    addWork({.id = 5, .room = 1002, .applicability = 1});
    addWork({.id = 4, .room = 1003, .applicability = 0}); // another project
    addWork({.id = 6, .room = 1009, .applicability = 0}); // its room row is gone
    EXPECT_EQ(ids(await(works->getListByRoomId(1001))), (QList<qint64> {3, 7}));
    // Rooms 1001 and 1002 belong to project 50, and their works have sections 1, 1 and 2, hence 3,
    // 5, 7. Works 4 and 6 have section 0 and would lead the list if either were let in.
    EXPECT_EQ(ids(await(works->getListByProjectId(50))), (QList<qint64> {3, 5, 7}));
    EXPECT_TRUE(await(works->getListByProjectId(99)).isEmpty());
}

TEST_F(RoomLinesRepositoryTest, InsertFillsOnlyAMissingUuidAndWritesTheLineAsItIs)
{
    // An empty uuid counts as missing, just like the absent ones further down. The generated text
    // has 36 characters: 32 hex digits and 4 hyphens.
    WorkEntity fresh({.room = 1, .title = QStringLiteral("Штукатурка"), .uuid = QString()});
    const qint64 id = await(works->insertWork(fresh));
    ASSERT_TRUE(fresh.uuid);
    EXPECT_EQ(fresh.uuid->size(), 36);
    EXPECT_EQ(fresh.dateUpdate, std::nullopt); // no save
    const auto stored = await(works->getById(id));
    ASSERT_TRUE(stored);
    // The uuid in the caller's object and the one in the row must agree, or later lookups by the
    // caller's copy would miss the row.
    EXPECT_EQ(stored->uuid, fresh.uuid);
    EXPECT_EQ(stored->title, QStringLiteral("Штукатурка"));

    HoleEntity hole({.room = 1, .uuid = QStringLiteral("given")});
    await(holes->insertHole(hole));
    EXPECT_EQ(hole.uuid, QStringLiteral("given"));
    ComplexEntity outline({.room = 1});
    await(complexes->insertComplex(outline));
    EXPECT_EQ(outline.uuid->size(), 36);
    MaterialEntity material({.room = 1});
    await(materials->insertMaterial(material));
    EXPECT_EQ(material.uuid->size(), 36);
}

TEST_F(RoomLinesRepositoryTest, UuidLookupIgnoresCaseButNotWildcards)
{
    // Read as a LIKE pattern, the first uuid also fits the second: "_" would match "x" and "%"
    // would match "y". Only a lookup that takes both signs literally can tell the rows apart.
    addWork({.id = 1, .uuid = QStringLiteral("ab_c%d-0001")});
    addWork({.id = 2, .uuid = QStringLiteral("abxcyd-0001")});
    const auto upper = await(works->getByUUID(QStringLiteral("AB_C%D-0001")));
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->id, 1);
    const auto exact = await(works->getByUUID(QStringLiteral("abxcyd-0001")));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->id, 2);
    EXPECT_FALSE(await(works->getByUUID(QStringLiteral("ab%"))));
    // Six underscores stand for the six characters before the hyphen, so as a pattern this would
    // match both rows.
    EXPECT_FALSE(await(works->getByUUID(QStringLiteral("______-0001"))));

    // The same rule for the other three repositories. The backslash is included because it is a
    // common escape character for such patterns and must itself be matched literally.
    for (const QString& uuid : {QStringLiteral("m%"), QStringLiteral("h_"), QStringLiteral("c\\")}) {
        MaterialEntity m({.uuid = uuid + QStringLiteral("x")});
        await(materials->insertMaterial(m));
        HoleEntity h({.uuid = uuid + QStringLiteral("x")});
        await(holes->insertHole(h));
        ComplexEntity c({.uuid = uuid + QStringLiteral("x")});
        await(complexes->insertComplex(c));
    }
    EXPECT_TRUE(await(materials->getByUUID(QStringLiteral("M%X"))));
    EXPECT_FALSE(await(materials->getByUUID(QStringLiteral("m%"))));
    EXPECT_FALSE(await(holes->getByUUID(QStringLiteral("h_"))));
    EXPECT_TRUE(await(holes->getByUUID(QStringLiteral("h_x"))));
    EXPECT_TRUE(await(complexes->getByUUID(QStringLiteral("c\\x"))));
    EXPECT_FALSE(await(complexes->getByUUID(QStringLiteral("c\\"))));
}

TEST_F(RoomLinesRepositoryTest, NullColumnsReadAsTheDefaults)
{
    sql(QStringLiteral("INSERT INTO Work (id, room, applicability) VALUES (1, 5, NULL)"));
    sql(QStringLiteral("INSERT INTO Hole (id, room) VALUES (1, 5)"));
    sql(QStringLiteral("INSERT INTO Complex (id, room) VALUES (1, 5)"));
    // Missing dates are filled in while reading, not by the inserts above, so the clock has to be
    // pinned before the first getById.
    PinnedClock clock(123456);
    const auto work = await(works->getById(1));
    ASSERT_TRUE(work);
    // An absent optional never equals a plain value, so these lines also prove that the defaults
    // are really set.
    EXPECT_EQ(work->count, 0.0);
    EXPECT_EQ(work->price, 0.0);
    EXPECT_EQ(work->priceExec, 0.0);
    EXPECT_EQ(work->title, QString());
    EXPECT_EQ(work->applicability, 0);
    EXPECT_EQ(work->applicability_uuid, WorkEntity::builtInSectionUuids().front());
    EXPECT_EQ(work->dateUpdate, (DateTimeValue {123456, false}));
    const auto hole = await(holes->getById(1));
    ASSERT_TRUE(hole);
    EXPECT_EQ(hole->sill, 0);
    EXPECT_EQ(hole->dateUpdate, (DateTimeValue {123456, false}));
    const auto outlines = await(complexes->getListByRoomId(5));
    ASSERT_EQ(outlines.size(), 1);
    EXPECT_EQ(outlines[0].data, QString());
    EXPECT_EQ(outlines[0].rotation, 0.0);
    EXPECT_EQ(outlines[0].perimeterCeiling, 0.0);
}

TEST_F(RoomLinesRepositoryTest, AWrongKindInARowFailsTheRead)
{
    // The insert succeeds, because SQLite keeps text it cannot convert to the column's type. The
    // error appears only on reading, and one such row fails the whole list.
    sql(QStringLiteral("INSERT INTO Work (id, room, count) VALUES (1, 5, 'many')"));
    EXPECT_THROW(await(works->getListByRoomId(5)), RecordReadError);
    sql(QStringLiteral("INSERT INTO Hole (id, room, dateUpdate) VALUES (1, 5, 2.5)"));
    EXPECT_THROW(await(holes->getListByRoomId(5)), RecordReadError);
    sql(QStringLiteral("INSERT INTO Material (id, room, dateUpdate) VALUES (1, 5, 'not a date')"));
    EXPECT_THROW(await(materials->getListByRoomId(5)), RecordReadError);
}

TEST_F(RoomLinesRepositoryTest, UpdatesWriteEveryColumnButLeaveTheUuidLinksOfTheRoom)
{
    // The link columns are filled by SQL because the material record does not list projectUUID or
    // roomUUID. An update by named columns leaves them alone, whereas replacing the whole row
    // would lose them.
    sql(QStringLiteral("INSERT INTO Material (id, room, projectUUID, roomUUID, title) VALUES (1, 5, 'P', 'R', 'old')"));
    sql(QStringLiteral("INSERT INTO Hole (id, room, roomUUID) VALUES (1, 5, 'R')"));
    sql(QStringLiteral("INSERT INTO Complex (id, room, roomUUID) VALUES (1, 5, 'R')"));
    auto material = await(materials->getListByRoomId(5)).front();
    material.title = QStringLiteral("new");
    material.dateUpdate.reset();
    EXPECT_EQ(await(materials->updateMaterial(material)), 1);
    // In SQL, joining with NULL gives NULL, so losing either link would spoil the whole string;
    // one comparison covers both links and the new title.
    EXPECT_EQ(value(QStringLiteral("SELECT projectUUID || roomUUID || title FROM Material WHERE id = 1")).toString(),
        QStringLiteral("PRnew"));
    EXPECT_FALSE(value(QStringLiteral("SELECT dateUpdate FROM Material WHERE id = 1")).isValid()); // absent -> NULL

    auto hole = *await(holes->getById(1));
    hole.width = 0.8;
    EXPECT_EQ(await(holes->updateHole(hole)), 1);
    auto outline = await(complexes->getListByRoomId(5)).front();
    outline.rotation = 45.5;
    EXPECT_EQ(await(complexes->updateComplex(outline)), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT roomUUID FROM Hole WHERE id = 1")).toString(), QStringLiteral("R"));
    EXPECT_EQ(value(QStringLiteral("SELECT roomUUID FROM Complex WHERE id = 1")).toString(), QStringLiteral("R"));
    EXPECT_EQ(await(complexes->getListByRoomId(5)).front().rotation, 45.5); // a fraction survives the INTEGER column

    // Without an id no row can match, so the count is 0 and the update does not turn into an
    // insert.
    WorkEntity noId({.title = QStringLiteral("x")});
    EXPECT_EQ(await(works->updateWork(noId)), 0);
    EXPECT_EQ(await(works->deleteWorkById(404)), 0);
    EXPECT_EQ(await(holes->deleteHoleById(1)), 1);
    EXPECT_FALSE(await(holes->getById(1)));
    EXPECT_EQ(await(complexes->deleteComplexById(1)), 1);
    EXPECT_EQ(await(materials->deleteMaterialById(1)), 1);
}

TEST_F(RoomLinesRepositoryTest, DocumentLookupsFollowTheUuidLinks)
{
    // Work 2 is inserted before work 1 and carries both links, so it must appear in both lists,
    // and the expected {1, 2} shows ordering by id.
    addWork({.id = 2,
        .reportUUID = QStringLiteral("act"),
        .reportUUIDExec = QStringLiteral("exec"),
        .uuid = QStringLiteral("w2")});
    addWork({.id = 1, .reportUUID = QStringLiteral("act"), .uuid = QStringLiteral("w1")});
    addWork({.id = 3, .reportUUIDExec = QStringLiteral("exec"), .uuid = QStringLiteral("w3")});
    EXPECT_EQ(ids(await(works->getListByReportUUID(QStringLiteral("act")))), (QList<qint64> {1, 2}));
    EXPECT_EQ(ids(await(works->getListByReportUUIDExec(QStringLiteral("exec")))), (QList<qint64> {2, 3}));
    EXPECT_TRUE(await(works->getListByReportUUID(QStringLiteral("ac%"))).isEmpty());

    // The link rows name w3 before w1, yet the works come back by id. The link to 'gone' has no
    // work and is skipped, and w2 belongs to another rework.
    sql(QStringLiteral("INSERT INTO ReworkWork (reworkUUID, workUUID) VALUES ('rw', 'w3'), ('rw', 'w1'), ('rw', "
                       "'gone'), ('other', 'w2')"));
    EXPECT_EQ(ids(await(works->getListByReworkUUID(QStringLiteral("rw")))), (QList<qint64> {1, 3}));
    EXPECT_TRUE(await(works->getListByReworkUUID(QStringLiteral("none"))).isEmpty());

    MaterialEntity a({.accountUUID = QStringLiteral("inv")});
    MaterialEntity b({.accountUUID = QStringLiteral("other")});
    await(materials->insertMaterial(a));
    await(materials->insertMaterial(b));
    EXPECT_EQ(await(materials->getListByAccountUUID(QStringLiteral("inv"))).size(), 1);
}

TEST_F(RoomLinesRepositoryTest, ProjectMaterialsComeThroughTheirRooms)
{
    room(1001, 50);
    room(1002, 51);
    // Of the four lines, two are in room 1001 of project 50, one is in project 51, and one names
    // room 1009, which has no Room row. That last line is missing from project lists but is still
    // found by its room.
    for (qint64 r : {1001, 1002, 1001, 1009}) {
        MaterialEntity m({.room = r});
        await(materials->insertMaterial(m));
    }
    EXPECT_EQ(await(materials->getListByProjectId(50)).size(), 2);
    EXPECT_EQ(await(materials->getListByRoomId(1009)).size(), 1);
}

} // namespace
