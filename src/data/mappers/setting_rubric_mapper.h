#pragma once

#include "data/mappers/mapper.h"
#include "data/models/setting_rubric_model.h"
#include "domain/entities/setting_rubric_entity.h"

// Turns a stored rubric (or none) into an entity; absent values take the table's
// defaults (0, "", the time of reading for dateUpdate).
class SettingRubricMapper : public Mapper<SettingRubricModel, SettingRubricEntity> {
public:
    std::optional<SettingRubricEntity> map(const std::optional<SettingRubricModel>& record) const override
    {
        return mapOne(record);
    }
    SettingRubricEntity mapOne(const std::optional<SettingRubricModel>& record) const
    {
        const SettingRubricModel m =
            SettingRubricModel::description().withDefaults(record.value_or(SettingRubricModel{}));
        SettingRubricEntity e;
        e.id = m.id.value_or(0);
        e.parentId = m.parentId.value_or(0);
        e.title = m.title.value_or(QString());
        e.uri = m.uri.value_or(QString());
        e.uuid = m.uuid.value_or(QString());
        e.dateUpdate = m.dateUpdate.value_or(DateTimeValue::now());
        return e;
    }
};
