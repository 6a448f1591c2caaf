/*
 * Converts a work record to and from JSON through one shared description: the columns come from
 * the work table's definition, and two extra keys are attached by number.
 */
#include "domain/entities/http_entities/sync_work_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncWorkEntity>& SyncWorkEntity::description()
{
    using T = SyncWorkEntity;
    static const SyncNested<T> setting {
        [](T& record, const SyncJson::Json& value) { record.settingWork = SyncSettingWorkEntity::fromJson(value); },
        [](const T& record, SyncJson::Json& out) {
            // With no catalogue work, out keeps what it held before the call, since nothing is
            // assigned.
            if (record.settingWork)
                out = record.settingWork->toJson();
        }};
    static const SyncRecordDescription<T> description("SyncWorkEntity", WorkFields::definition(),
        {{7, {"settingWork", setting}}, {17, {"dateUpdate", &T::dateUpdate}}});
    return description;
}

SyncWorkEntity SyncWorkEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncWorkEntity::toJson() const
{
    return description().toJson(*this);
}
