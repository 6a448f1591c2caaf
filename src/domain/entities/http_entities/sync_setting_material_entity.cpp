/*
 * Reads and writes a catalogue material through one shared description: the columns of
 * SettingMaterialFields with dateUpdate set among them.
 */
#include "domain/entities/http_entities/sync_setting_material_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncSettingMaterialEntity>& SyncSettingMaterialEntity::description()
{
    using S = SyncSettingMaterialEntity;
    // Place 12 counts from zero: of the 14 keys dateUpdate is the last but one, before "version".
    static const SyncRecordDescription<S> d(
        "SyncSettingMaterialEntity", SettingMaterialFields::definition(), {{12, {"dateUpdate", &S::dateUpdate}}});
    return d;
}

SyncSettingMaterialEntity SyncSettingMaterialEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncSettingMaterialEntity::toJson() const
{
    return description().toJson(*this);
}
