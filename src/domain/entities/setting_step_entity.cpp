#include "domain/entities/setting_step_entity.h"

#include "domain/entities/http_entities/sync_step_entity.h"

template class RecordDefinition<SettingStepFields>;

const RecordDefinition<SettingStepFields>& SettingStepFields::definition()
{
    using F = SettingStepFields;
    static const RecordDefinition<F> definition(QStringLiteral("Steps"), {
        {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), &F::id, 0},
        {QStringLiteral("title"), QStringLiteral("TEXT"), &F::title, QStringLiteral("")},
        {QStringLiteral("workCount"), QStringLiteral("DOUBLE PRECISION")},
        {QStringLiteral("uuid"), QStringLiteral("TEXT"), &F::uuid, QStringLiteral("")},
        {QStringLiteral("dateUpdate"), QStringLiteral("DATE"), &F::dateUpdate, {}, kAbsentIsNow},
        {QStringLiteral("sort"), QStringLiteral("LONG"), &F::sort, 0},
        {QStringLiteral("workSum"), QStringLiteral("INTEGER"), &F::workSum, 0.0},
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
