#include "domain/entities/http_entities/sync_material_entity.h"

#include "domain/entities/http_entities/sync_json.h"

SyncMaterialEntity SyncMaterialEntity::fromJson(const SyncJson::Json& json)
{
    using namespace SyncJson;
    static constexpr const char* kRecord = "SyncMaterialEntity";
    requireObject(json, kRecord);
    SyncMaterialEntity e;
    e.title = readText(json, "title", kRecord);
    e.account = readInt(json, "account", kRecord);
    e.accountUUID = readText(json, "accountUUID", kRecord);
    e.measurement = readInt(json, "measurement", kRecord);
    e.unit = readText(json, "unit", kRecord);
    e.count = readReal(json, "count", kRecord);
    e.price = readReal(json, "price", kRecord);
    e.uuid = readText(json, "uuid", kRecord);
    e.dateUpdate = readText(json, "dateUpdate", kRecord);
    if (const auto it = json.find("settingMaterial"); it != json.end() && !it->is_null())
        e.settingMaterial = SyncSettingMaterialEntity::fromJson(*it);
    return e;
}
