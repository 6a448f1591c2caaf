#pragma once

// The records of the works catalogue as read from its tables and as exchanged in
// the works file. The map readers follow the rows' rules: an integer takes any
// number (cut toward zero), a real any number, a text only text, a date an ISO
// text or epoch milliseconds; a missing key or null is absent, unknown keys are
// ignored, and a value of another kind throws RecordReadError. The writers write
// every key, absent values as null.
#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_work_entity.h"
#include "domain/entities/setting_work_group_entity.h"
#include "domain/entities/setting_work_material_entity.h"

#include <nlohmann/json_fwd.hpp>

#include <QList>

#include <memory>

struct SettingWorkModel;

// A membership link with the works it names, when known.
struct SettingWorkGroupModel : SettingWorkGroupFields {
    std::shared_ptr<SettingWorkModel> groupObj;
    std::shared_ptr<SettingWorkModel> settingWorkObj;

    static SettingWorkGroupModel fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

// A material norm with its catalogue material and work, when known.
struct SettingWorkMaterialModel : SettingWorkMaterialFields {
    std::optional<SettingMaterialFields> settingMaterialObject;
    std::shared_ptr<SettingWorkModel> settingWorkObject;

    static SettingWorkMaterialModel fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
};

// A catalogue work as read and exchanged: its values with the lists of its
// members and norms. It has no change mark: "isEdited" and "version" are neither
// read nor written (the fields inherited for them stay unused).
struct SettingWorkModel : SettingWorkFields {
    QList<SettingWorkGroupModel> groups;
    QList<SettingWorkMaterialModel> materials;

    // Appends the link and sets worksCount to the number of links.
    void addGroup(SettingWorkGroupModel group);
    // Appends the norm and sets materialCount to the number of norms.
    void addMaterial(SettingWorkMaterialModel material);

    static SettingWorkModel fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson(bool inDB = false) const;
};

// The row form of a catalogue work, written only: the values with the change mark
// and counter, no lists.
struct SettingWorkModelDB : SettingWorkFields {
    nlohmann::ordered_json toJson(bool inDB = false) const;
};
