/*
 * Reads and writes an act of a project through one shared description, which merges four keys of
 * its own into the columns of ReportFields.
 */
#include "domain/entities/http_entities/sync_report_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncReportEntity>& SyncReportEntity::description()
{
    using T = SyncReportEntity;
    // The numbers are places in the merged key order, so a column added to ReportFields before one
    // of them shifts what they must be.
    static const SyncRecordDescription<T> description("SyncReportEntity", ReportFields::definition(),
        {{0, {"projectUUID", &T::projectUUID}}, {1, {"dateCreate", &T::dateCreate}}, {6, {"status", &T::status}},
            {8, {"dateUpdate", &T::dateUpdate}}});
    return description;
}

SyncReportEntity SyncReportEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncReportEntity::toJson() const
{
    return description().toJson(*this);
}
