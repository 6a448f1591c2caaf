#include "domain/entities/setting_step_entity.h"

#include "domain/entities/http_entities/sync_step_entity.h"

template class RecordDefinition<SettingStepFields>;

const RecordDefinition<SettingStepFields>& SettingStepFields::definition()
{
    using F = SettingStepFields;
    static const RecordDefinition<F> definition(QStringLiteral("Steps"), {
        {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
        {"title", "TEXT", &F::title, ""},
        {"workCount", "DOUBLE PRECISION"},
        {"uuid", "TEXT", &F::uuid, ""},
        {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
        {"sort", "LONG", &F::sort, 0},
        {"workSum", "INTEGER", &F::workSum, 0.0},
    });
    return definition;
}

SettingStepEntity SettingStepEntity::createFromSync(const SyncStepEntity& sync)
{
    SettingStepEntity step;
    step.sort = sync.sort;
    step.title = sync.title;
    step.workSum = sync.workSum;
    step.uuid = sync.uuid;
    if (sync.dateUpdate)
        step.dateUpdate = parseDateTimeText(*sync.dateUpdate);
    return step;
}

void SettingStepEntity::updateFromSync(const SyncStepEntity& sync)
{
    title = sync.title;
    uuid = sync.uuid;
    sort = sync.sort;
}
