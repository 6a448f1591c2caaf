// The one home of catalogue writes, on a real database.
#include "catalogue_checks.h"

#include "data/dao/catalogue_writes.h"
#include "data/dao/sync_base_dao.h"
#include "data/sqlite/connection.h"

#include <gtest/gtest.h>

namespace {

using TestAwait::await;

// A pinned time, so that the dateUpdate written can be compared exactly instead of within a
// margin.
constexpr qint64 kWriteNow = 1720000000000000;
// Lower case with letters among its digits, so that its upper-case form is a different text; one
// case below depends on that.
const QString kWrittenUuid = QStringLiteral("4f1c2a8e-9b3d-4e5f-a6b7-c8d9e0f1a2b3");

class CatalogueWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = CatalogueChecks::freshProvider();
        // The sync bases are emptied along with the catalogue: a version left in them would raise
        // the version of the next write.
        for (const char* table : {"SettingWork", "SettingWorkGroup", "SettingWorkMaterial", "SettingMaterial",
                 "SettingWorkSyncBase", "SettingMaterialSyncBase"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
    void exec(const QString& sql, const QVariantList& args = {}) { CatalogueChecks::exec(*provider, sql, args); }
    // The first column of the first row, or a null value when there is no row. A null value reads
    // as 0 through toLongLong, so a missing row cannot pass for a version of 5.
    QVariant value(const QString& sql, const QVariantList& args = {})
    {
        const SqlRows rows = CatalogueChecks::query(*provider, sql, args);
        return rows.empty() ? QVariant() : rows.front().values().front().second;
    }
    // Runs the job with the provider's connection and waits, so a test can use the result, or see
    // the effect, on its next line.
    template <typename F>
    auto onConnection(F job)
    {
        return await(provider->run(std::move(job)));
    }

    std::unique_ptr<DatabaseProvider> provider;
};

// Whatever made the change, the record written carries a uuid, the time of the write
// and the edit mark, and a version above every version this device has of it.
TEST_F(CatalogueWritesTest, AMaterialWrittenIsMarkedAboveEveryVersionKnownHere)
{
    const PinnedClock clock(kWriteNow);
    struct Case {
        const char* what;
        std::optional<qint64> storedVersion; // a row written before, level with the server (none: a new one)
        std::optional<qint64> baseVersion; // the server's copy the device was last level with
        QString baseUuid; // the letters the base was noted under
        std::optional<QString> uuid; // what the record carries
        std::optional<qint64> ownVersion;
        qint64 version; // written
    };
    const QString upper = kWrittenUuid.toUpper();
    // The expected version is the larger of the record's own and one above the highest known here,
    // whether stored or in the base. Own 2 with 6 stored gives 7; own 9 with 6 stored stays 9,
    // being above already; own 6 with 6 stored and a base of 8 gives 9. With nothing known the
    // first version is 1.
    const Case cases[] = {
        {"a new material without uuid or version", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt, 1},
        {"a new material with an empty uuid", std::nullopt, std::nullopt, {}, QString(), 0, 1},
        {"a new material under a uuid whose server copy is at 4", std::nullopt, 4, kWrittenUuid, kWrittenUuid,
            std::nullopt, 5},
        {"a copy read before a download stored version 6", 6, 6, kWrittenUuid, kWrittenUuid, 2, 7},
        {"a copy read just now", 6, 6, kWrittenUuid, kWrittenUuid, 6, 7},
        {"a copy whose own version went up already", 6, 6, kWrittenUuid, kWrittenUuid, 9, 9},
        {"the server's copy it was level with is above the row", 6, 8, kWrittenUuid, kWrittenUuid, 6, 9},
        {"the base noted in other letters", 6, 8, upper, kWrittenUuid, 6, 9},
        {"a stored row without uuid gets one", 3, std::nullopt, {}, QString(), 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework calls SetUp once for the whole test, so the loop calls it again to give
        // each case a new database. Otherwise the row with id 5 and the bases of earlier cases
        // would remain.
        SetUp();
        SettingMaterialFields material;
        material.title = QStringLiteral("Шпаклёвка");
        material.price = 170.0;
        material.uuid = c.uuid;
        material.version = c.ownVersion;
        if (c.storedVersion) {
            // Stored unedited and at another price, so the edit mark and the 170 checked below can
            // only come from the write under test.
            exec(QStringLiteral("INSERT INTO SettingMaterial(id, title, price, uuid, version, isEdited) "
                                "VALUES(5, 'Шпаклёвка', 100, ?, ?, 0)"),
                {c.uuid.value_or(QString()), *c.storedVersion});
            material.id = 5;
        }
        if (c.baseVersion)
            exec(QStringLiteral("INSERT INTO SettingMaterialSyncBase(uuid, version) VALUES(?, ?)"),
                {c.baseUuid, *c.baseVersion});
        const SettingMaterialFields written
            = onConnection([material](Connection& db) { return CatalogueWrites::saveMaterial(db, material); });
        // Stops the test here if no id came back, because the lines below dereference it.
        ASSERT_TRUE(written.id);
        if (c.storedVersion) {
            EXPECT_EQ(*written.id, 5);
        }
        // One row in both situations: a new material is inserted, a stored one is changed in place
        // and not doubled.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SettingMaterial")).toInt(), 1);
        const SqlRow row = CatalogueChecks::query(*provider,
            QStringLiteral("SELECT uuid, version, isEdited, price, dateUpdate FROM SettingMaterial WHERE id = ?"),
            {*written.id})
                               .front();
        const QString uuid = row.value(QStringLiteral("uuid")).toString();
        if (c.uuid && !c.uuid->isEmpty()) {
            // The uuid keeps the record's own letters, even where the base that raised its version
            // was noted in upper case.
            EXPECT_EQ(uuid, *c.uuid);
        } else {
            EXPECT_TRUE(isUuidV4(uuid));
        }
        // The returned record must agree with the row, since a caller goes on working with it
        // instead of reading again.
        EXPECT_EQ(written.uuid, uuid);
        EXPECT_EQ(row.value(QStringLiteral("version")).toLongLong(), c.version);
        EXPECT_EQ(written.version, c.version);
        EXPECT_EQ(row.value(QStringLiteral("isEdited")).toLongLong(), 1);
        EXPECT_EQ(row.value(QStringLiteral("price")).toDouble(), 170.0);
        EXPECT_EQ(row.value(QStringLiteral("dateUpdate")).toString(), dateTimeToText(clock.now()));
    }
}

// A work as a material; a replacing import writes a work again under the id the
// rooms' lines name, above the version the server's copy had; a work that lost norms
// or members is marked unless the loss came from the server.
TEST_F(CatalogueWritesTest, WorksAreWrittenAndCountedDownAsTheMaterials)
{
    const PinnedClock clock(kWriteNow);
    exec(QStringLiteral("INSERT INTO SettingWorkSyncBase(uuid, version) VALUES(?, 4)"), {kWrittenUuid});
    // Claims version 1 and no edit, both of which the write must overrule: the base at 4 makes it
    // 5, and the mark is set. The id 42 is kept.
    SettingWorkFields again;
    again.id = 42;
    again.uuid = kWrittenUuid;
    again.title = QStringLiteral("Штукатурка");
    again.version = 1;
    again.isEdited = 0;
    const SettingWorkFields reinserted
        = onConnection([again](Connection& db) { return CatalogueWrites::insertWork(db, again); });
    EXPECT_EQ(reinserted.id, 42);
    EXPECT_EQ(value(QStringLiteral("SELECT version FROM SettingWork WHERE id = 42")).toLongLong(), 5);
    EXPECT_EQ(value(QStringLiteral("SELECT isEdited FROM SettingWork WHERE id = 42")).toLongLong(), 1);
    SettingWorkFields replacing;
    replacing.id = 43;
    replacing.title = QStringLiteral("Стяжка");
    // No uuid and no version of its own, so the 7 passed in is the sole floor and the result is 8.
    const SettingWorkFields above
        = onConnection([replacing](Connection& db) { return CatalogueWrites::insertWork(db, replacing, 7); });
    EXPECT_EQ(above.version, 8) << "above the version of the row it replaces";
    EXPECT_TRUE(isUuidV4(above.uuid));
    // Removed so that work 42 is the single row left, which the count at the end relies on.
    exec(QStringLiteral("DELETE FROM SettingWork WHERE id = 43"));

    // What is taken off and whether it marks the work, then the four columns expected afterwards.
    struct Case {
        const char* what;
        CatalogueWrites::LostCount counter;
        qint64 lost;
        bool mark;
        qint64 materialCount;
        qint64 worksCount;
        qint64 isEdited;
        qint64 version;
    };
    // Each case starts from 3 materials, 5 works and version 5. Losing two norms leaves 1; losing
    // 9 of 5 works stops at 0 instead of going negative. A marked loss raises the version to 6, an
    // unmarked one lowers the count and leaves mark and version alone.
    const Case cases[] = {
        {"two norms went with their material", CatalogueWrites::LostCount::materials, 2, true, 1, 5, 1, 6},
        {"a member deleted here", CatalogueWrites::LostCount::works, 1, true, 3, 4, 1, 6},
        {"more than it counted", CatalogueWrites::LostCount::works, 9, true, 3, 0, 1, 6},
        {"a member the server reported deleted", CatalogueWrites::LostCount::works, 1, false, 3, 4, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back before every case, or the losses would add up from one to the next.
        exec(QStringLiteral("UPDATE SettingWork SET materialCount = 3, worksCount = 5, isEdited = 0, version = 5 "
                            "WHERE id = 42"));
        onConnection([c](Connection& db) { CatalogueWrites::lowerCount(db, 42, c.counter, c.lost, c.mark); });
        const SqlRow row = CatalogueChecks::query(*provider,
            QStringLiteral("SELECT materialCount, worksCount, isEdited, version FROM SettingWork WHERE id = 42"))
                               .front();
        EXPECT_EQ(row.value(QStringLiteral("materialCount")).toLongLong(), c.materialCount);
        EXPECT_EQ(row.value(QStringLiteral("worksCount")).toLongLong(), c.worksCount);
        EXPECT_EQ(row.value(QStringLiteral("isEdited")).toLongLong(), c.isEdited);
        EXPECT_EQ(row.value(QStringLiteral("version")).toLongLong(), c.version);
    }
    // No work has id 99. The call must neither throw nor create a row.
    onConnection([](Connection& db) { CatalogueWrites::lowerCount(db, 99, CatalogueWrites::LostCount::works, 1); });
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SettingWork")).toInt(), 1) << "a work that is gone stays gone";
}

} // namespace
