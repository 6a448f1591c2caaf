#include "domain/entities/http_entities/sync_step_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncStepEntity>& SyncStepEntity::description()
{
    using S = SyncStepEntity;
    static const SyncRecordDescription<S> d("SyncStepEntity",
        {{"title", &S::title},
         {"uuid", &S::uuid},
         {"dateUpdate", &S::dateUpdate},
         {"sort", &S::sort},
         {"workSum", &S::workSum}});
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
