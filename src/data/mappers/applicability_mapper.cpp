/*
 * Fills the gaps in a stored record first, then copies it field by field into an entity.
 */
#include "data/mappers/applicability_mapper.h"

ApplicabilityEntity ApplicabilityMapper::mapOne(const std::optional<ApplicabilityModel>& record) const
{
    // With no record an empty model goes in, so both cases share one path.
    const ApplicabilityModel m = ApplicabilityModel::description().withDefaults(record.value_or(ApplicabilityModel{}));
    ApplicabilityEntity e;
    e.id = m.id;
    e.room = m.room;
    e.roomUUID = m.roomUUID;
    e.title = m.title;
    e.applicability = m.applicability;
    e.applicability_uuid = m.applicability_uuid;
    e.count = m.count;
    e.sum = m.sum;
    e.comment = m.comment;
    e.uuid = m.uuid;
    e.dateUpdate = m.dateUpdate;
    return e;
}
