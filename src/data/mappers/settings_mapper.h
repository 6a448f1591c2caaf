#pragma once

#include "data/mappers/mapper.h"
#include "data/models/settings_model.h"
#include "domain/entities/settings_entity.h"

// Stored company details to the entity: every absent field becomes the empty text.
class SettingsMapper : public Mapper<SettingsModel, SettingsEntity> {
public:
    std::optional<SettingsEntity> map(const std::optional<SettingsModel>& record) const override
    {
        SettingsEntity entity;
        if (record)
            static_cast<SettingsFields&>(entity) = *record;
        for (const auto& [key, member] : SettingsFields::fields())
            if (!(entity.*member))
                entity.*member = QString();
        return entity;
    }
};
