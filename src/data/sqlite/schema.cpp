#include "data/sqlite/schema.h"

#include "data/sqlite/connection.h"
#include "domain/entities/applicability_entity.h"
#include "domain/entities/complex_entity.h"
#include "domain/entities/delete_entity.h"
#include "domain/entities/hole_entity.h"
#include "domain/entities/material_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/setting_applicability_entity.h"
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_room_entity.h"
#include "domain/entities/setting_rubric_entity.h"
#include "domain/entities/setting_step_entity.h"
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
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QStringLiteral("\"%1\"").arg(c);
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
        {QStringLiteral("Account"), {
            {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
            {QStringLiteral("dateCreate"), QStringLiteral("DATE")},
            {QStringLiteral("project"), QStringLiteral("LONG")},
            {QStringLiteral("uuid"), QStringLiteral("TEXT")},
            {QStringLiteral("dateUpdate"), QStringLiteral("DATE")},
            {QStringLiteral("materialCount"), QStringLiteral("LONG")},
            {QStringLiteral("materialSum"), QStringLiteral("REAL")},
            {QStringLiteral("number"), QStringLiteral("INTEGER")},
            {QStringLiteral("projectUUID"), QStringLiteral("TEXT")},
        }, {QStringLiteral("FOREIGN KEY(project) REFERENCES Project(id)")}},
        {QStringLiteral("Report"), {
            {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
            {QStringLiteral("project"), QStringLiteral("INTEGER")},
            {QStringLiteral("dateCreate"), QStringLiteral("DATE")},
            {QStringLiteral("uuid"), QStringLiteral("TEXT")},
            {QStringLiteral("dateUpdate"), QStringLiteral("DATE")},
            {QStringLiteral("workCount"), QStringLiteral("LONG")},
            {QStringLiteral("workSum"), QStringLiteral("REAL")},
            {QStringLiteral("isExec"), QStringLiteral("INTEGER")},
            {QStringLiteral("number"), QStringLiteral("INTEGER")},
            {QStringLiteral("projectUUID"), QStringLiteral("TEXT")},
            {QStringLiteral("status"), QStringLiteral("INTEGER DEFAULT 0")},
        }, {}},
        {QStringLiteral("Rework"), {
            {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
            {QStringLiteral("projectUUID"), QStringLiteral("TEXT")},
            {QStringLiteral("dateCreate"), QStringLiteral("DATE")},
            {QStringLiteral("workCount"), QStringLiteral("INTEGER")},
            {QStringLiteral("workSum"), QStringLiteral("REAL")},
            {QStringLiteral("number"), QStringLiteral("INTEGER")},
            {QStringLiteral("status"), QStringLiteral("INTEGER DEFAULT 0")},
            {QStringLiteral("uuid"), QStringLiteral("TEXT")},
            {QStringLiteral("dateUpdate"), QStringLiteral("DATE")},
            {QStringLiteral("deadline"), QStringLiteral("TEXT")},
        }, {QStringLiteral("FOREIGN KEY(projectUUID) REFERENCES Project(uuid)")}},
        {QStringLiteral("ReworkWork"), {
            {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
            {QStringLiteral("reworkUUID"), QStringLiteral("TEXT")},
            {QStringLiteral("workUUID"), QStringLiteral("TEXT")},
            {QStringLiteral("dateCreate"), QStringLiteral("DATE")},
        }, {QStringLiteral("FOREIGN KEY(reworkUUID) REFERENCES Rework(uuid)"), QStringLiteral("FOREIGN KEY(workUUID) REFERENCES Work(uuid)")}},
        {QStringLiteral("Income"), {
            {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
            {QStringLiteral("uuid"), QStringLiteral("TEXT")},
            {QStringLiteral("projectUUID"), QStringLiteral("TEXT")},
            {QStringLiteral("date"), QStringLiteral("TEXT")},
            {QStringLiteral("sourceType"), QStringLiteral("INTEGER")},
            {QStringLiteral("sum"), QStringLiteral("REAL")},
            {QStringLiteral("paidSum"), QStringLiteral("REAL")},
            {QStringLiteral("paidDate"), QStringLiteral("TEXT")},
            {QStringLiteral("paymentMethod"), QStringLiteral("INTEGER")},
            {QStringLiteral("status"), QStringLiteral("INTEGER")},
            {QStringLiteral("accountUUID"), QStringLiteral("TEXT")},
            {QStringLiteral("comment"), QStringLiteral("TEXT")},
            {QStringLiteral("dateCreate"), QStringLiteral("TEXT")},
            {QStringLiteral("dateUpdate"), QStringLiteral("TEXT")},
            {QStringLiteral("groupType"), QStringLiteral("INTEGER DEFAULT 0")},
            {QStringLiteral("reportUUID"), QStringLiteral("TEXT")},
            {QStringLiteral("isEdited"), QStringLiteral("INTEGER DEFAULT 0")},
        }, {}},
        {QStringLiteral("Expense"), {
            {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
            {QStringLiteral("uuid"), QStringLiteral("TEXT")},
            {QStringLiteral("projectUUID"), QStringLiteral("TEXT")},
            {QStringLiteral("date"), QStringLiteral("TEXT")},
            {QStringLiteral("category"), QStringLiteral("INTEGER")},
            {QStringLiteral("contractor"), QStringLiteral("TEXT")},
            {QStringLiteral("sum"), QStringLiteral("REAL")},
            {QStringLiteral("paid"), QStringLiteral("INTEGER")},
            {QStringLiteral("paymentMethod"), QStringLiteral("INTEGER")},
            {QStringLiteral("comment"), QStringLiteral("TEXT")},
            {QStringLiteral("photoPath"), QStringLiteral("TEXT")},
            {QStringLiteral("roomUUID"), QStringLiteral("TEXT")},
            {QStringLiteral("dateCreate"), QStringLiteral("TEXT")},
            {QStringLiteral("dateUpdate"), QStringLiteral("TEXT")},
            {QStringLiteral("groupType"), QStringLiteral("INTEGER DEFAULT 0")},
            {QStringLiteral("isEdited"), QStringLiteral("INTEGER DEFAULT 0")},
        }, {}},
        {QStringLiteral("SettingWork"), {
            {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
            {QStringLiteral("title"), QStringLiteral("TEXT")},
            {QStringLiteral("type"), QStringLiteral("INTEGER")},
            {QStringLiteral("applicability"), QStringLiteral("INTEGER")},
            {QStringLiteral("measurement"), QStringLiteral("INTEGER")},
            {QStringLiteral("isTop"), QStringLiteral("INTEGER")},
            {QStringLiteral("sill"), QStringLiteral("INTEGER")},
            {QStringLiteral("isDefault"), QStringLiteral("INTEGER")},
            {QStringLiteral("price"), QStringLiteral("REAL")},
            {QStringLiteral("isGroup"), QStringLiteral("INT")},
            {QStringLiteral("step"), QStringLiteral("LONG")},
            {QStringLiteral("uuid"), QStringLiteral("TEXT")},
            {QStringLiteral("dateUpdate"), QStringLiteral("DATE")},
            {QStringLiteral("priceExec"), QStringLiteral("REAL")},
            {QStringLiteral("materialCount"), QStringLiteral("INTEGER")},
            {QStringLiteral("worksCount"), QStringLiteral("INTEGER")},
            {QStringLiteral("version"), QStringLiteral("INTEGER DEFAULT 0")},
            {QStringLiteral("isEdited"), QStringLiteral("INTEGER DEFAULT 0")},
            {QStringLiteral("applicability_uuid"), QStringLiteral("TEXT")},
        }, {}},
        {QStringLiteral("SettingWorkGroup"), {
            {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
            {QStringLiteral("groupId"), QStringLiteral("LONG")},
            {QStringLiteral("settingWork"), QStringLiteral("LONG")},
            {QStringLiteral("materialCount"), QStringLiteral("INTEGER")},
            {QStringLiteral("uuid"), QStringLiteral("TEXT")},
            {QStringLiteral("dateUpdate"), QStringLiteral("DATE")},
        }, {QStringLiteral("FOREIGN KEY (`groupId`) REFERENCES SettingWork(id)")}},
        {QStringLiteral("SettingWorkMaterial"), {
            {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
            {QStringLiteral("settingWork"), QStringLiteral("INTEGER")},
            {QStringLiteral("settingMaterial"), QStringLiteral("INTEGER")},
            {QStringLiteral("consumption"), QStringLiteral("REAL")},
            {QStringLiteral("unit"), QStringLiteral("REAL")},
            {QStringLiteral("uuid"), QStringLiteral("TEXT")},
            {QStringLiteral("dateUpdate"), QStringLiteral("DATE")},
        }, {}},
        tableOf(SettingMaterialFields::definition()),
        tableOf(SettingStepFields::definition()),
        tableOf(SettingRoomFields::definition()),
        tableOf(SettingRubricEntity::definition()),
        tableOf(SettingApplicabilityEntity::definition()),
        tableOf(DeleteEntity::definition()),
        {QStringLiteral("Push"), {
            {QStringLiteral("uuid"), QStringLiteral("TEXT PRIMARY KEY")},
            {QStringLiteral("title"), QStringLiteral("TEXT")},
            {QStringLiteral("type"), QStringLiteral("TEXT")},
            {QStringLiteral("data"), QStringLiteral("TEXT")},
            {QStringLiteral("dateCreate"), QStringLiteral("DATE")},
            {QStringLiteral("isRead"), QStringLiteral("INTEGER DEFAULT 0")},
        }, {}},
        {QStringLiteral("SettingWorkRubric"), {
            {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
            {QStringLiteral("title"), QStringLiteral("TEXT")},
            {QStringLiteral("uuid"), QStringLiteral("TEXT")},
        }, {}},
        {QStringLiteral("SettingDocument"), {
            {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
            {QStringLiteral("title"), QStringLiteral("TEXT")},
            {QStringLiteral("uuid"), QStringLiteral("TEXT")},
            {QStringLiteral("name"), QStringLiteral("TEXT")},
            {QStringLiteral("dateUpdate"), QStringLiteral("DATE")},
        }, {}},
    };
    return all;
}

const std::vector<SchemaIndex>& indexes()
{
    // Index names are one name space in the file: each name exists once, on the
    // table where it was first created.
    static const std::vector<SchemaIndex> all = {
        {QStringLiteral("i_account"), QStringLiteral("Material"), {QStringLiteral("account")}},
        {QStringLiteral("i_step"), QStringLiteral("Work"), {QStringLiteral("step")}},
        {QStringLiteral("i_uuid"), QStringLiteral("Account"), {QStringLiteral("uuid")}},
        {QStringLiteral("i_isGroup_isTop_title"), QStringLiteral("SettingWork"),
         {QStringLiteral("isGroup"), QStringLiteral("isTop"), QStringLiteral("title")}},
        {QStringLiteral("i_type_applicability"), QStringLiteral("SettingWork"),
         {QStringLiteral("type"), QStringLiteral("applicability")}},
        {QStringLiteral("i_uri"), QStringLiteral("SettingMaterial"), {QStringLiteral("uri")}},
        {QStringLiteral("i_rubricId"), QStringLiteral("SettingMaterial"), {QStringLiteral("rubricId")}},
        {QStringLiteral("i_title_status_dateCreate"), QStringLiteral("Project"),
         {QStringLiteral("title"), QStringLiteral("status"), QStringLiteral("dateCreate")}},
        {QStringLiteral("i_projectUUID"), QStringLiteral("Room"), {QStringLiteral("projectUUID")}},
        {QStringLiteral("i_roomUUID"), QStringLiteral("Complex"), {QStringLiteral("roomUUID")}},
        {QStringLiteral("i_reportUUID"), QStringLiteral("Work"), {QStringLiteral("reportUUID")}},
        {QStringLiteral("i_accountUUID"), QStringLiteral("Material"), {QStringLiteral("accountUUID")}},
        {QStringLiteral("i_sort"), QStringLiteral("SettingApplicability"), {QStringLiteral("sort")}},
        {QStringLiteral("i_applicability_uuid"), QStringLiteral("Work"), {QStringLiteral("applicability_uuid")}},
        {QStringLiteral("i_reworkUUID"), QStringLiteral("ReworkWork"), {QStringLiteral("reworkUUID")}},
        {QStringLiteral("i_workUUID"), QStringLiteral("ReworkWork"), {QStringLiteral("workUUID")}},
        {QStringLiteral("i_rework_work_unique"), QStringLiteral("ReworkWork"),
         {QStringLiteral("reworkUUID"), QStringLiteral("workUUID")}, true},
        {QStringLiteral("i_income_projectUUID"), QStringLiteral("Income"), {QStringLiteral("projectUUID")}},
        {QStringLiteral("i_income_accountUUID"), QStringLiteral("Income"), {QStringLiteral("accountUUID")}},
        {QStringLiteral("i_expense_projectUUID"), QStringLiteral("Expense"), {QStringLiteral("projectUUID")}},
        {QStringLiteral("i_expense_roomUUID"), QStringLiteral("Expense"), {QStringLiteral("roomUUID")}},
        {QStringLiteral("i_income_reportUUID"), QStringLiteral("Income"), {QStringLiteral("reportUUID")}},
    };
    return all;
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
