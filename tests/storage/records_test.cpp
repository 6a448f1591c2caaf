/*
 * Checks how records travel between typed models, database rows and entities, mostly with a small
 * sample record made for the purpose. A definition ties each column to a model field and drives
 * both directions: writing a row, and reading one by name or through a reader that reuses column
 * places. A mapper then turns models into entities, and stamping prepares an entity's uuid and
 * time for saving. The delete queue tests run against a new database per test, and cover removal
 * by uuid, clashing ids and unreadable rows.
 */
#include "await_task.h"
#include "data/dao/record_statements.h"
#include "data/mappers/mapper.h"
#include "data/repository/delete_repository.h"
#include "data/sqlite/database_provider.h"
#include "domain/entities/record_definition.h"
#include "domain/entities/stored_entity.h"
#include "storage_fixtures.h"
#include "test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The optional fields can be absent and are then written as NULL. version is a plain number, so it
// can never be absent and follows rules of its own.
struct SampleModel {
    std::optional<QString> uuid;
    std::optional<qint64> count;
    std::optional<double> price;
    std::optional<QString> title;
    std::optional<DateTimeValue> dateUpdate;
    qint64 version = 0;
};

// Built once, on the first call, and shared by reference afterwards. A column lists its name, SQL
// type, model field and the value used when absent. title has no such value and so stays absent;
// dateUpdate takes the current time instead. "unread" has no field, so it is neither read nor
// written.
const RecordDefinition<SampleModel>& sampleDefinition()
{
    using F = SampleModel;
    static const RecordDefinition<F> definition(QStringLiteral("Sample"),
        {
            {QStringLiteral("uuid"), QStringLiteral("TEXT"), &F::uuid, QString()},
            {QStringLiteral("count"), QStringLiteral("INTEGER"), &F::count, 0},
            {QStringLiteral("price"), QStringLiteral("REAL"), &F::price, 0.0},
            {QStringLiteral("title"), QStringLiteral("TEXT"), &F::title},
            {QStringLiteral("unread"), QStringLiteral("TEXT")},
            {QStringLiteral("dateUpdate"), QStringLiteral("DATE"), &F::dateUpdate, {}, kAbsentIsNow},
            {QStringLiteral("version"), QStringLiteral("INTEGER DEFAULT 1"), &F::version, 1},
        });
    return definition;
}

SqlRow toRow(const SampleModel& m)
{
    return RecordStatements::toRow(sampleDefinition(), m);
}

TEST(RecordDefinition, WritesEveryColumnAndReadsBack)
{
    SampleModel m;
    // The optional is set but holds an empty string, which must come back as set, not as absent.
    m.uuid = QString();
    m.count = 3;
    m.title = QStringLiteral("Шпаклёвка \"Б\"");
    // Microseconds: the final 456 would be lost if the time passed through milliseconds.
    m.dateUpdate = DateTimeValue {1700000000123456, false};
    const SqlRow row = toRow(m);
    // Seven columns are defined and "unread" is left out. price still counts, because an absent
    // value keeps its column.
    EXPECT_EQ(row.size(), 6); // a column no record reads is not written
    EXPECT_FALSE(row.value(QStringLiteral("price")).isValid()); // absent written as NULL
    EXPECT_EQ(row.value(QStringLiteral("uuid")).toString(), QString()); // "" stays "", never made up
    const SampleModel back = sampleDefinition().fromRow(row);
    EXPECT_EQ(back.uuid, QString());
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(back.price, std::nullopt);
    EXPECT_EQ(back.title, m.title);
    EXPECT_EQ(back.dateUpdate, m.dateUpdate);
}

TEST(RecordDefinition, ReadingFollowsColumnKinds)
{
    // The real 2.9 goes to an integer field and the integer 4 to a real one. A date of 0 is a
    // valid moment, the epoch itself, and must not be taken for absent.
    SqlRow row {{QStringLiteral("count"), 2.9}, {QStringLiteral("price"), QVariant::fromValue<qint64>(4)},
        {QStringLiteral("dateUpdate"), QVariant::fromValue<qint64>(0)}};
    const SampleModel m = sampleDefinition().fromRow(row);
    EXPECT_EQ(m.count, 2); // a number read into an integer truncates
    EXPECT_EQ(m.price, 4.0);
    EXPECT_EQ(m.dateUpdate->microsSinceEpoch, 0);

    // A plain int (the defaults are written so) reads into either kind of number; a
    // typed variant made without a value is absent, as NULL is.
    const SampleModel ints
        = sampleDefinition().fromRow(SqlRow {{QStringLiteral("count"), 5}, {QStringLiteral("price"), 6}});
    EXPECT_EQ(ints.count, 5);
    EXPECT_EQ(ints.price, 6.0);
    // Qt reports such a variant as valid but null, so testing isValid alone would read it as 0 or
    // an empty string.
    const SampleModel typedNulls
        = sampleDefinition().fromRow(SqlRow {{QStringLiteral("count"), QVariant(QMetaType::fromType<qint64>())},
            {QStringLiteral("price"), QVariant(QMetaType::fromType<double>())},
            {QStringLiteral("title"), QVariant(QMetaType::fromType<QString>())}});
    EXPECT_EQ(typedNulls.count, std::nullopt);
    EXPECT_EQ(typedNulls.price, std::nullopt);
    EXPECT_EQ(typedNulls.title, std::nullopt);

    // Text is not parsed into numbers, a number is not turned into a title, and a date does not
    // take a real. 9223372036854775808.0 is 2^63, one past the largest qint64. That maximum itself
    // rounds up to 2^63 as a double, so a check for "not greater than the maximum" would let it
    // through.
    for (const auto& [column, value] : std::vector<std::pair<QString, QVariant>> {
             {QStringLiteral("count"), QStringLiteral("3")}, {QStringLiteral("price"), QStringLiteral("x")},
             {QStringLiteral("title"), 5}, {QStringLiteral("dateUpdate"), 1.5},
             // Past the 64-bit range: refused, never converted (undefined behaviour).
             {QStringLiteral("count"), 1e22}, {QStringLiteral("count"), -1e22},
             {QStringLiteral("count"), 9223372036854775808.0},
             {QStringLiteral("count"), QVariant::fromValue<qulonglong>(9223372036854775808ULL)}}) {
        SqlRow bad {{column, value}};
        try {
            sampleDefinition().fromRow(bad);
            // Records the failure without leaving the test, so the remaining values are still
            // tried.
            ADD_FAILURE() << "accepted " << column.toStdString();
        } catch (const RecordReadError& e) {
            // The error has to name the table and the column, for example "Sample.count".
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Sample.") + column)) << e.what();
        }
    }
}

// A list read finds the columns once and reads every row by those places: rows of a
// query in another column order, with a column lacking and one no record reads,
// come out as reading each row by name gives.
TEST(RecordDefinition, RowReaderReadsEveryRowAsByName)
{
    // The first two rows share their four columns and order, so the second can use the places
    // found for the first. The third has two columns, where those places would point at the wrong
    // values or past the end.
    const std::vector<SqlRow> rows = {
        {{QStringLiteral("title"), QStringLiteral("a")}, {QStringLiteral("extra"), 1},
            {QStringLiteral("count"), QVariant::fromValue<qint64>(7)}, {QStringLiteral("uuid"), QStringLiteral("u1")}},
        {{QStringLiteral("title"), QVariant()}, {QStringLiteral("extra"), 2}, {QStringLiteral("count"), 2.5},
            {QStringLiteral("uuid"), QStringLiteral("u2")}},
        // A row of another width is looked up afresh.
        {{QStringLiteral("version"), QVariant::fromValue<qint64>(4)}, {QStringLiteral("price"), 1.5}},
    };
    // One reader serves all rows, because the places it remembers between reads are what is being
    // tested.
    auto reader = sampleDefinition().rowReader();
    for (const SqlRow& row : rows) {
        const SampleModel byName = sampleDefinition().fromRow(row);
        const SampleModel read = reader.read(row);
        EXPECT_EQ(read.uuid, byName.uuid);
        EXPECT_EQ(read.count, byName.count);
        EXPECT_EQ(read.price, byName.price);
        EXPECT_EQ(read.title, byName.title);
        EXPECT_EQ(read.version, byName.version);
    }
    // The reader last saw the two-column row, so this also checks the way back to four columns.
    // 2.5 truncates to 2 here as well.
    EXPECT_EQ(reader.read(rows[1]).count, 2);
    // Reading by place must refuse a wrong kind just as reading by name does.
    EXPECT_THROW(reader.read(SqlRow {{QStringLiteral("title"), QStringLiteral("x")}, {QStringLiteral("extra"), 1},
                     {QStringLiteral("count"), QStringLiteral("bad")}, {QStringLiteral("uuid"), QString()}}),
        RecordReadError);
}

TEST(RecordDefinition, DefaultsFillOnlyAbsentValues)
{
    // Must come before withDefaults, which takes the time for the absent dateUpdate from the
    // clock: 42.
    PinnedClock clock(42);
    SampleModel m;
    m.count = 7;
    const SampleModel filled = sampleDefinition().withDefaults(m);
    // count keeps its 7 although its column's absent value is 0.
    EXPECT_EQ(filled.count, 7);
    EXPECT_EQ(filled.price, 0.0);
    EXPECT_EQ(filled.uuid, QString());
    EXPECT_EQ(filled.title, std::nullopt);
    EXPECT_EQ(filled.dateUpdate, (DateTimeValue {42, false}));

    // A plain field always holds a value: NULL reads as its column's absent value.
    EXPECT_EQ(sampleDefinition().blank().version, 1);
    EXPECT_EQ(sampleDefinition().fromRow(SqlRow {{QStringLiteral("version"), QVariant()}}).version, 1);
    // Writing does not apply the column's absent value: the model's own 0 is stored, not 1.
    EXPECT_EQ(toRow(SampleModel {}).value(QStringLiteral("version")), QVariant::fromValue<qint64>(0));
}

struct SampleEntity {
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;
    int count = 0;
};

class SampleMapper : public Mapper<SampleModel, SampleEntity> {
public:
    std::optional<SampleEntity> map(const std::optional<SampleModel>& m) const override
    {
        // A count of -1 marks a record that maps to nothing, which gives mapList something to
        // drop. An absent count does not match it and becomes 0 below.
        if (!m || m->count == -1)
            return std::nullopt;
        return SampleEntity {m->uuid, m->dateUpdate, static_cast<int>(m->count.value_or(0))};
    }
};

TEST(Mapper, MapListKeepsOrderAndDropsAbsent)
{
    SampleMapper mapper;
    // An absent list and an empty one both give an empty list.
    EXPECT_TRUE(mapper.mapList(std::nullopt).isEmpty());
    EXPECT_TRUE(mapper.mapList(QList<SampleModel> {}).isEmpty());
    QList<SampleModel> records(4);
    records[0].count = 1;
    records[1].count = 2;
    records[2].count = -1;
    records[3].count = 3;
    const auto entities = mapper.mapList(records);
    ASSERT_EQ(entities.size(), 3);
    EXPECT_EQ(entities[0].count, 1);
    // The third record is dropped without leaving a gap, so the fourth moves up to index 2.
    EXPECT_EQ(entities[2].count, 3);
}

TEST(StoredEntity, SaveFillsUuidOnceAndStampsTheTime)
{
    SampleEntity e;
    // An empty uuid counts as missing and is filled in, just as stamping must not touch one that
    // is already there.
    e.uuid = QString();
    StoredEntity::stampSave(e.uuid, e.dateUpdate);
    ASSERT_TRUE(e.uuid);
    EXPECT_TRUE(isUuidV4(e.uuid)) << e.uuid->toStdString();
    const QString first = *e.uuid;
    // Pinned only after the first stamp, so the 99 below can come only from the second: the time
    // is replaced on every save, the uuid is not.
    PinnedClock clock(99);
    StoredEntity::stampSave(e.uuid, e.dateUpdate);
    EXPECT_EQ(*e.uuid, first);
    EXPECT_EQ(e.dateUpdate, (DateTimeValue {99, false}));
}

class DeleteRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = TestDatabase::freshProvider();
        repository = std::make_unique<DeleteRepository>(*provider);
    }
    // Declared first so that it outlives the repository built on it.
    std::unique_ptr<DatabaseProvider> provider;
    std::unique_ptr<DeleteRepository> repository;
};

TEST_F(DeleteRepositoryTest, QueueInsertListAndRemoveByUuid)
{
    EXPECT_TRUE(TestAwait::await(repository->getDeletes()).isEmpty());
    // No id is given, so storage assigns one. Two entries share "u1" under different types.
    TestAwait::await(repository->insertDelete({std::nullopt, DeleteEntity::kTypeProjects, QStringLiteral("u1")}));
    TestAwait::await(repository->insertDelete({std::nullopt, DeleteEntity::kTypeWorks, QStringLiteral("u1")}));
    TestAwait::await(repository->insertDelete({std::nullopt, DeleteEntity::kTypeSteps, QStringLiteral("u2")}));
    auto all = TestAwait::await(repository->getDeletes());
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(all[0].id.has_value());
    // Removal goes by uuid alone, whatever the type, so both "u1" entries leave and only "u2"
    // remains.
    TestAwait::await(repository->deleteDelete(QStringLiteral("u1")));
    all = TestAwait::await(repository->getDeletes());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].uuid, QStringLiteral("u2"));
    EXPECT_EQ(all[0].type, DeleteEntity::kTypeSteps);
}

TEST_F(DeleteRepositoryTest, ExplicitIdIsWrittenAndDuplicateIdFails)
{
    TestAwait::await(repository->insertDelete({77, DeleteEntity::kTypeMaterials, QStringLiteral("m")}));
    EXPECT_EQ(TestAwait::await(repository->getDeletes()).front().id, 77);
    try {
        // The uuid differs, so the clash is over the id alone. It must raise a constraint error
        // and not replace the first entry.
        TestAwait::await(repository->insertDelete({77, DeleteEntity::kTypeMaterials, QStringLiteral("n")}));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConstraint());
    }
}

TEST_F(DeleteRepositoryTest, WrongKindInTheQueueFailsTheWholeRead)
{
    auto db = TestAwait::await(provider->database());
    // Written straight through the connection, since an entity's type is text and could not carry
    // a blob. The first row is valid, so the failure below shows that one bad row stops the whole
    // read.
    TestAwait::await(db->run([](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO Deletes (type, uuid) VALUES (?, ?)"),
            {QStringLiteral("works"), QStringLiteral("ok")});
        c.execute(QStringLiteral("INSERT INTO Deletes (type, uuid) VALUES (?, ?)"),
            {QByteArray("\x01\x02"), QStringLiteral("bad")}); // a blob: TEXT affinity would turn a number into text
    }));
    EXPECT_THROW(TestAwait::await(repository->getDeletes()), RecordReadError);
    const SqlRow map = DeleteRepository::toMap(DeleteEntity {1, QStringLiteral("works"), std::nullopt});
    // The absent uuid keeps its place as a NULL column: three columns, not two.
    ASSERT_EQ(map.size(), 3);
    EXPECT_EQ(map.values()[0].first, QStringLiteral("id"));
    EXPECT_EQ(map.values()[2].first, QStringLiteral("uuid"));
    EXPECT_FALSE(map.value(QStringLiteral("uuid")).isValid());
}

} // namespace
