#pragma once

#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_work_entity.h"

#include <memory>

struct SyncSettingWorkMaterialEntity;
struct SettingWorkMaterialModel;

// The stored values of a material norm; every one may be absent.
struct SettingWorkMaterialFields {
    std::optional<qint64> id;
    std::optional<qint64> settingWork; // row id of the catalogue work
    std::optional<qint64> settingMaterial; // row id of the catalogue material
    std::optional<double> consumption; // material needed for `unit` units of the work
    std::optional<double> unit; // amount of work that `consumption` is for
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const SettingWorkMaterialFields&) const = default;
    // Table "SettingWorkMaterial".
    static const RecordDefinition<SettingWorkMaterialFields>& definition();
};
extern template class RecordDefinition<SettingWorkMaterialFields>;

// How much of a catalogue material one catalogue work needs: `consumption` per
// `unit` of work. The material and work may be held in memory as well.
class SettingWorkMaterialEntity : public SettingWorkMaterialFields {
public:
    using Fields = SettingWorkMaterialFields;
    explicit SettingWorkMaterialEntity(SettingWorkMaterialFields fields = {},
        std::shared_ptr<SettingMaterialEntity> settingMaterialObject = nullptr,
        std::shared_ptr<SettingWorkEntity> settingWorkObject = nullptr)
        : SettingWorkMaterialFields(std::move(fields))
        , settingMaterialObject(std::move(settingMaterialObject))
        , settingWorkObject(std::move(settingWorkObject))
    {
    }

    std::shared_ptr<SettingMaterialEntity> settingMaterialObject;
    std::shared_ptr<SettingWorkEntity> settingWorkObject;

    // A uuid when it has none, updated now; the held objects are left alone.
    void save();
    SettingWorkMaterialModel deMap() const;
    SettingWorkMaterialModel deMap(const SettingWorkMaterialEntity& entity) const;

    // A new norm from the server's record; its ids are 0 until the sync engine
    // resolves them. Throws when dateUpdate is not a date text.
    static SettingWorkMaterialEntity createFromSync(const SyncSettingWorkMaterialEntity& sync);
    void updateFromSync(const SyncSettingWorkMaterialEntity& sync);
};
