/*
 * Reads and writes a section of the works catalogue through one shared description that lists its
 * keys directly, with no base definition behind it.
 */
#include "domain/entities/http_entities/sync_setting_applicability_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncSettingApplicabilityEntity>& SyncSettingApplicabilityEntity::description()
{
    using S = SyncSettingApplicabilityEntity;
    // A new field needs an entry here to travel. baseVersion has none, as the upload envelope adds
    // it.
    static const SyncRecordDescription<S> d("SyncSettingApplicabilityEntity",
        {{"title", &S::title}, {"sort", &S::sort}, {"uuid", &S::uuid}, {"dateUpdate", &S::dateUpdate},
            {"calc", &S::calc}, {"version", &S::version}});
    return d;
}

SyncSettingApplicabilityEntity SyncSettingApplicabilityEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncSettingApplicabilityEntity::toJson() const
{
    return description().toJson(*this);
}
