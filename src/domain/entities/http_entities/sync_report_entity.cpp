#include "domain/entities/http_entities/sync_report_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncReportEntity>& SyncReportEntity::description()
{
    using T = SyncReportEntity;
    static const SyncRecordDescription<T> description("SyncReportEntity",
        {
            {"projectUUID", &T::projectUUID},
            {"dateCreate", &T::dateCreate},
            {"workCount", &T::workCount},
            {"workSum", &T::workSum},
            {"number", &T::number},
            {"isExec", &T::isExec},
            {"status", &T::status},
            {"uuid", &T::uuid},
            {"dateUpdate", &T::dateUpdate},
        });
    return description;
}

SyncReportEntity SyncReportEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}
