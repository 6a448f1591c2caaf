#include "domain/entities/applicability_entity.h"

#include "domain/entities/http_entities/sync_work_applicability_entity.h"

ApplicabilityModel ApplicabilityEntity::deMap(const ApplicabilityEntity& e) const
{
    ApplicabilityModel m;
    m.id = e.id;
    m.room = e.room;
    m.roomUUID = e.roomUUID;
    m.title = e.title;
    m.applicability = e.applicability;
    m.applicability_uuid = e.applicability_uuid;
    m.count = e.count;
    m.sum = e.sum;
    m.comment = e.comment;
    m.uuid = e.uuid;
    m.dateUpdate = e.dateUpdate;
    return m;
}

ApplicabilityEntity ApplicabilityEntity::createFromSync(const SyncWorkApplicabilityEntity& sync)
{
    ApplicabilityEntity heading;
    heading.updateFromSync(sync);
    heading.dateUpdate = DateTimeValue::now();
    return heading;
}

void ApplicabilityEntity::updateFromSync(const SyncWorkApplicabilityEntity& sync)
{
    title = sync.title;
    applicability = sync.applicability;
    applicability_uuid = sync.applicability_uuid;
    count = sync.count;
    sum = sync.sum;
    comment = sync.comment;
    uuid = sync.uuid;
    roomUUID = sync.roomUUID;
}
