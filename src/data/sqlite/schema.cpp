#include "data/sqlite/schema.h"

#include "data/sqlite/connection.h"
#include "domain/entities/account_entity.h"
#include "domain/entities/applicability_entity.h"
#include "domain/entities/complex_entity.h"
#include "domain/entities/delete_entity.h"
#include "domain/entities/expense_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/income_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/push_entity.h"
#include "domain/entities/report_entity.h"
#include "domain/entities/rework_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_room_entity.h"
#include "domain/entities/setting_rubric_entity.h"
#include "domain/entities/setting_step_entity.h"
#include "domain/entities/setting_work_group_entity.h"
#include "domain/entities/setting_work_material_entity.h"
#include "domain/entities/work_entity.h"

QString SchemaTable::createStatement() const
{
    QStringList parts;
    for (const SchemaColumn& column : columns)
        parts << QStringLiteral("\"%1\" %2").arg(column.name, column.declaration);
    parts << constraints;
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)").arg(name, parts.join(QStringLiteral(", ")));
}

bool SchemaTable::hasColumn(const QString& column) const
{
    for (const SchemaColumn& c : columns)
        if (c.name == column)
            return true;
    return false;
}

QString SchemaIndex::createStatement() const
{
    // A column may be followed by its order (" DESC", for an index read in a search's
    // own order) or its collation (" COLLATE NOCASE", for a look-up in any letter case).
    QStringList quoted;
    for (const QString& c : columns) {
        const qsizetype blank = c.indexOf(QLatin1Char(' '));
        quoted << (blank < 0 ? QStringLiteral("\"%1\"").arg(c)
                             : QStringLiteral("\"%1\"%2").arg(c.left(blank), c.mid(blank)));
    }
    return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON \"%3\" (%4)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name, table, quoted.join(QStringLiteral(", ")));
}

namespace Schema {

const std::vector<SchemaTable>& tables()
{
    // In the order the tables were first created. A table that a record reads comes
    // from that record's definition; the others are listed here until a record
    // reads them.
    static const std::vector<SchemaTable> all = {
        tableOf(ProjectFields::definition()),
        tableOf(RoomFields::definition()),
        tableOf(WorkFields::definition()),
        tableOf(MaterialFields::definition()),
        tableOf(HoleFields::definition()),
        tableOf(ComplexFields::definition()),
        tableOf(ApplicabilityFields::definition()),
        tableOf(AccountFields::definition()),
        tableOf(ReportFields::definition()),
        tableOf(ReworkFields::definition()),
        {"ReworkWork",
            {
                {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                {"reworkUUID", "TEXT"},
                {"workUUID", "TEXT"},
                {"dateCreate", "DATE"},
            },
            {QStringLiteral("FOREIGN KEY(reworkUUID) REFERENCES Rework(uuid)"),
                QStringLiteral("FOREIGN KEY(workUUID) REFERENCES Work(uuid)")}},
        tableOf(IncomeFields::definition()),
        tableOf(ExpenseFields::definition()),
        tableOf(SettingWorkFields::definition()),
        tableOf(SettingWorkGroupFields::definition()),
        tableOf(SettingWorkMaterialFields::definition()),
        tableOf(SettingMaterialFields::definition()),
        tableOf(SettingStepFields::definition()),
        tableOf(SettingRoomFields::definition()),
        tableOf(SettingRubricEntity::definition()),
        tableOf(SettingApplicabilityEntity::definition()),
        tableOf(DeleteEntity::definition()),
        tableOf(PushRow::definition()),
        {"SettingWorkRubric",
            {
                {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                {"title", "TEXT"},
                {"uuid", "TEXT"},
            },
            {}},
        {"SettingDocument",
            {
                {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                {"title", "TEXT"},
                {"uuid", "TEXT"},
                {"name", "TEXT"},
                {"dateUpdate", "DATE"},
            },
            {}},
        // Per project, the version of the server's copy that the project here was
        // last brought level with: the copy a download stored, or the one an
        // accepted upload sent. A download that brings another version while the
        // project holds an unsent edit found the server's copy changed meanwhile.
        {"ProjectSyncBase",
            {
                {"uuid", "TEXT PRIMARY KEY NOT NULL"},
                {"version", "INTEGER NOT NULL"},
            },
            {}},
        // The same for the catalogue works (each group member is a work of its own)
        // and the catalogue materials.
        {"SettingWorkSyncBase",
            {
                {"uuid", "TEXT PRIMARY KEY NOT NULL"},
                {"version", "INTEGER NOT NULL"},
            },
            {}},
        {"SettingMaterialSyncBase",
            {
                {"uuid", "TEXT PRIMARY KEY NOT NULL"},
                {"version", "INTEGER NOT NULL"},
            },
            {}},
        // And the stages and the catalogue sections.
        {"SettingStepSyncBase",
            {
                {"uuid", "TEXT PRIMARY KEY NOT NULL"},
                {"version", "INTEGER NOT NULL"},
            },
            {}},
        {"SettingApplicabilitySyncBase",
            {
                {"uuid", "TEXT PRIMARY KEY NOT NULL"},
                {"version", "INTEGER NOT NULL"},
            },
            {}},
        // Per project, the upload the server refused for good (its status): the
        // version and update time sent, the version of the program that sent it, and
        // the bytes of the record. The uploads leave the project out while the first
        // three stay as they are, and, refused as too large, while its record is not
        // smaller.
        {"ProjectUploadRefusal",
            {
                {"uuid", "TEXT PRIMARY KEY NOT NULL"},
                {"version", "INTEGER NOT NULL"},
                {"dateUpdate", "TEXT"},
                {"status", "INTEGER NOT NULL"},
                {"program", "TEXT NOT NULL"},
                {"bytes", "INTEGER NOT NULL DEFAULT 0"},
            },
            {}},
    };
    return all;
}

const std::vector<SchemaIndex>& indexes()
{
    // Index names are one name space in the file: each name exists once, on the
    // table where it was first created.
    static const std::vector<SchemaIndex> all = {
        {"i_account", "Material", {"account"}},
        {"i_step", "Work", {"step"}},
        {"i_uuid", "Account", {"uuid"}},
        {"i_isGroup_isTop_title", "SettingWork", {"isGroup", "isTop", "title"}},
        {"i_type_applicability", "SettingWork", {"type", "applicability"}},
        {"i_uri", "SettingMaterial", {"uri"}},
        {"i_rubricId", "SettingMaterial", {"rubricId"}},
        {"i_title_status_dateCreate", "Project", {"title", "status", "dateCreate"}},
        {"i_projectUUID", "Room", {"projectUUID"}},
        {"i_roomUUID", "Complex", {"roomUUID"}},
        {"i_reportUUID", "Work", {"reportUUID"}},
        {"i_accountUUID", "Material", {"accountUUID"}},
        {"i_sort", "SettingApplicability", {"sort"}},
        {"i_applicability_uuid", "Work", {"applicability_uuid"}},
        {"i_reworkUUID", "ReworkWork", {"reworkUUID"}},
        {"i_workUUID", "ReworkWork", {"workUUID"}},
        {"i_rework_work_unique", "ReworkWork", {"reworkUUID", "workUUID"}, true},
        {"i_income_projectUUID", "Income", {"projectUUID"}},
        {"i_income_accountUUID", "Income", {"accountUUID"}},
        {"i_expense_projectUUID", "Expense", {"projectUUID"}},
        {"i_expense_roomUUID", "Expense", {"roomUUID"}},
        {"i_income_reportUUID", "Income", {"reportUUID"}},
    };
    return all;
}

const std::vector<SchemaIndex>& lookupIndexes()
{
    static const std::vector<SchemaIndex> all = {
        {"i_lookup_room_project", "Room", {"project"}},
        {"i_lookup_work_room", "Work", {"room"}},
        {"i_lookup_material_room", "Material", {"room"}},
        {"i_lookup_hole_room", "Hole", {"room"}},
        {"i_lookup_complex_room", "Complex", {"room"}},
        {"i_lookup_applicability_room", "WorkApplicability", {"room"}},
        {"i_lookup_project_uuid", "Project", {"uuid"}},
        {"i_lookup_room_uuid", "Room", {"uuid"}},
        {"i_lookup_work_uuid", "Work", {"uuid"}},
        {"i_lookup_material_uuid", "Material", {"uuid"}},
        {"i_lookup_hole_uuid", "Hole", {"uuid"}},
        {"i_lookup_complex_uuid", "Complex", {"uuid"}},
        {"i_lookup_applicability_uuid", "WorkApplicability", {"uuid"}},
        {"i_lookup_report_uuid", "Report", {"uuid"}},
        {"i_lookup_income_uuid", "Income", {"uuid"}},
        {"i_lookup_expense_uuid", "Expense", {"uuid"}},
        {"i_lookup_setting_work_uuid", "SettingWork", {"uuid"}},
        {"i_lookup_setting_material_uuid", "SettingMaterial", {"uuid"}},
        // The works search's order (groups, then top works, then by title) read from
        // the index instead of sorting every row found. Equal titles come newest
        // first, as they did when the search sorted them.
        {"i_lookup_setting_work_order", "SettingWork", {"isGroup DESC", "isTop DESC", "title", "id DESC"}},
        {"i_lookup_push_date", "Push", {"dateCreate"}}, // the messages' pages, newest first
        // The sync bases are looked up by uuid in any letter case (SyncBaseDao): without
        // an index of that collation every look-up reads the whole table, once per
        // record of a downloaded page.
        {"i_lookup_project_base_uuid", "ProjectSyncBase", {"uuid COLLATE NOCASE"}},
        {"i_lookup_setting_work_base_uuid", "SettingWorkSyncBase", {"uuid COLLATE NOCASE"}},
        {"i_lookup_setting_material_base_uuid", "SettingMaterialSyncBase", {"uuid COLLATE NOCASE"}},
    };
    return all;
}

void ensureLookupIndexes(Connection& connection)
{
    // One transaction: a new file writes them in one commit.
    connection.transaction([](Connection& c) {
        for (const SchemaIndex& index : lookupIndexes())
            if (c.hasTable(index.table))
                c.exec(index.createStatement());
    });
}

const SchemaTable* table(const QString& name)
{
    for (const SchemaTable& t : tables())
        if (t.name == name)
            return &t;
    return nullptr;
}

void create(Connection& connection)
{
    for (const SchemaTable& t : tables())
        connection.exec(t.createStatement());
    for (const SchemaIndex& index : indexes())
        connection.exec(index.createStatement());
}

} // namespace Schema
