#pragma once

#include "data/mappers/mapper.h"
#include "data/models/setting_step_model.h"
#include "domain/entities/setting_step_entity.h"

// Turns a stored stage (or none) into an entity; absent values take the table's
// defaults (0, 0.0, "", the time of reading).
class SettingStepMapper : public Mapper<SettingStepModel, SettingStepEntity> {
public:
    std::optional<SettingStepEntity> map(const std::optional<SettingStepModel>& record) const override
    {
        return mapOne(record);
    }
    SettingStepEntity mapOne(const std::optional<SettingStepModel>& record) const
    {
        const SettingStepModel m = SettingStepModel::description().withDefaults(record.value_or(SettingStepModel{}));
        SettingStepEntity e;
        e.id = m.id;
        e.sort = m.sort;
        e.title = m.title;
        e.workSum = m.workSum;
        e.uuid = m.uuid;
        e.dateUpdate = m.dateUpdate;
        return e;
    }
};
