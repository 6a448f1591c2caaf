#pragma once

#include "domain/entities/record_definition.h"
#include "domain/entities/stored_entity.h"

#include <QString>

#include <optional>

struct SyncWorkApplicabilityEntity;

// The values of a section heading, in their stored order; every one may be absent.
struct ApplicabilityFields {
    std::optional<qint64> id; // row id in "WorkApplicability"
    std::optional<qint64> room; // room row id; absent on catalogue-level rows
    std::optional<QString> roomUUID;
    std::optional<QString> title;
    std::optional<qint64> applicability; // built-in section index 0..8; 0 for headings of catalogue sections
    std::optional<QString> applicability_uuid;
    std::optional<qint64> count; // works of the room in the section (catalogue-level: catalogue works)
    std::optional<double> sum; // count × price over those works
    std::optional<QString> comment;
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const ApplicabilityFields&) const = default;
    // Table "WorkApplicability".
    static const RecordDefinition<ApplicabilityFields>& definition();
};
extern template class RecordDefinition<ApplicabilityFields>;

// The heading of one section inside one room (or, without room, a catalogue-level
// row of older versions).
class ApplicabilityEntity : public ApplicabilityFields {
public:
    using Fields = ApplicabilityFields;
    explicit ApplicabilityEntity(ApplicabilityFields fields = {})
        : ApplicabilityFields(std::move(fields))
    {
    }

    // Fresh uuid when missing, dateUpdate = now.
    void save() { StoredEntity::stampSave(uuid, dateUpdate); }
    ApplicabilityFields deMap(const ApplicabilityEntity& entity) const { return entity; }

    // A new heading from the server's record: its dateUpdate is the time of the
    // copy, not the server's; no id and no room.
    static ApplicabilityEntity createFromSync(const SyncWorkApplicabilityEntity& sync);
    // Copies the server's values; id, room and dateUpdate stay.
    void updateFromSync(const SyncWorkApplicabilityEntity& sync);

    bool operator==(const ApplicabilityEntity& other) const
    {
        return static_cast<const ApplicabilityFields&>(*this) == static_cast<const ApplicabilityFields&>(other);
    }
};
