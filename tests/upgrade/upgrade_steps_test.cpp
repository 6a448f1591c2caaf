/*
 * Builds SQLite files as older versions left them, upgrades them to Schema::kVersion and checks
 * the schema, the rows and what a failed upgrade leaves behind. oldFile() makes a file from the
 * program's own base tables and steps, a test inserts the rows it needs in that version's layout,
 * and upgrade() runs the steps that follow. column() and one() then read the results as plain
 * values, and describe() turns a schema into text. Rows must go in before upgrade(), as only
 * stored rows are converted. The last two tests call DatabaseUpgrade's text helpers without a
 * database.
 */
#include "constants/constants_localized.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/database_upgrade.h"
#include "data/sqlite/schema.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "test_environment.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString kDoors = QStringLiteral("ccb13e30-e580-4f0c-be2d-24f316fffc94");
// Uuid of the section that bears number 8 in old files; the case on the heading of other works
// expects it too.
const QString kOtherWorks = QStringLiteral("115e6d20-5ea2-4c98-b7eb-c96aff240b14");

// A file as the build of `version` left it: base tables and the steps up to it.
std::unique_ptr<Connection> oldFile(int version, const QString& path = {})
{
    auto c = Connection::open(path.isEmpty() ? TestEnvironment::freshFolder() + QStringLiteral("/old.db") : path);
    c->transaction([version](Connection& t) {
        DatabaseUpgrade::createBaseTables(t);
        DatabaseUpgrade::runSteps(t, 1, version);
        // upgrade() reads this number as its starting version; a new SQLite file has 0.
        t.setUserVersion(version);
    });
    return c;
}

// The whole climb is one transaction, so a step that throws undoes the steps before it too.
void upgrade(Connection& c)
{
    c.transaction([](Connection& t) { DatabaseUpgrade::onUpgrade(t, t.userVersion(), Schema::kVersion); });
}

// First column of the first row. No rows give an invalid QVariant, which reads as 0 or an empty
// string in the comparisons.
QVariant one(Connection& c, const QString& sql)
{
    const SqlRows rows = c.query(sql);
    return rows.empty() ? QVariant() : rows.front().values().front().second;
}

// First column of every row. Null becomes "<null>", so it cannot pass for an empty text.
QStringList column(Connection& c, const QString& sql)
{
    QStringList out;
    for (const SqlRow& row : c.query(sql))
        out << (row.values().front().second.isNull() ? QStringLiteral("<null>")
                                                     : row.values().front().second.toString());
    return out;
}

// Tables with their columns (name, type, default, key), foreign keys and indexes,
// as text, for comparing two files' schemas.
QStringList describe(Connection& c)
{
    QStringList out;
    // SQLite makes sqlite_sequence itself for AUTOINCREMENT tables. Sorting by name keeps the
    // order in which tables were created out of the comparison.
    for (const QString& table : column(c,
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence' "
                            "ORDER BY name"))) {
        for (const SqlRow& r :
            c.query(QStringLiteral("SELECT name, type, dflt_value, pk FROM pragma_table_info(?)"), {table}))
            out << QStringLiteral("%1.%2 %3 [%4] pk%5")
                       .arg(table, r.value("name").toString(), r.value("type").toString(),
                           r.value("dflt_value").toString(), r.value("pk").toString());
        for (const SqlRow& r :
            c.query(QStringLiteral("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?)"), {table}))
            out << QStringLiteral("%1 fk %2 -> %3(%4)")
                       .arg(table, r.value("from").toString(), r.value("table").toString(), r.value("to").toString());
    }
    // Indexes that SQLite creates for UNIQUE and PRIMARY KEY constraints have names starting with
    // sqlite_ and are left out.
    for (const SqlRow& r : c.query(QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND "
                                                  "name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        const QString name = r.value("name").toString();
        const QStringList columns = column(c, QStringLiteral("SELECT name FROM pragma_index_info('%1')").arg(name));
        const QString unique = one(c,
            QStringLiteral("SELECT \"unique\" FROM pragma_index_list('%1') WHERE name = '%2'")
                .arg(r.value("tbl_name").toString(), name))
                                   .toString();
        out << QStringLiteral("index %1 on %2 (%3) unique %4")
                   .arg(name, r.value("tbl_name").toString(), columns.join(QLatin1Char(',')), unique);
    }
    return out;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Climbs through the steps from version 1 and compares with a schema made in one go. A table,
// column or index added to Schema::create() needs a step that adds it the same way, or this fails.
TEST(UpgradeSteps, OldestFileEndsWithTheCurrentSchema)
{
    auto upgraded = oldFile(1);
    upgrade(*upgraded);
    auto fresh = Connection::open(TestEnvironment::freshFolder() + QStringLiteral("/fresh.db"));
    Schema::create(*fresh);
    EXPECT_EQ(describe(*upgraded), describe(*fresh));
}

TEST(UpgradeSteps, FileOfTheLastVersionRunsOnlyTheLastStep)
{
    auto c = oldFile(70);
    c->exec(QStringLiteral("INSERT INTO Project (title, uuid) VALUES ('p', 'P1')"));
    c->exec(QStringLiteral("INSERT INTO Income (projectUUID) VALUES ('P1')"));
    // The row carries a title of its own under the uuid of other works, as bait for a step that
    // must not run.
    c->exec(QStringLiteral("INSERT INTO WorkApplicability (room, title, applicability_uuid) VALUES (NULL, 'Своё', '")
        + kOtherWorks + QStringLiteral("')"));
    upgrade(*c);
    EXPECT_EQ(one(*c, QStringLiteral("SELECT isEdited FROM Income")).toInt(), 1);
    EXPECT_EQ(one(*c, QStringLiteral("SELECT isEdited FROM Project")).toInt(), 1);
    // Step 53 would have renamed it.
    EXPECT_EQ(one(*c, QStringLiteral("SELECT title FROM WorkApplicability")).toString(), QStringLiteral("Своё"));
}

// Each case puts rows into a file of an old version, upgrades it to the current one and compares
// one query's output. All later steps run, so the expected text is what remains after the last of
// them.
TEST(UpgradeSteps, StepsTreatOldRowsAsStored)
{
    struct Case {
        const char* name;
        // Version the file is built at: below the step under test, with the tables that the rows
        // are written for.
        int from;
        std::vector<const char*> rows;
        // Only its first column is read, so cases join several values into one text with ||. Ids
        // of a second table are shifted by 100 or 10 to sort after the first.
        const char* query;
        std::vector<const char*> expected;
    };
    // Some values traced: an empty or null unit becomes "кг" with measurement 0 and "шт." with 11,
    // null, -1 or 1.5, while "рулон" is kept. A material takes the unit of its settingMaterial,
    // and null when number 99 does not exist. Income source 5 gets groupType 1, while a stored 2
    // stays. In the sync base tables, projects and works with an unsent edit or no uuid are left
    // out, and a null version counts as 1 for projects and 0 for works. count(count) counts values
    // that are not null, so its 0 means that no section has one.
    const std::vector<Case> cases = {
        {"sections linked to works", 50, {"INSERT INTO Work (title, applicability) VALUES ('w', 3)"},
            "SELECT applicability_uuid FROM Work", {"ccb13e30-e580-4f0c-be2d-24f316fffc94"}},
        {"nine sections sharing one date", 50, {},
            "SELECT count(*) || ' ' || count(DISTINCT dateUpdate) || ' ' || group_concat(sort) || ' ' || "
            "count(count) FROM (SELECT * FROM SettingApplicability ORDER BY sort)",
            {"9 1 0,1,2,3,4,5,6,7,8 0"}},
        {"room heading of other works", 50,
            {"INSERT INTO Room (id, title) VALUES (1, 'r')",
                "INSERT INTO WorkApplicability (room, applicability, title) VALUES (1, 8, 'Прочее')"},
            "SELECT applicability_uuid || ' ' || title FROM WorkApplicability",
            {"115e6d20-5ea2-4c98-b7eb-c96aff240b14 Прочие работы"}},
        {"units from measurements", 54,
            {"INSERT INTO SettingMaterial (id, measurement, unit) VALUES (1, 0, ''), (2, 11, ''), (3, NULL, NULL), "
             "(4, -1, ''), (5, 2, 'рулон'), (6, 1.5, '')",
                "INSERT INTO Material (title, settingMaterial) VALUES ('m', 1), ('n', 99)"},
            "SELECT coalesce(unit, '<null>') FROM (SELECT id, unit FROM SettingMaterial UNION ALL "
            "SELECT 100 + id, unit FROM Material) ORDER BY id",
            {"кг", "шт.", "шт.", "шт.", "рулон", "шт.", "кг", "<null>"}},
        {"unit codes", 55,
            {"INSERT INTO SettingMaterial (id, measurement, unit) VALUES (1, 0, 'Лст'), (2, 0, 'лст'), (3, 0, 'кг.'), "
             "(4, 0, 'КГ'), (5, 3, 'М3')"},
            "SELECT measurement FROM SettingMaterial ORDER BY id", {"7", "0", "1", "0", "10"}},
        {"three works sharing a uuid", 46, {"INSERT INTO Work (title, uuid) VALUES ('a', 'U'), ('b', 'U'), ('c', 'U')"},
            "SELECT count(*) FROM Work GROUP BY uuid ORDER BY count(*)", {"1", "2"}},
        {"millisecond dates", 42,
            {"INSERT INTO Project (id) VALUES (1)",
                "INSERT INTO Report (id, project, dateCreate, dateUpdate) VALUES (1, 1, '1609459200000', "
                "'2021-01-01T00:00:00.000'), (2, 1, NULL, NULL)"},
            "SELECT dateCreate || ' | ' || dateUpdate FROM Report WHERE id = 1 UNION ALL "
            "SELECT CASE WHEN length(dateCreate) = 19 AND length(dateUpdate) = 19 THEN 'filled' END FROM Report "
            "WHERE id = 2",
            {"2021-01-01 00:00:00 | 2021-01-01T00:00:00.000", "filled"}},
        {"finance groups", 69,
            {"ALTER TABLE Income ADD COLUMN groupType INTEGER DEFAULT 0",
                "INSERT INTO Income (sourceType, groupType) VALUES (5, 0), (1, 2)",
                "INSERT INTO Expense (category) VALUES (4), (2)"},
            "SELECT groupType FROM (SELECT id, groupType FROM Income UNION ALL SELECT 10 + id, groupType FROM Expense) "
            "ORDER BY id",
            {"1", "2", "2", "1"}},
        {"the server's version of the projects without an unsent edit", 71,
            {"INSERT INTO Project (uuid, version, isEdited) VALUES ('P1', 4, 0), ('P2', 2, 1), ('', 3, 0), "
             "(NULL, 1, 0), ('P3', NULL, NULL)"},
            "SELECT uuid || ':' || version FROM ProjectSyncBase ORDER BY uuid", {"P1:4", "P3:1"}},
        {"the server's version of the catalogue works without an unsent edit and of every material", 72,
            {"INSERT INTO SettingWork (uuid, version, isEdited) VALUES ('W1', 4, 0), ('W2', 2, 1), ('', 3, 0), "
             "('W3', NULL, NULL)",
                "INSERT INTO SettingMaterial (uuid, version) VALUES ('M1', 3), ('M2', NULL), (NULL, 1)"},
            "SELECT 'w ' || uuid || ':' || version FROM SettingWorkSyncBase UNION ALL SELECT 'm ' || uuid || ':' || "
            "version || ' ' || (SELECT isEdited FROM SettingMaterial M WHERE M.uuid = B.uuid) FROM "
            "SettingMaterialSyncBase B ORDER BY 1",
            {"m M1:3 0", "m M2:0 0", "w W1:4", "w W3:0"}},
        {"the stages and sections count their saves from 0, each level with the server's copy", 73,
            {"INSERT INTO Steps (uuid, title) VALUES ('S1', 'a'), ('', 'b'), (NULL, 'c')",
                "INSERT INTO SettingApplicability (uuid, title) VALUES ('A1', 'x'), (NULL, 'y')"},
            "SELECT 's ' || uuid || ':' || version || ' ' || (SELECT version FROM Steps S WHERE S.uuid = B.uuid) FROM "
            "SettingStepSyncBase B WHERE uuid IN ('S1', '') UNION ALL SELECT 'a ' || uuid || ':' || version || ' ' || "
            "(SELECT version FROM SettingApplicability A WHERE A.uuid = B.uuid) FROM SettingApplicabilitySyncBase B "
            "WHERE uuid IN ('A1', '') ORDER BY 1",
            {"a A1:0 0", "s S1:0 0"}},
        {"rooms without a project go with their works", 31,
            {"INSERT INTO Project (id, uuid) VALUES (1, 'P')",
                "INSERT INTO Room (id, project, uuid) VALUES (1, 1, 'R')",
                "INSERT INTO Room (id, project) VALUES (2, 7)",
                "INSERT INTO Work (room, title, price, count) VALUES (1, 'w', 2, 3), (2, 'orphan', 1, 1)"},
            "SELECT W.title || ' ' || W.roomUUID || ' ' || (SELECT count(*) FROM Room) FROM Work W", {"w R 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own for each case, because the rows use fixed ids and share tables.
        auto db = oldFile(c.from);
        for (const char* row : c.rows)
            db->exec(QString::fromUtf8(row));
        upgrade(*db);
        QStringList expected;
        for (const char* e : c.expected)
            expected << QString::fromUtf8(e);
        const QStringList actual = column(*db, QString::fromUtf8(c.query));
        EXPECT_EQ(actual, expected);
    }
}

// The nine rubrics are created by the steps, not by the test, with uuids made at run time: a fixed
// uuid would appear in both files.
TEST(UpgradeSteps, RubricUuidsAreFreshPerFile)
{
    auto a = oldFile(20);
    auto b = oldFile(20);
    upgrade(*a);
    upgrade(*b);
    const QStringList first = column(*a, QStringLiteral("SELECT uuid FROM SettingWorkRubric ORDER BY id"));
    const QStringList second = column(*b, QStringLiteral("SELECT uuid FROM SettingWorkRubric ORDER BY id"));
    ASSERT_EQ(first.size(), 9);
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_NE(first[i], second[i]);
}

TEST(UpgradeSteps, UnexpectedContentsFailAndLeaveTheFileAsItWas)
{
    const QString path = TestEnvironment::freshFolder() + QStringLiteral("/old.db");
    {
        // The block closes the connection, so the file is complete on disk before its bytes are
        // read.
        auto c = oldFile(1, path);
        // This extra table makes a later step fail, while the project row stands for the data that
        // must survive.
        c->exec(QStringLiteral("CREATE TABLE Account (id INTEGER PRIMARY KEY)"));
        c->exec(QStringLiteral("INSERT INTO Project (title) VALUES ('kept')"));
    }
    const QByteArray before = bytesOf(path);
    {
        auto c = Connection::open(path);
        EXPECT_THROW(upgrade(*c), DbError);
    }
    // Comparing bytes covers schema, rows and the stored version in one check, after the second
    // connection has closed.
    EXPECT_EQ(bytesOf(path), before);
}

// The steps carry their own list of Russian units. It has to match the localised list entry for
// entry, or converted and newly entered units would differ.
TEST(UpgradeSteps, RussianUnitsAreTheCataloguesOwn)
{
    const auto ru = lookupAppLocalizations(AppLocale(QStringLiteral("ru")));
    ASSERT_TRUE(ru);
    EXPECT_EQ(DatabaseUpgrade::russianMaterialUnits(), getMeasurementMaterialByL10n(*ru));
}

TEST(UpgradeSteps, CalcTextsByTitle)
{
    EXPECT_EQ(DatabaseUpgrade::getCalcForApplicability(QStringLiteral("Двери")),
        QStringLiteral(R"({"0": "hole_door_perimeter", "1": "hole_door_area", "2": "door_count"})"));
    EXPECT_EQ(DatabaseUpgrade::getCalcForApplicability(QStringLiteral("потолок")),
        QStringLiteral(R"({"0": "count", "1": "count"})"));
}
