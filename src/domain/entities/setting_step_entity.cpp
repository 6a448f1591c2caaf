#include "domain/entities/setting_step_entity.h"

#include "domain/entities/http_entities/sync_step_entity.h"

SettingStepModel SettingStepEntity::deMap(const SettingStepEntity& e) const
{
    SettingStepModel m;
    m.id = e.id;
    m.sort = e.sort;
    m.title = e.title;
    m.workSum = e.workSum;
    m.uuid = e.uuid;
    m.dateUpdate = e.dateUpdate;
    return m;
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
