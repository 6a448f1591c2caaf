#include "domain/entities/setting_step_entity.h"

#include "domain/entities/http_entities/sync_step_entity.h"

template class RecordDefinition<SettingStepFields>;

const RecordDefinition<SettingStepFields>& SettingStepFields::definition()
{
    using F = SettingStepFields;
    static const RecordDefinition<F> definition(QStringLiteral("Steps"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"title", "TEXT", &F::title, "", Wire {0}},
            {"workCount", "DOUBLE PRECISION"},
            {"uuid", "TEXT", &F::uuid, "", Wire {1}},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"sort", "LONG", &F::sort, 0, Wire {3}},
            {"workSum", "INTEGER", &F::workSum, 0.0, Wire {4, nullptr, true}},
            // The stage's saves here counted, as a catalogue work's version counts them;
            // it travels beside the record (SyncStepEntity) and no copy of the fields
            // writes it, so a stale copy written back never lowers it.
            {"version", "INTEGER DEFAULT 0"},
        });
    return definition;
}

SettingStepEntity SettingStepEntity::createFromSync(const SyncStepEntity& sync)
{
    SettingStepEntity step;
    definition().copyWire(step, sync, true);
    if (sync.dateUpdate)
        step.dateUpdate = parseDateTimeText(*sync.dateUpdate);
    return step;
}

void SettingStepEntity::updateFromSync(const SyncStepEntity& sync)
{
    definition().copyWire(*this, sync);
}
