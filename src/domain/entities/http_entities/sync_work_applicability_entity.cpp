/*
 * Reads and writes a room's section heading through one shared description, which adds dateUpdate
 * to the columns of ApplicabilityFields.
 */
#include "domain/entities/http_entities/sync_work_applicability_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncWorkApplicabilityEntity>& SyncWorkApplicabilityEntity::description()
{
    using S = SyncWorkApplicabilityEntity;
    // Counted from zero, 8 is the last of the nine keys; the base definition fills places 0 to 7.
    static const SyncRecordDescription<S> d(
        "SyncWorkApplicabilityEntity", ApplicabilityFields::definition(), {{8, {"dateUpdate", &S::dateUpdate}}});
    return d;
}

SyncWorkApplicabilityEntity SyncWorkApplicabilityEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncWorkApplicabilityEntity::toJson() const
{
    return description().toJson(*this);
}
