#include "domain/entities/applicability_entity.h"

#include "domain/entities/http_entities/sync_work_applicability_entity.h"

template class RecordDefinition<ApplicabilityFields>;

const RecordDefinition<ApplicabilityFields>& ApplicabilityFields::definition()
{
    using F = ApplicabilityFields;
    static const RecordDefinition<F> definition(QStringLiteral("WorkApplicability"), {
        {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
        {"room", "INTEGER", &F::room},
        {"applicability", "INTEGER", &F::applicability, 0},
        {"count", "INTEGER", &F::count, 0},
        {"title", "TEXT", &F::title, ""},
        {"comment", "TEXT", &F::comment, ""},
        {"sum", "REAL", &F::sum, 0.0},
        {"uuid", "TEXT", &F::uuid, ""},
        {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
        {"roomUUID", "TEXT", &F::roomUUID, ""},
        {"applicability_uuid", "TEXT", &F::applicability_uuid, ""},
    });
    return definition;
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
