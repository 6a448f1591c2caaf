#pragma once

#include "data/mappers/mapper.h"
#include "data/models/setting_material_model.h"
#include "domain/entities/setting_material_entity.h"

// Turns a stored catalogue material (or none) into an entity; absent values take
// the table's defaults (0, 0.0, "", the time of reading); isNew is false.
class SettingMaterialMapper : public Mapper<SettingMaterialModel, SettingMaterialEntity> {
public:
    std::optional<SettingMaterialEntity> map(const std::optional<SettingMaterialModel>& record) const override
    {
        return mapOne(record);
    }
    SettingMaterialEntity mapOne(const std::optional<SettingMaterialModel>& record) const;
};
