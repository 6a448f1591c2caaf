/*
 * Fills the gaps of a stored work first and then copies it field by field into the entity's own
 * record.
 */
#include "data/mappers/work_mapper.h"

WorkEntity WorkMapper::mapOne(const std::optional<WorkModel>& record) const
{
    // A missing record becomes one with its fields unset, so both cases share the path through
    // withDefaults. The copies below rely on it: a field added to both types needs its own line
    // there.
    const WorkModel m = WorkModel::description().withDefaults(record.value_or(WorkModel{}));
    WorkFields f;
    f.id = m.id;
    f.room = m.room;
    f.report = m.report;
    f.reportExec = m.reportExec;
    f.reportUUID = m.reportUUID;
    f.reportUUIDExec = m.reportUUIDExec;
    f.step = m.step;
    f.settingWork = m.settingWork;
    f.title = m.title;
    f.type = m.type;
    f.applicability = m.applicability;
    f.applicability_uuid = m.applicability_uuid;
    f.measurement = m.measurement;
    f.count = m.count;
    f.price = m.price;
    f.priceExec = m.priceExec;
    f.uuid = m.uuid;
    f.roomUUID = m.roomUUID;
    f.projectUUID = m.projectUUID;
    f.dateUpdate = m.dateUpdate;
    // Through the constructor: an empty section uuid takes that of the section index.
    return WorkEntity(std::move(f));
}
