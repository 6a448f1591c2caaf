/*
 * Reads and writes a delete notice through one shared description of its two keys.
 */
#include "domain/entities/http_entities/sync_sync_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncSyncEntity>& SyncSyncEntity::description()
{
    using S = SyncSyncEntity;
    // Both members are optional texts, so a null is kept as absent and not as an empty text.
    static const SyncRecordDescription<S> d("SyncSyncEntity", {{"uuid", &S::uuid}, {"type", &S::type}});
    return d;
}

SyncSyncEntity SyncSyncEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncSyncEntity::toJson() const
{
    return description().toJson(*this);
}
