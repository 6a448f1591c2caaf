/*
 * Brings the tables and rows of an older SQLite file up to the current schema by running numbered
 * steps, lowest number first. onUpgrade hands the stored version to runSteps, which picks from the
 * list in steps() those above it; createBaseTables builds the starting tables that the steps then
 * extend. Steps build on one another: one adds a column, a later one fills it, and a third deletes
 * or repairs rows by it, so their order and numbers must stay as they are. Some tables are created
 * from the current Schema description cut off at a later column, so a change there reaches old
 * steps too. Nothing here opens a transaction or stores the new version; a DbError that a step
 * does not catch ends the run and goes to the caller.
 */
#include "data/sqlite/database_upgrade.h"

#include "data/sqlite/connection.h"
#include "data/sqlite/schema.h"
#include "ground/date_time_value.h"
#include "ground/uuid_generator.h"

#include <QHash>

#include <array>
#include <functional>

namespace DatabaseUpgrade {

namespace {

struct Section {
    const char* title;
    const char* uuid;
};

// The built-in sections in index order; the index is their `sort` and the
// `applicability` value that refers to them.
const std::array<Section, 9> kSections = {{
    {"Потолок", "cfc01ef0-9c95-4c56-8e33-597514b702a3"},
    {"Стены", "b48ceecb-8e2c-41d5-addc-c998aab56601"},
    {"Пол", "e38f0a03-2956-4e72-81b6-c6fbca3d7b1c"},
    {"Двери", "ccb13e30-e580-4f0c-be2d-24f316fffc94"},
    {"Окна", "a4060e75-04b7-40b1-87c3-5353b186a26c"},
    {"Сантехника", "6ff34c75-5029-4977-aea7-b537a8c72ac1"},
    {"Электрика", "4f78fc83-12fa-46f9-a7ef-be955ed5701e"},
    {"Вентиляция", "47d4f28a-9477-433d-bb3e-a47e15e94ae2"},
    {"Прочие работы", "115e6d20-5ea2-4c98-b7eb-c96aff240b14"},
}};

// The first column each base table gained after version 1.
const std::array<std::pair<const char*, const char*>, 13> kBaseTables = {{
    {"Project", "uuid"},
    {"Room", "uuid"},
    {"Work", "step"},
    {"Material", "account"},
    {"Hole", "uuid"},
    {"Complex", "uuid"},
    {"WorkApplicability", "uuid"},
    {"Report", "uuid"},
    {"SettingWork", "isGroup"},
    {"SettingWorkMaterial", "uuid"},
    {"SettingMaterial", "uuid"},
    {"SettingRoom", "uuid"},
    {"SettingRubric", "uuid"},
}};

// Decodes the literal as UTF-8, which the Cyrillic titles and units in this code need; a Latin-1
// conversion would garble them.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Does nothing when the column is there already, so two steps may name the same column: step 36
// and step 73 both add `version` to SettingMaterial, and the second finds it present.
void add(Connection& c, const char* table, const char* column, const char* type)
{
    addColumnIfNotExists(c, s(table), s(column), s(type));
}

void index(Connection& c, const char* name, const char* table, const char* column)
{
    c.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS `%1` ON `%2` (`%3`)").arg(s(name), s(table), s(column)));
}

// The create statement of a table as the current description gives it, up to (not
// including) the first column a later step adds.
QString createStatementUpTo(const QString& table, const QString& firstLater, bool ifNotExists)
{
    const SchemaTable* t = Schema::table(table);
    // A table the description does not know is a mistake in the calling step; throwing here stops
    // the upgrade before malformed SQL is built.
    if (!t)
        throw DbError(QStringLiteral("No description of table %1").arg(table), 1);
    QStringList parts;
    // The cut depends on the order of columns in the description: a newer column listed before
    // firstLater would be created here as well. An empty firstLater equals no column name, so the
    // whole table is taken.
    for (const SchemaColumn& column : t->columns) {
        if (column.name == firstLater)
            break;
        parts << QStringLiteral("`%1` %2").arg(column.name, column.declaration);
    }
    // The table constraints are appended whole, even when the columns are cut. A constraint that
    // names a column past the cut would make SQLite reject the statement.
    parts << t->constraints;
    return QStringLiteral("CREATE TABLE %1`%2` (%3)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), table, parts.join(QStringLiteral(", ")));
}

// Sets the parent's uuid into every row of the child table, found by its link column.
void copyParentUuid(
    Connection& c, const char* child, const char* target, const char* parent, const char* link, const char* extra = "")
{
    // For Room and Project this gives UPDATE `Room` SET `projectUUID` = (SELECT uuid FROM Project
    // WHERE Project.id = Room.project). There is no WHERE on the update itself, so a child whose
    // link finds no parent gets NULL, even over an earlier value. The text in `extra` is put at
    // the end of the subquery and must begin with " AND ".
    c.exec(QStringLiteral("UPDATE `%1` SET `%2` = (SELECT uuid FROM %3 WHERE %3.id = %1.%4%5)")
               .arg(s(child), s(target), s(parent), s(link), s(extra)));
}

// Treats NULL and the empty text alike as missing. The rows are updated one at a time because each
// needs its own fresh uuid; rows that have one keep it, so a second run changes nothing.
void fillMissingUuids(Connection& c, const char* table)
{
    const SqlRows rows = c.query(QStringLiteral("SELECT id FROM `%1` WHERE uuid = '' OR uuid IS NULL").arg(s(table)));
    const QString update = QStringLiteral("UPDATE `%1` SET uuid = ? WHERE id = ?").arg(s(table));
    for (const SqlRow& row : rows)
        c.execute(update, {UuidGenerator::v4(), row.value(QStringLiteral("id"))});
}

// Deletes the rows of a table whose link column finds no parent row.
void deleteOrphans(Connection& c, const char* table, const char* parent, const char* link, const char* condition = "")
{
    // The LEFT JOIN keeps a child without a parent and leaves P.id NULL, which is what selects it.
    // A child whose link is itself NULL also finds no parent and is deleted, unless `condition`
    // exempts it; that text goes in front of the test and must end with "AND ".
    c.exec(QStringLiteral("DELETE FROM `%1` WHERE id IN (SELECT C.id FROM `%1` C LEFT JOIN `%2` P ON C.%3 = P.id "
                          "WHERE %4P.id IS NULL)")
               .arg(s(table), s(parent), s(link), s(condition)));
}

// Takes a value of 13 characters as milliseconds since 1970 and rewrites it as UTC date text:
// 1600000000000 becomes 1600000000 seconds and then "2020-09-13 12:26:40". The result has 19
// characters, so a converted value is not converted again; a NULL has a NULL length and is left
// alone.
void convertMillis(Connection& c, const char* table, const char* column)
{
    c.exec(QStringLiteral("UPDATE `%1` SET `%2` = datetime(CAST(`%2` AS INTEGER) / 1000, 'unixepoch') "
                          "WHERE length(`%2`) = 13")
               .arg(s(table), s(column)));
}

// Uses the measurement as a position in russianMaterialUnits: 5 gives "рулон" and 10 gives
// "куб.м.". A null, a text, a real number, a negative value or 11 and above gives "шт.", so the
// caller has a unit to write whatever the row holds.
QString russianUnitFor(const QVariant& measurement)
{
    const QString fallback = QStringLiteral("шт.");
    try {
        // The type is tested first because toLongLong would turn a null or unreadable text into 0,
        // which is the valid position of "кг".
        if (measurement.typeId() != QMetaType::LongLong)
            return fallback;
        const qint64 index = measurement.toLongLong();
        const QStringList& units = russianMaterialUnits();
        if (index < 0 || index >= units.size())
            return fallback;
        return units.at(static_cast<int>(index));
    } catch (...) {
        return fallback;
    }
}

// Maps a unit's spelling to a measurement number for step 56. The look-up is exact, letter case
// and full stop included: "М2" is found and "м2" is not.
const QHash<QString, int>& unitCodes()
{
    static const QHash<QString, int> codes = {
        {s("Лст"), 7},
        {s("ШТ"), 3},
        {s("УП"), 8},
        {s("Меш"), 4},
        {s("Бчк"), 3},
        {s("Бнк"), 8},
        {s("РУЛ"), 5},
        {s("М2"), 1},
        {s("М"), 2},
        {s("ПАР"), 3},
        {s("Пм"), 2},
        {s("Вдр"), 3},
        {s("ПК"), 0},
        {s("КГ"), 0},
        {s("М3"), 10},
        {s("Кмп"), 3},
        {s("шт."), 3},
        {s("м.кв."), 1},
        {s("кг."), 1},
    };
    return codes;
}

void step2(Connection& c)
{
    // Written without IF NOT EXISTS, so it fails on a file that already has an Account table; it
    // relies on running once, on a file of version 1.
    c.exec(QStringLiteral("CREATE TABLE `Account` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `dateCreate` DATE, "
                          "`project` LONG, FOREIGN KEY(project) REFERENCES Project(id))"));
    add(c, "Material", "account", "LONG");
    index(c, "i_account", "Material", "account");
}

void step3(Connection& c)
{
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `SettingWorkGroup` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "`groupId` LONG, `settingWork` LONG, FOREIGN KEY (`groupId`) REFERENCES SettingWork(id))"));
    add(c, "SettingWork", "isGroup", "INT");
    add(c, "SettingWorkGroup", "materialCount", "INTEGER");
}

// Shared by steps 4 and 11. IF NOT EXISTS makes the second run harmless for a file that has just
// come through step 4.
const char* const kDeletesTable
    = "CREATE TABLE IF NOT EXISTS `Deletes` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `type` TEXT, `uuid` TEXT)";

void step4(Connection& c)
{
    add(c, "SettingWork", "step", "LONG");
    add(c, "Work", "step", "LONG");
    index(c, "i_step", "Work", "step");
    c.exec(s(kDeletesTable));
}

void step5(Connection& c)
{
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `Steps` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "`title` TEXT, `workCount` DOUBLE PRECISION)"));
}

void step6(Connection& c)
{
    // Account, SettingWorkGroup and Steps are created by steps 2, 3 and 5, so this step has to
    // come after them. Existing rows get NULL in both new columns; the uuids of six of these
    // tables are filled in by steps 41 and 42.
    for (const char* table : {"Account", "Complex", "Hole", "Material", "Project", "Report", "Room", "SettingMaterial",
             "SettingRoom", "SettingRubric", "SettingWork", "SettingWorkGroup", "SettingWorkMaterial", "Steps", "Work",
             "WorkApplicability"}) {
        add(c, table, "uuid", "TEXT");
        index(c, "i_uuid", table, "uuid");
        add(c, table, "dateUpdate", "DATE");
    }
}

void step13(Connection& c)
{
    index(c, "i_uri", "SettingMaterial", "uri");
    index(c, "i_rubricId", "SettingMaterial", "rubricId");
}

void step14(Connection& c)
{
    add(c, "SettingWork", "priceExec", "REAL");
    add(c, "Project", "contractNum", "TEXT");
    add(c, "Project", "contractDate", "TEXT");
}

void step16(Connection& c)
{
    add(c, "Work", "settingWork", "LONG");
    // Links each work to a catalogue work of the same title, type and section. SQLite's built-in
    // LIKE ignores case for ASCII letters but not for Cyrillic ones. When several catalogue works
    // match, the subquery gives the first it finds; when none does, the link is NULL.
    c.exec(QStringLiteral("UPDATE `Work` SET `settingWork` = (SELECT id FROM SettingWork WHERE title LIKE Work.title "
                          "AND type = Work.type AND applicability = Work.applicability)"));
}

void step18(Connection& c)
{
    add(c, "Project", "workCount", "LONG");
    add(c, "Project", "workSum", "REAL");
    add(c, "Project", "materialCount", "LONG");
    add(c, "Project", "materialSum", "REAL");
    add(c, "Project", "projectSquare", "REAL");
    add(c, "Project", "projectSum", "REAL");
}

void step20(Connection& c)
{
    add(c, "Report", "workCount", "LONG");
    add(c, "Report", "workSum", "REAL");
    add(c, "Report", "isExec", "INTEGER");
    add(c, "Account", "materialCount", "LONG");
    add(c, "Account", "materialSum", "REAL");
}

void step21(Connection& c)
{
    add(c, "Material", "settingMaterial", "LONG");
    // Materials are linked by title alone. Step 55 later follows this link to copy the catalogue's
    // unit into the material.
    c.exec(QStringLiteral(
        "UPDATE `Material` SET `settingMaterial` = (SELECT id FROM SettingMaterial WHERE title LIKE Material.title)"));
    add(c, "Project", "percentMaterial", "INTEGER");
    // The column was added without a default, so existing projects hold NULL until this sets them
    // to 0; the same goes for boostCoefficient below.
    c.exec(QStringLiteral("UPDATE `Project` SET `percentMaterial` = 0"));
    add(c, "Project", "boostCoefficient", "INTEGER");
    c.exec(QStringLiteral("UPDATE `Project` SET `boostCoefficient` = 0"));
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `SettingWorkRubric` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "`title` TEXT, `uuid` TEXT)"));
    // The ids are given explicitly as 0 to 8, so a section's id equals the `applicability` number
    // that refers to it; AUTOINCREMENT on its own would start at 1. The uuids are new for each
    // database and are not those of kSections, which step 51 uses. The titles go straight into the
    // SQL, so a title with an apostrophe would break the statement.
    QStringList rows;
    for (int i = 0; i < static_cast<int>(kSections.size()); ++i)
        rows << QStringLiteral("(%1, '%2', '%3')").arg(i).arg(s(kSections[i].title), UuidGenerator::v4());
    c.exec(QStringLiteral("INSERT INTO `SettingWorkRubric` VALUES ") + rows.join(QStringLiteral(", ")));
}

void step22(Connection& c)
{
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `SettingDocument` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "`title` TEXT, `uuid` TEXT, `name` TEXT, `dateUpdate` DATE)"));
    index(c, "i_uuid", "SettingDocument", "uuid");
}

void step25(Connection& c)
{
    add(c, "SettingWork", "materialCount", "INTEGER");
    add(c, "SettingWork", "worksCount", "INTEGER");
    add(c, "Steps", "workSum", "INTEGER");
    add(c, "Complex", "rotation", "INTEGER");
}

void step28(Connection& c)
{
    // Plain ALTERs in three groups: the first failure ends its group silently.
    const std::vector<std::vector<const char*>> groups = {
        {"ALTER TABLE `Work` ADD COLUMN `priceExec` REAL", "ALTER TABLE `Work` ADD COLUMN `reportExec` INTEGER"},
        {"ALTER TABLE `SettingWork` ADD COLUMN `materialCount` INTEGER",
            "ALTER TABLE `SettingWork` ADD COLUMN `worksCount` INTEGER",
            "ALTER TABLE `Steps` ADD COLUMN `workSum` INTEGER", "ALTER TABLE `Complex` ADD COLUMN `rotation` INTEGER"},
        {"ALTER TABLE `Report` ADD COLUMN `number` INTEGER", "ALTER TABLE `Account` ADD COLUMN `number` INTEGER"},
    };
    for (const auto& group : groups) {
        // A duplicate column is the usual outcome for a file that has come through steps 24, 25
        // and 27, which add these same eight columns. Catching the error inside the loop lets the
        // next group still be tried, and the upgrade goes on.
        try {
            for (const char* statement : group)
                c.exec(s(statement));
        } catch (const DbError&) {
        }
    }
}

// A material with a uri gets its own id as its code: id 42 gives "42". An empty uri gives an empty
// code, and so does a NULL one, because the comparison is then NULL and CASE falls to ELSE. Steps
// 29 and 30 both run it, and each run overwrites the codes already there.
const char* const kMaterialCode = "UPDATE SettingMaterial SET code = CASE WHEN length(uri) > 0 THEN id ELSE '' END";

void step32(Connection& c)
{
    // Each statement touches only rows where its column is still NULL, so numbers and totals
    // already stored survive. COUNT over no rows gives 0 but SUM gives NULL, so a report without
    // works ends with workCount 0 and workSum still NULL.
    for (const char* statement : {
             "UPDATE Report SET number = id WHERE number IS NULL",
             "UPDATE Account SET number = id WHERE number IS NULL",
             "UPDATE Report SET isExec = 0 WHERE isExec IS NULL",
             "UPDATE Report SET workCount = (SELECT COUNT(*) FROM Work WHERE Report.id = Work.report) "
             "WHERE workCount IS NULL",
             "UPDATE Report SET workSum = (SELECT SUM(Work.price * Work.count) FROM Work WHERE Report.id = "
             "Work.report) WHERE workSum IS NULL",
             "UPDATE Account SET materialCount = (SELECT COUNT(*) FROM Material WHERE Account.id = "
             "Material.account) WHERE materialCount IS NULL",
             "UPDATE Account SET materialSum = (SELECT SUM(Material.price * Material.count) FROM Material WHERE "
             "Account.id = Material.account) WHERE materialSum IS NULL",
         })
        c.exec(s(statement));
}

// Adds the uuid links beside the numeric ones, as NULL columns. The copying is left to step 36,
// which needs both these columns and the parents' own uuids from step 6.
void step35(Connection& c)
{
    add(c, "Room", "projectUUID", "TEXT");
    add(c, "Account", "projectUUID", "TEXT");
    add(c, "Report", "projectUUID", "TEXT");
    add(c, "Complex", "roomUUID", "TEXT");
    add(c, "Hole", "roomUUID", "TEXT");
    add(c, "Work", "projectUUID", "TEXT");
    add(c, "Work", "roomUUID", "TEXT");
    add(c, "Work", "reportUUID", "TEXT");
    add(c, "Material", "projectUUID", "TEXT");
    add(c, "Material", "roomUUID", "TEXT");
    add(c, "Material", "accountUUID", "TEXT");
    add(c, "WorkApplicability", "roomUUID", "TEXT");
    index(c, "i_projectUUID", "Room", "projectUUID");
    index(c, "i_projectUUID", "Account", "projectUUID");
    index(c, "i_projectUUID", "Report", "projectUUID");
    index(c, "i_roomUUID", "Complex", "roomUUID");
    index(c, "i_roomUUID", "Hole", "roomUUID");
    index(c, "i_projectUUID", "Work", "projectUUID");
    index(c, "i_roomUUID", "Work", "roomUUID");
    index(c, "i_reportUUID", "Work", "reportUUID");
    index(c, "i_projectUUID", "Material", "projectUUID");
    index(c, "i_roomUUID", "Material", "roomUUID");
    index(c, "i_accountUUID", "Material", "accountUUID");
    index(c, "i_roomUUID", "WorkApplicability", "roomUUID");
}

void step36(Connection& c)
{
    // Has to exist before the copies below, one of which writes it.
    add(c, "Work", "reportUUIDExec", "TEXT");
    add(c, "SettingMaterial", "version", "INTEGER DEFAULT 0");
    add(c, "SettingWork", "version", "INTEGER DEFAULT 0");
    copyParentUuid(c, "Room", "projectUUID", "Project", "project");
    copyParentUuid(c, "Account", "projectUUID", "Project", "project");
    copyParentUuid(c, "Report", "projectUUID", "Project", "project");
    copyParentUuid(c, "Work", "roomUUID", "Room", "room");
    copyParentUuid(c, "Work", "reportUUID", "Report", "report");
    copyParentUuid(c, "Work", "reportUUIDExec", "Report", "reportExec");
    copyParentUuid(c, "Material", "projectUUID", "Project", "project");
    copyParentUuid(c, "Material", "roomUUID", "Room", "room");
    copyParentUuid(c, "Material", "accountUUID", "Account", "account");
}

// Relies on step 37 having deleted the rooms without a project. A work in room 7 of a missing
// project still has its room until step 37 removes that room, and only then counts as an orphan
// here.
void step38(Connection& c)
{
    deleteOrphans(c, "Work", "Room", "room");
    deleteOrphans(c, "Material", "Room", "room");
    deleteOrphans(c, "Hole", "Room", "room");
    deleteOrphans(c, "Complex", "Room", "room");
    // Rows without a room are kept on purpose: step 46 uses them to hold figures per catalogue
    // section.
    deleteOrphans(c, "WorkApplicability", "Room", "room", "C.room IS NOT NULL AND ");
    deleteOrphans(c, "Account", "Project", "project");
    deleteOrphans(c, "Report", "Project", "project");
}

void step41(Connection& c)
{
    for (const char* table : {"SettingWork", "SettingMaterial", "SettingWorkMaterial", "SettingWorkGroup"})
        fillMissingUuids(c, table);
    // Accounts themselves get their missing uuids one step later, so step 42 repeats this copy.
    copyParentUuid(c, "Material", "accountUUID", "Account", "account");
}

// The accounts and reports must have their uuids before the copies below, or the children would
// take over empty links. This repairs what steps 36 and 41 copied from parents that had no uuid
// yet.
void step42(Connection& c)
{
    fillMissingUuids(c, "Account");
    fillMissingUuids(c, "Report");
    copyParentUuid(c, "Material", "accountUUID", "Account", "account");
    // Splits the links by the kind of report: reportUUID is taken from reports with isExec 0 and
    // reportUUIDExec from those with isExec 1. A work whose `report` names a report with isExec 1
    // therefore gets NULL in reportUUID. Step 32 has already turned a NULL isExec into 0, without
    // which neither test would match.
    copyParentUuid(c, "Work", "reportUUID", "Report", "report", " AND Report.isExec = 0");
    copyParentUuid(c, "Work", "reportUUIDExec", "Report", "reportExec", " AND Report.isExec = 1");
}

void step43(Connection& c)
{
    convertMillis(c, "Report", "dateCreate");
    convertMillis(c, "Report", "dateUpdate");
    convertMillis(c, "Account", "dateCreate");
    convertMillis(c, "Account", "dateUpdate");
    convertMillis(c, "Hole", "dateUpdate");
    convertMillis(c, "Material", "dateUpdate");
}

void step44(Connection& c)
{
    // One match among the four links, by id or by uuid, is enough to leave the work alone. When
    // all four find nothing, the report link is reset to 0 and its uuid to the empty text; the
    // work itself is kept, unlike the orphans of step 38.
    c.exec(QStringLiteral("UPDATE `Work` SET `report` = 0, `reportUUID` = '' WHERE id IN (SELECT W.id FROM Work W "
                          "LEFT JOIN Report R ON W.report = R.id OR W.reportExec = R.id OR W.reportUUID = R.uuid "
                          "OR W.reportUUIDExec = R.uuid WHERE R.id IS NULL)"));
    // The same for materials, with the account's id and uuid as the two links.
    c.exec(QStringLiteral("UPDATE `Material` SET `account` = 0, `accountUUID` = '' WHERE id IN (SELECT M.id FROM "
                          "Material M LEFT JOIN Account A ON M.account = A.id OR M.accountUUID = A.uuid "
                          "WHERE A.id IS NULL)"));
}

void step45(Connection& c)
{
    // datetime('now') gives UTC text in the same form that step 43 converts to, so the filled
    // dates sort together with the converted ones.
    for (const char* table : {"Report", "Account"})
        for (const char* column : {"dateCreate", "dateUpdate"})
            c.exec(QStringLiteral("UPDATE %1 SET %2 = datetime('now') WHERE %2 IS NULL").arg(s(table), s(column)));
    for (const char* table : {"Hole", "Material"})
        c.exec(QStringLiteral("UPDATE %1 SET dateUpdate = datetime('now') WHERE dateUpdate IS NULL").arg(s(table)));
}

void step46(Connection& c)
{
    deleteOrphans(c, "WorkApplicability", "Room", "room", "C.room IS NOT NULL AND ");
    // A row without a room stands for a whole catalogue section: its count becomes the number of
    // catalogue works with the same applicability, and 0 when there are none.
    c.exec(QStringLiteral("UPDATE WorkApplicability SET count = (SELECT COUNT(*) FROM SettingWork WHERE "
                          "WorkApplicability.applicability = SettingWork.applicability) WHERE room IS NULL"));
    c.exec(QStringLiteral("UPDATE WorkApplicability SET sum = 0 WHERE room IS NULL"));
}

void step47(Connection& c)
{
    // One row per duplicated uuid gets a new one; a third holder keeps sharing.
    const SqlRows rows = c.query(QStringLiteral("SELECT id, uuid FROM Work GROUP BY uuid HAVING count(uuid) > 1"));
    // The grouping gives one row for each shared uuid, with the id of one of its holders. If works
    // 3, 5 and 8 share a uuid, one of them gets a new one and the other two still match.
    // count(uuid) skips NULLs, so works without a uuid are not selected.
    for (const SqlRow& row : rows)
        c.execute(QStringLiteral("UPDATE Work SET uuid = ? WHERE id = ?"),
            {UuidGenerator::v4(), row.value(QStringLiteral("id"))});
}

void step48(Connection& c)
{
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `Push` (`uuid` TEXT PRIMARY KEY, `title` TEXT, `type` TEXT, "
                          "`data` TEXT, `promo` TEXT, `dateCreate` DATE)"));
    index(c, "i_uuid", "Push", "uuid");
}

void step51(Connection& c)
{
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `SettingApplicability` (`uuid` TEXT, `title` TEXT, "
                          "`dateUpdate` DATE, `count` INTEGER, `sort` INTEGER, `calc` TEXT)"));
    index(c, "i_uuid", "SettingApplicability", "uuid");
    index(c, "i_sort", "SettingApplicability", "sort");
    // Taken once, before the loop, so that the nine sections carry the same update time.
    const QString dateUpdate = dateTimeToText(DateTimeValue::now());
    for (const char* table : {"Work", "SettingWork", "WorkApplicability"})
        add(c, table, "applicability_uuid", "TEXT");
    for (const char* table : {"Work", "SettingWork", "WorkApplicability"})
        index(c, "i_applicability_uuid", table, "applicability_uuid");
    // Position 3, "Двери", is stored with sort 3 and its fixed uuid, and the works with
    // applicability 3 then get that uuid. The table has no unique key, so running this step twice
    // would store each section twice.
    for (int i = 0; i < static_cast<int>(kSections.size()); ++i) {
        const QString title = s(kSections[i].title);
        c.execute(QStringLiteral("INSERT INTO `SettingApplicability` (`title`, `uuid`, `dateUpdate`, `sort`, `calc`) "
                                 "VALUES (?, ?, ?, ?, ?)"),
            {title, s(kSections[i].uuid), dateUpdate, i, getCalcForApplicability(title)});
        // WorkApplicability also gets the new column in this step, but its values are written by
        // step 52, so a file already at version 51 receives them too.
        for (const char* table : {"Work", "SettingWork"})
            c.exec(QStringLiteral("UPDATE `%1` SET `applicability_uuid` = '%2' WHERE `applicability` = '%3'")
                       .arg(s(table), s(kSections[i].uuid))
                       .arg(i));
    }
}

void step52(Connection& c)
{
    for (int i = 0; i < static_cast<int>(kSections.size()); ++i)
        c.exec(QStringLiteral("UPDATE `WorkApplicability` SET `applicability_uuid` = '%1' WHERE `applicability` = '%2'")
                   .arg(s(kSections[i].uuid))
                   .arg(i));
}

// The uuid is that of the last entry of kSections and must stay equal to it. Rows carry it only
// after step 52, so steps 53 and 54 have to follow that one; running it twice gives the same
// titles.
const char* const kOtherWorksTitle = "UPDATE `WorkApplicability` SET `title` = 'Прочие работы' WHERE "
                                     "`applicability_uuid` = '115e6d20-5ea2-4c98-b7eb-c96aff240b14'";

void step55(Connection& c)
{
    const SqlRows rows = c.query(
        QStringLiteral("SELECT id, measurement FROM SettingMaterial WHERE unit IS NULL OR unit = ?"), {QString()});
    // Only materials without a unit are read, and the unit comes from their measurement: 7 gives
    // "лист", and a measurement that is no valid position gives "шт.".
    for (const SqlRow& row : rows)
        c.execute(QStringLiteral("UPDATE SettingMaterial SET unit = ? WHERE id = ?"),
            {russianUnitFor(row.value(QStringLiteral("measurement"))), row.value(QStringLiteral("id"))});
    // Runs after the loop so that the materials take over the units just filled in. A linked
    // material loses its own unit to the catalogue's, and gets NULL if the catalogue row is gone;
    // an unlinked one keeps what it had.
    c.exec(QStringLiteral("UPDATE Material SET unit = (SELECT unit FROM SettingMaterial WHERE SettingMaterial.id = "
                          "Material.settingMaterial) WHERE settingMaterial IS NOT NULL"));
}

// Works the other way round from step 55: here the unit's spelling decides the measurement. "РУЛ"
// gives 5, while "рулон" is not a key of unitCodes, so such a row keeps the measurement it had.
void step56(Connection& c)
{
    const SqlRows rows = c.query(
        QStringLiteral("SELECT id, unit FROM SettingMaterial WHERE unit IS NOT NULL AND unit != ?"), {QString()});
    const auto& codes = unitCodes();
    for (const SqlRow& row : rows) {
        const QVariant unit = row.value(QStringLiteral("unit"));
        // SQLite columns can hold values of another type than declared; a unit that is not text is
        // passed over, since its text form would not be a real spelling.
        if (unit.typeId() != QMetaType::QString)
            continue;
        const auto found = codes.constFind(unit.toString());
        if (found != codes.constEnd())
            c.execute(QStringLiteral("UPDATE SettingMaterial SET measurement = ? WHERE id = ?"),
                {found.value(), row.value(QStringLiteral("id"))});
    }
}

void step60(Connection& c)
{
    // Made without `deadline`, which step 66 adds. ReworkWork below takes its whole current
    // description, so a column added to that description later would appear here already, and its
    // own step must accept that, as add() does.
    c.exec(createStatementUpTo(QStringLiteral("Rework"), QStringLiteral("deadline"), true));
    c.exec(createStatementUpTo(QStringLiteral("ReworkWork"), QString(), true));
    index(c, "i_projectUUID", "Rework", "projectUUID");
    index(c, "i_uuid", "Rework", "uuid");
    index(c, "i_reworkUUID", "ReworkWork", "reworkUUID");
    index(c, "i_workUUID", "ReworkWork", "workUUID");
    // Allows a work to appear once in a rework; inserting the same pair again breaks the
    // constraint.
    c.exec(QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS `i_rework_work_unique` ON `ReworkWork` (`reworkUUID`, `workUUID`)"));
}

void step61(Connection& c)
{
    add(c, "Project", "hasContract", "INTEGER DEFAULT 0");
    for (const char* column : {"passportSeries", "passportNumber", "passportIssued", "passportDate", "passportCode"})
        add(c, "Project", column, "TEXT");
}

void step63(Connection& c)
{
    for (const char* column : {"clientInn", "clientKpp", "clientOgrn", "clientAddress", "clientBank", "clientPayment",
             "clientCorr", "clientBik"})
        add(c, "Project", column, "TEXT");
}

void step65(Connection& c)
{
    for (const char* column : {"contractPrepayment1", "contractPrepayment2", "contractPrepayment3",
             "contractTerminationDate", "contractAdditionalInfo"})
        add(c, "Project", column, "TEXT");
}

void step69(Connection& c)
{
    // The columns from `groupType` on are left out of both tables, to be added by the steps that
    // follow, so the tables first look as they did at version 69.
    c.exec(createStatementUpTo(QStringLiteral("Income"), QStringLiteral("groupType"), true));
    c.exec(createStatementUpTo(QStringLiteral("Expense"), QStringLiteral("groupType"), true));
    index(c, "i_income_projectUUID", "Income", "projectUUID");
    index(c, "i_income_accountUUID", "Income", "accountUUID");
    index(c, "i_expense_projectUUID", "Expense", "projectUUID");
    index(c, "i_expense_roomUUID", "Expense", "roomUUID");
}

void step70(Connection& c)
{
    add(c, "Income", "groupType", "INTEGER DEFAULT 0");
    add(c, "Income", "reportUUID", "TEXT");
    add(c, "Expense", "groupType", "INTEGER DEFAULT 0");
    // The default has just put 0 into the existing rows, so the condition takes in all that were
    // not set otherwise. Source type 5 gives group 1, types 0 to 4 stay at 0, and another number
    // or NULL falls to 2.
    c.exec(QStringLiteral("UPDATE `Income` SET groupType = CASE WHEN sourceType = 5 THEN 1 WHEN sourceType IN "
                          "(0,1,2,3,4) THEN 0 ELSE 2 END WHERE groupType IS NULL OR groupType = 0"));
    // The same by category: 2 gives group 1, 3 gives 0, and 4, which is in neither list, gives 2.
    c.exec(QStringLiteral("UPDATE `Expense` SET groupType = CASE WHEN category IN (0,2,6) THEN 1 WHEN category IN "
                          "(1,3,5) THEN 0 ELSE 2 END WHERE groupType IS NULL OR groupType = 0"));
    index(c, "i_income_reportUUID", "Income", "reportUUID");
}

void step71(Connection& c)
{
    add(c, "Income", "isEdited", "INTEGER DEFAULT 0");
    add(c, "Expense", "isEdited", "INTEGER DEFAULT 0");
    c.exec(QStringLiteral("UPDATE `Income` SET isEdited = 1"));
    c.exec(QStringLiteral("UPDATE `Expense` SET isEdited = 1"));
    // Marks the projects that have an income or an expense as edited, just as the rows themselves
    // are marked above. Step 72 depends on this: it writes no base version for a marked project.
    // The NULL project links are filtered out, and UNION removes the repeats.
    c.exec(QStringLiteral("UPDATE `Project` SET isEdited = 1 WHERE uuid IN (SELECT projectUUID FROM `Income` WHERE "
                          "projectUUID IS NOT NULL UNION SELECT projectUUID FROM `Expense` WHERE projectUUID IS NOT "
                          "NULL)"));
}

// The version each project's server copy was last known at: a project without an
// unsent edit is level with the server's copy at its own version; of one with an
// edit the version it started from is not known, and none is written.
void step72(Connection& c)
{
    c.exec(createStatementUpTo(QStringLiteral("ProjectSyncBase"), QString(), true));
    // A project at version 5 with no edit gets a base of 5; one marked by step 71 gets no row. A
    // NULL edit mark counts as no edit, and a NULL version as 1, which is the default step 34
    // gives. Projects without a uuid are left out, as nothing would identify their row.
    c.exec(QStringLiteral("INSERT OR IGNORE INTO `ProjectSyncBase` (uuid, version) SELECT uuid, COALESCE(version, "
                          "1) FROM `Project` WHERE COALESCE(isEdited, 0) <= 0 AND uuid IS NOT NULL AND uuid != ''"));
}

// The catalogue's works and materials keep the same note as the projects, and a
// catalogue material gets the edit mark the works have: a work without an unsent
// edit is level with the server's copy at its own version; the materials had no mark,
// so each is taken as level with the server at the version it holds.
void step73(Connection& c)
{
    // Present already in a file that has come through step 36, where add() created it; this call
    // then changes nothing.
    add(c, "SettingMaterial", "version", "INTEGER DEFAULT 0");
    add(c, "SettingMaterial", "isEdited", "INTEGER DEFAULT 0");
    c.exec(createStatementUpTo(QStringLiteral("SettingWorkSyncBase"), QString(), true));
    c.exec(createStatementUpTo(QStringLiteral("SettingMaterialSyncBase"), QString(), true));
    // A missing version counts as 0 here and not 1 as for projects, matching the default the
    // catalogue columns were added with.
    c.exec(
        QStringLiteral("INSERT OR IGNORE INTO `SettingWorkSyncBase` (uuid, version) SELECT uuid, COALESCE(version, "
                       "0) FROM `SettingWork` WHERE COALESCE(isEdited, 0) <= 0 AND uuid IS NOT NULL AND uuid != ''"));
    c.exec(QStringLiteral("INSERT OR IGNORE INTO `SettingMaterialSyncBase` (uuid, version) SELECT uuid, "
                          "COALESCE(version, 0) FROM `SettingMaterial` WHERE uuid IS NOT NULL AND uuid != ''"));
}

// The stages and the catalogue sections count their saves (a version) and keep the
// same note as the works: each is taken as level with the server's copy at the version
// it holds, as the materials were (they had no mark either).
void step74(Connection& c)
{
    // The new columns give existing rows version 0, so the notes written below start at 0 for
    // them. The columns must come first because the inserts read them.
    add(c, "Steps", "version", "INTEGER DEFAULT 0");
    add(c, "SettingApplicability", "version", "INTEGER DEFAULT 0");
    c.exec(createStatementUpTo(QStringLiteral("SettingStepSyncBase"), QString(), true));
    c.exec(createStatementUpTo(QStringLiteral("SettingApplicabilitySyncBase"), QString(), true));
    c.exec(QStringLiteral("INSERT OR IGNORE INTO `SettingStepSyncBase` (uuid, version) SELECT uuid, COALESCE(version, "
                          "0) FROM `Steps` WHERE uuid IS NOT NULL AND uuid != ''"));
    c.exec(QStringLiteral("INSERT OR IGNORE INTO `SettingApplicabilitySyncBase` (uuid, version) SELECT uuid, "
                          "COALESCE(version, 0) FROM `SettingApplicability` WHERE uuid IS NOT NULL AND uuid != ''"));
}

// The uploads the server refused for good, so that they are not sent again unchanged.
void step75(Connection& c)
{
    c.exec(createStatementUpTo(QStringLiteral("ProjectUploadRefusal"), QString(), true));
}

using Step = std::function<void(Connection&)>;

// The list must stay in ascending order, because runSteps goes through it as it stands and does
// not sort. Versions 7, 12, 26, 49 and 64 have no step, as nothing has to be done for them. A new
// step goes at the end with a higher number, and Schema::kVersion must reach that number or
// onUpgrade will not run it.
const std::vector<std::pair<int, Step>>& steps()
{
    static const std::vector<std::pair<int, Step>> all = {
        {2, step2},
        {3, step3},
        {4, step4},
        {5, step5},
        {6, step6},
        {8, [](Connection& c) { add(c, "Project", "isDemo", "INT"); }},
        {9,
            [](Connection& c) {
                c.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS `i_isGroup_isTop_title` ON `SettingWork` (`isGroup`, "
                                      "`isTop`, `title`)"));
            }},
        {10,
            [](Connection& c) {
                c.exec(QStringLiteral(
                    "CREATE INDEX IF NOT EXISTS `i_type_applicability` ON `SettingWork` (`type`, `applicability`)"));
            }},
        {11, [](Connection& c) { c.exec(s(kDeletesTable)); }},
        {13, step13},
        {14, step14},
        {15, [](Connection& c) { add(c, "Project", "percentExec", "INTEGER"); }},
        {16, step16},
        {17,
            [](Connection& c) {
                add(c, "Steps", "sort", "LONG");
                // Gives the existing stages a first order by id, since the new column would
                // otherwise be NULL for them.
                c.exec(QStringLiteral("UPDATE `Steps` SET `sort` = `id`"));
            }},
        {18, step18},
        {19,
            [](Connection& c) {
                add(c, "Project", "status", "LONG");
                c.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS `i_title_status_dateCreate` ON `Project` (`title`, "
                                      "`status`, `dateCreate`)"));
            }},
        {20, step20},
        {21, step21},
        {22, step22},
        {23,
            [](Connection& c) {
                add(c, "Project", "photo", "TEXT");
                add(c, "Room", "photo", "TEXT");
            }},
        {24,
            [](Connection& c) {
                add(c, "Work", "priceExec", "REAL");
                add(c, "Work", "reportExec", "INTEGER");
            }},
        {25, step25},
        {27,
            [](Connection& c) {
                add(c, "Report", "number", "INTEGER");
                add(c, "Account", "number", "INTEGER");
            }},
        {28, step28},
        {29,
            [](Connection& c) {
                // A plain ALTER, not add(): it throws if the column is there already, and nothing
                // here catches that.
                c.exec(QStringLiteral("ALTER TABLE `SettingMaterial` ADD COLUMN `code` TEXT"));
                c.exec(s(kMaterialCode));
            }},
        {30, [](Connection& c) { c.exec(s(kMaterialCode)); }},
        {31, [](Connection& c) { c.exec(QStringLiteral("UPDATE Project SET status = 0 WHERE status IS NULL")); }},
        {32, step32},
        {33,
            [](Connection& c) {
                for (const char* column : {"squareFloorHole", "squareWallHole", "squareCeilingHole"})
                    add(c, "Room", column, "REAL DEFAULT 0.0");
            }},
        {34, [](Connection& c) { add(c, "Project", "version", "INTEGER DEFAULT 1"); }},
        {35, step35},
        {36, step36},
        {37, [](Connection& c) { deleteOrphans(c, "Room", "Project", "project"); }},
        {38, step38},
        {39, [](Connection& c) { add(c, "Project", "isEdited", "INTEGER DEFAULT 0"); }},
        {40, [](Connection& c) { add(c, "SettingWork", "isEdited", "INTEGER DEFAULT 0"); }},
        {41, step41},
        {42, step42},
        {43, step43},
        {44, step44},
        {45, step45},
        {46, step46},
        {47, step47},
        {48, step48},
        {50,
            [](Connection& c) {
                for (const char* column : {"wallThickness", "ceilingThickness", "floorThickness"})
                    add(c, "Room", column, "REAL");
            }},
        {51, step51},
        {52, step52},
        {53, [](Connection& c) { c.exec(s(kOtherWorksTitle)); }},
        {54, [](Connection& c) { c.exec(s(kOtherWorksTitle)); }},
        {55, step55},
        {56, step56},
        {57, [](Connection& c) { add(c, "Push", "isRead", "INTEGER DEFAULT 0"); }},
        {58,
            [](Connection& c) {
                // Must come before the next statement, which finds the catalogue materials by the
                // unit written here.
                c.exec(
                    QStringLiteral("UPDATE SettingMaterial SET unit = 'шт.' WHERE measurement = 1 AND unit = 'м.кв.'"));
                // Carries the unit over to the materials linked to those catalogue rows. It also
                // reaches rows that had measurement 1 and "шт." beforehand, because the two can no
                // longer be told apart.
                c.exec(QStringLiteral("UPDATE Material SET unit = 'шт.' WHERE settingMaterial IN (SELECT id FROM "
                                      "SettingMaterial WHERE measurement = 1 AND unit = 'шт.')"));
            }},
        {59,
            [](Connection& c) {
                add(c, "Report", "status", "INTEGER DEFAULT 0");
                // The default covers rows only when the column is added now; if it existed before,
                // NULLs in it are still possible and are cleared here.
                c.exec(QStringLiteral("UPDATE Report SET status = 0 WHERE status IS NULL"));
            }},
        {60, step60},
        {61, step61},
        {62,
            [](Connection& c) {
                add(c, "Project", "contractTerm", "TEXT");
                add(c, "Project", "contractDayType", "TEXT");
            }},
        {63, step63},
        {65, step65},
        {66, [](Connection& c) { add(c, "Rework", "deadline", "TEXT"); }},
        {67, [](Connection& c) { add(c, "Project", "clientResponsiblePerson", "TEXT"); }},
        {68, [](Connection& c) { add(c, "Project", "contractType", "TEXT"); }},
        {69, step69},
        {70, step70},
        {71, step71},
        {72, step72},
        {73, step73},
        {74, step74},
        {75, step75},
    };
    return all;
}

} // namespace

// Has the signature of DatabaseProvider::UpgradeCallback. The target is Schema::kVersion whatever
// newVersion says, so a caller that wants to stop at an earlier version has to use runSteps.
void onUpgrade(Connection& connection, int oldVersion, int newVersion)
{
    Q_UNUSED(newVersion); // every step above the stored version runs
    runSteps(connection, oldVersion, Schema::kVersion);
}

// Runs the steps above fromVersion up to and including toVersion: from 6 to 9 it runs 8 and 9, and
// with equal versions nothing. If a step throws, the later ones do not run and the work of the
// earlier ones is not undone here.
void runSteps(Connection& connection, int fromVersion, int toVersion)
{
    for (const auto& [number, step] : steps())
        if (fromVersion < number && number <= toVersion)
            step(connection);
}

// SQLite answers table_info for an unknown table with no rows, so a missing table looks the same
// as a missing column. The comparison minds letter case, which SQLite's own column names do not,
// so the name must be spelled as in the table.
bool columnExists(Connection& connection, const QString& table, const QString& column)
{
    try {
        for (const SqlRow& row : connection.query(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            if (row.value(QStringLiteral("name")).toString() == column)
                return true;
    } catch (const DbError&) {
    }
    // A failed query also ends up here as "not there"; addColumnIfNotExists then tries the ALTER,
    // and a lasting problem shows up as that statement's error.
    return false;
}

// The type text goes into the statement as it is, so it may carry a default, as in "INTEGER
// DEFAULT 0"; existing rows then read as 0, and without a default as NULL. A missing table makes
// the ALTER throw. The names are not escaped, so they must come from code and not from user input.
void addColumnIfNotExists(Connection& connection, const QString& table, const QString& column, const QString& type)
{
    if (!columnExists(connection, table, column))
        connection.exec(QStringLiteral("ALTER TABLE `%1` ADD COLUMN `%2` %3").arg(table, column, type));
}

// Gives the JSON text that step 51 stores in a section's `calc` column. The title must match
// exactly: five of the nine built-in sections have an entry of their own, and the other four, such
// as "Сантехника", get the plain count, as does an unknown title.
QString getCalcForApplicability(const QString& title)
{
    static const QHash<QString, QString> calcs = {
        {s("Потолок"), s(R"({"0": "ceil_perimeter", "1": "ceil_area", "4": "ceil_thickness"})")},
        {s("Стены"), s(R"({"0": "wall_perimeter", "1": "wall_area", "4": "wall_thickness"})")},
        {s("Пол"), s(R"({"0": "floor_perimeter", "1": "floor_area", "4": "floor_thickness"})")},
        {s("Двери"), s(R"({"0": "hole_door_perimeter", "1": "hole_door_area", "2": "door_count"})")},
        {s("Окна"), s(R"({"0": "window_perimeter", "1": "window_area", "2": "window_count"})")},
    };
    return calcs.value(title, s(R"({"0": "count", "1": "count"})"));
}

// The position in this list is the number stored as a material's measurement, so the order must
// not change and a new unit belongs at the end. Inserting one in the middle would give stored
// numbers another unit.
const QStringList& russianMaterialUnits()
{
    static const QStringList units = {s("кг"), s("кв.м."), s("п.м."), s("шт."), s("мешок"), s("рулон"), s("ведро"),
        s("лист"), s("упаковка"), s("л"), s("куб.м.")};
    return units;
}

// Creates the tables as they were at version 1, so that runSteps from 1 can add the rest: Work
// stops before `step`, which step 4 adds. There is no IF NOT EXISTS, so a database that already
// holds one of these tables makes it throw.
void createBaseTables(Connection& connection)
{
    for (const auto& [table, firstLater] : kBaseTables)
        connection.exec(createStatementUpTo(s(table), s(firstLater), false));
}

} // namespace DatabaseUpgrade
