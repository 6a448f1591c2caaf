#pragma once

#include "data/mappers/mapper.h"
#include "data/models/setting_work_model.h"

using SettingMaterialMapper = RecordMapper<SettingMaterialEntity>;

// Record -> catalogue work, absent values at the table's defaults. The stored
// version is kept, so that a save raises it above what this device and the server
// last held; the change mark is not read back: every mapped work has isEdited 1.
class SettingWorkMapper : public Mapper<SettingWorkFields, SettingWorkEntity> {
public:
    std::optional<SettingWorkEntity> map(const std::optional<SettingWorkFields>& record) const override
    {
        return mapOne(record);
    }
    SettingWorkEntity mapOne(const std::optional<SettingWorkFields>& record) const
    {
        return marked(RecordMapper<SettingWorkEntity>().mapOne(record));
    }
    // A record read for this mapping alone (a list's row) is moved in, not copied.
    SettingWorkEntity mapOne(SettingWorkFields&& record) const
    {
        return marked(RecordMapper<SettingWorkEntity>().mapOne(std::move(record)));
    }
    SettingWorkEntity mapOne(const std::shared_ptr<SettingWorkModel>& record) const
    {
        return record ? mapOne(std::optional<SettingWorkFields>(*record)) : mapOne(std::nullopt);
    }

private:
    static SettingWorkEntity marked(SettingWorkEntity work)
    {
        work.isEdited = 1;
        return work;
    }
};

// Record -> membership link; the nested works are always present (of defaults
// when the record has none).
class SettingWorkGroupMapper : public Mapper<SettingWorkGroupModel, SettingWorkGroupEntity> {
public:
    std::optional<SettingWorkGroupEntity> map(const std::optional<SettingWorkGroupModel>& record) const override
    {
        return mapOne(record);
    }
    // A row of the table alone: no nested works.
    SettingWorkGroupEntity mapOne(const SettingWorkGroupFields& row) const
    {
        SettingWorkGroupModel model;
        static_cast<SettingWorkGroupFields&>(model) = row;
        return mapOne(std::optional<SettingWorkGroupModel>(std::move(model)));
    }
    SettingWorkGroupEntity mapOne(const std::optional<SettingWorkGroupModel>& record) const
    {
        const auto& definition = SettingWorkGroupFields::definition();
        const SettingWorkGroupModel model = record ? *record : SettingWorkGroupModel {};
        return SettingWorkGroupEntity(definition.withDefaults(model),
            std::make_shared<SettingWorkEntity>(m_work.mapOne(model.groupObj)),
            std::make_shared<SettingWorkEntity>(m_work.mapOne(model.settingWorkObj)));
    }

private:
    SettingWorkMapper m_work;
};

// Record -> material norm; the nested material and work are always present (of
// defaults when the record has none).
class SettingWorkMaterialMapper : public Mapper<SettingWorkMaterialModel, SettingWorkMaterialEntity> {
public:
    std::optional<SettingWorkMaterialEntity> map(const std::optional<SettingWorkMaterialModel>& record) const override
    {
        return mapOne(record);
    }
    // A row of the table alone: no nested material or work.
    SettingWorkMaterialEntity mapOne(const SettingWorkMaterialFields& row) const
    {
        SettingWorkMaterialModel model;
        static_cast<SettingWorkMaterialFields&>(model) = row;
        return mapOne(std::optional<SettingWorkMaterialModel>(std::move(model)));
    }
    SettingWorkMaterialEntity mapOne(const std::optional<SettingWorkMaterialModel>& record) const
    {
        const auto& definition = SettingWorkMaterialFields::definition();
        const SettingWorkMaterialModel model = record ? *record : SettingWorkMaterialModel {};
        return SettingWorkMaterialEntity(definition.withDefaults(model),
            std::make_shared<SettingMaterialEntity>(m_material.mapOne(model.settingMaterialObject)),
            std::make_shared<SettingWorkEntity>(m_work.mapOne(model.settingWorkObject)));
    }

private:
    SettingMaterialMapper m_material;
    SettingWorkMapper m_work;
};
