/*
 * Reads and writes one member of a group work. The member is a whole catalogue work, whose own
 * groups are read by this same code, so reading recurses as deep as the JSON nests.
 */
#include "domain/entities/http_entities/sync_setting_work_group_entity.h"

#include "domain/entities/http_entities/sync_json.h"
#include "domain/entities/http_entities/sync_setting_work_entity.h"

SyncSettingWorkGroupEntity SyncSettingWorkGroupEntity::fromJson(const SyncJson::Json& json)
{
    static constexpr const char* kRecord = "SyncSettingWorkGroupEntity";
    SyncJson::requireObject(json, kRecord);
    SyncSettingWorkGroupEntity entity;
    const auto it = json.find("settingWork");
    // A missing key and a null are refused alike, so an entity read here has a non-null
    // settingWork.
    if (it == json.end() || it->is_null())
        throw SyncReadError(std::string(kRecord) + ".settingWork: missing");
    entity.settingWork = std::make_shared<const SyncSettingWorkEntity>(SyncSettingWorkEntity::fromJson(*it));
    entity.uuid = SyncJson::readText(json, "uuid", kRecord);
    entity.dateUpdate = SyncJson::readText(json, "dateUpdate", kRecord);
    return entity;
}

SyncJson::Json SyncSettingWorkGroupEntity::toJson() const
{
    SyncJson::Json json = SyncJson::Json::object();
    // An entity filled by other means may lack its work; the null written then is one fromJson
    // refuses.
    json["settingWork"] = settingWork ? settingWork->toJson() : SyncJson::Json(nullptr);
    json["uuid"] = SyncJson::write(uuid);
    json["dateUpdate"] = SyncJson::write(dateUpdate);
    return json;
}
