/*
 * Builds the description of a material line by merging the column definition's keys with two of
 * its own, then reads and writes through it.
 */
#include "domain/entities/http_entities/sync_material_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncMaterialEntity>& SyncMaterialEntity::description()
{
    using T = SyncMaterialEntity;
    static const SyncNested<T> setting {[](T& record, const SyncJson::Json& value) {
                                            record.settingMaterial = SyncSettingMaterialEntity::fromJson(value);
                                        },
        [](const T& record, SyncJson::Json& out) {
            // out arrives as null, so an absent material is written as null by leaving it alone.
            if (record.settingMaterial)
                out = record.settingMaterial->toJson();
        }};
    // 8 and 9 are places in the columns' wire order; on a tie the own key comes before the column.
    static const SyncRecordDescription<T> description("SyncMaterialEntity", MaterialFields::definition(),
        {{8, {"dateUpdate", &T::dateUpdate}}, {9, {"settingMaterial", setting}}});
    return description;
}

SyncMaterialEntity SyncMaterialEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncMaterialEntity::toJson() const
{
    return description().toJson(*this);
}
