/*
 * Describes the table that links group works to their members, and builds, stamps and updates
 * those links. The link has no version or edited mark of its own, so save passes the change on to
 * the group work held in memory.
 */
#include "domain/entities/setting_work_group_entity.h"

#include "domain/entities/http_entities/sync_setting_work_group_entity.h"
#include "domain/entities/stored_entity.h"

template class RecordDefinition<SettingWorkGroupFields>;

const RecordDefinition<SettingWorkGroupFields>& SettingWorkGroupFields::definition()
{
    using F = SettingWorkGroupFields;
    // The "materialCount" column is bound to no member. Only groupId is declared as a foreign key;
    // settingWork is a plain number.
    static const RecordDefinition<F> definition(QStringLiteral("SettingWorkGroup"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"groupId", "LONG", &F::groupId, 0},
            {"settingWork", "LONG", &F::settingWork, 0},
            {"materialCount", "INTEGER"},
            {"uuid", "TEXT", &F::uuid, ""},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
        },
        {{QStringLiteral("FOREIGN KEY (`groupId`) REFERENCES SettingWork(id)")}});
    return definition;
}

void SettingWorkGroupEntity::save()
{
    UuidGenerator::ensure(uuid);
    // Raises the group work's version and marks it edited; the member work is left alone. Three
    // links sharing one group object raise its version by 3 when all are saved.
    if (groupObj)
        groupObj->save();
    dateUpdate = DateTimeValue::now();
}

SettingWorkGroupEntity SettingWorkGroupEntity::createFromSync(const SyncSettingWorkGroupEntity& s)
{
    SettingWorkGroupEntity e;
    e.uuid = s.uuid;
    e.dateUpdate = dateTimeFromText(s.dateUpdate);
    e.groupId = 0;
    e.settingWork = 0;
    return e;
}

// Takes over the uuid alone; the resolved row ids and the stored date stay.
void SettingWorkGroupEntity::updateFromSync(const SyncSettingWorkGroupEntity& s)
{
    uuid = s.uuid;
}
