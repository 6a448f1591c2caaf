#pragma once

#include "domain/entities/record_definition.h"
#include "domain/entities/stored_entity.h"

#include <QString>

#include <optional>

struct SyncStepEntity;

// The values of a stage; every one may be absent.
struct SettingStepFields {
    std::optional<qint64> id; // row id in "Steps"
    std::optional<qint64> sort; // place in the stage list, ascending
    std::optional<QString> title;
    std::optional<double> workSum; // filled in memory while documents group works by stage
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const SettingStepFields&) const = default;
    // Table "Steps".
    static const RecordDefinition<SettingStepFields>& definition();
};
extern template class RecordDefinition<SettingStepFields>;

// A stage of works; works name their stage by row id.
class SettingStepEntity : public SettingStepFields {
public:
    using Fields = SettingStepFields;
    explicit SettingStepEntity(SettingStepFields fields = {})
        : SettingStepFields(std::move(fields))
    {
    }

    // Fresh uuid when missing, dateUpdate = now.
    void save() { StoredEntity::stampSave(uuid, dateUpdate); }
    SettingStepFields deMap(const SettingStepEntity& entity) const { return entity; }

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
