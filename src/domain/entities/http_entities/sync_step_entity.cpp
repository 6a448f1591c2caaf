/*
 * Reads and writes a stage through one shared description, adding its date and version to the
 * columns of SettingStepFields.
 */
#include "domain/entities/http_entities/sync_step_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncStepEntity>& SyncStepEntity::description()
{
    using S = SyncStepEntity;
    // Counted from zero: "title" 0, "uuid" 1, "dateUpdate" 2, "sort" 3, "workSum" 4, "version" 5.
    static const SyncRecordDescription<S> d("SyncStepEntity", SettingStepFields::definition(),
        {{2, {"dateUpdate", &S::dateUpdate}}, {5, {"version", &S::version}}});
    return d;
}

SyncStepEntity SyncStepEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncStepEntity::toJson() const
{
    return description().toJson(*this);
}
