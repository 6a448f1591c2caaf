#include "domain/entities/http_entities/sync_setting_work_entity.h"

SyncSettingWorkEntity SyncSettingWorkEntity::fromJson(const SyncJson::Json& json)
{
    static constexpr const char* kRecord = "SyncSettingWorkEntity";
    SyncJson::requireObject(json, kRecord);
    SyncSettingWorkEntity entity;
    entity.uuid = SyncJson::readText(json, "uuid", kRecord);
    entity.source = json;
    return entity;
}
