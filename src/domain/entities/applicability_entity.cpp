#include "domain/entities/applicability_entity.h"

#include "domain/entities/http_entities/sync_work_applicability_entity.h"

template class RecordDefinition<ApplicabilityFields>;

const RecordDefinition<ApplicabilityFields>& ApplicabilityFields::definition()
{
    using F = ApplicabilityFields;
    static const RecordDefinition<F> definition(QStringLiteral("WorkApplicability"), {
        {QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), &F::id, 0},
        {QStringLiteral("room"), QStringLiteral("INTEGER"), &F::room},
        {QStringLiteral("applicability"), QStringLiteral("INTEGER"), &F::applicability, 0},
        {QStringLiteral("count"), QStringLiteral("INTEGER"), &F::count, 0},
        {QStringLiteral("title"), QStringLiteral("TEXT"), &F::title, QStringLiteral("")},
        {QStringLiteral("comment"), QStringLiteral("TEXT"), &F::comment, QStringLiteral("")},
        {QStringLiteral("sum"), QStringLiteral("REAL"), &F::sum, 0.0},
        {QStringLiteral("uuid"), QStringLiteral("TEXT"), &F::uuid, QStringLiteral("")},
        {QStringLiteral("dateUpdate"), QStringLiteral("DATE"), &F::dateUpdate, {}, kAbsentIsNow},
        {QStringLiteral("roomUUID"), QStringLiteral("TEXT"), &F::roomUUID, QStringLiteral("")},
        {QStringLiteral("applicability_uuid"), QStringLiteral("TEXT"), &F::applicability_uuid, QStringLiteral("")},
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
