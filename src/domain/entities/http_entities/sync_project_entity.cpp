#include "domain/entities/http_entities/sync_project_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncProjectEntity>& SyncProjectEntity::description()
{
    using S = SyncProjectEntity;
    static const SyncRecordDescription<S> d("SyncProjectEntity", ProjectFields::definition(),
        {{20, {"dateCreate", &S::dateCreate}}, {36, {"dateUpdate", &S::dateUpdate}}});
    return d;
}

SyncProjectEntity SyncProjectEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}
