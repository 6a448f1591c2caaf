/*
 * Reads and writes one material norm of a catalogue work, key by key instead of through a
 * description. The nested material is converted by its own type.
 */
#include "domain/entities/http_entities/sync_setting_work_material_entity.h"

#include "domain/entities/http_entities/sync_json.h"

SyncSettingWorkMaterialEntity SyncSettingWorkMaterialEntity::fromJson(const SyncJson::Json& json)
{
    static constexpr const char* kRecord = "SyncSettingWorkMaterialEntity";
    SyncJson::requireObject(json, kRecord);
    SyncSettingWorkMaterialEntity entity;
    // Unlike the member work of a group, the material may be missing or null; both leave it
    // absent. A value of another kind goes on to the material's own reader, which reports it.
    if (const auto it = json.find("settingMaterial"); it != json.end() && !it->is_null())
        entity.settingMaterial = SyncSettingMaterialEntity::fromJson(*it);
    entity.consumption = SyncJson::readReal(json, "consumption", kRecord);
    entity.unit = SyncJson::readReal(json, "unit", kRecord);
    entity.uuid = SyncJson::readText(json, "uuid", kRecord);
    entity.dateUpdate = SyncJson::readText(json, "dateUpdate", kRecord);
    return entity;
}

SyncJson::Json SyncSettingWorkMaterialEntity::toJson() const
{
    // ordered_json keeps insertion order, so the order of these assignments is the order of the
    // keys sent.
    SyncJson::Json json = SyncJson::Json::object();
    json["settingMaterial"] = settingMaterial ? settingMaterial->toJson() : SyncJson::Json(nullptr);
    json["consumption"] = SyncJson::write(consumption);
    json["unit"] = SyncJson::write(unit);
    json["uuid"] = SyncJson::write(uuid);
    json["dateUpdate"] = SyncJson::write(dateUpdate);
    return json;
}
