#pragma once

#include "data/models/setting_step_model.h"
#include "domain/entities/de_mapper.h"

#include <QString>

#include <optional>

struct SyncStepEntity;

// The values of a stage; every one may be absent.
struct SettingStepFields {
    std::optional<qint64> id;   // row id in "Steps"
    std::optional<qint64> sort; // place in the stage list, ascending
    std::optional<QString> title;
    std::optional<double> workSum; // filled in memory while documents group works by stage
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const SettingStepFields&) const = default;
};

// A stage of works; works name their stage by row id.
class SettingStepEntity : public SettingStepFields, public DeMapper<SettingStepEntity, SettingStepModel> {
public:
    explicit SettingStepEntity(SettingStepFields fields = {}) : SettingStepFields(std::move(fields)) {}

    // Fresh uuid when missing, dateUpdate = now.
    void save() { applyCommonSave(uuid, dateUpdate); }
    SettingStepModel deMap(const SettingStepEntity& entity) const override;

    // A new stage from the server's record, dateUpdate read from its text; throws
    // DateFormatError when that text is not an ISO-8601 date-time.
    static SettingStepEntity createFromSync(const SyncStepEntity& sync);
    // Copies title, uuid and sort; id, workSum and dateUpdate stay.
    void updateFromSync(const SyncStepEntity& sync);

    bool operator==(const SettingStepEntity& other) const
    {
        return static_cast<const SettingStepFields&>(*this) == static_cast<const SettingStepFields&>(other);
    }
};
