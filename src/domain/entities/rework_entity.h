#pragma once

#include "domain/entities/record_definition.h"

#include <QString>

#include <optional>

// The values of a rework agreement, in the record's order. "dateCreate" is read
// only from text; a NULL "number" fails the read.
struct ReworkFields {
    std::optional<qint64> id;
    std::optional<QString> projectUUID;
    std::optional<DateTimeValue> dateCreate;
    std::optional<qint64> workCount;
    std::optional<double> workSum;
    qint64 number = 0; // ordinal within the project, set by whoever creates the rework
    std::optional<qint64> status;
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;
    std::optional<QString> deadline; // days as decimal text

    bool operator==(const ReworkFields&) const = default;
    // Table "Rework".
    static const RecordDefinition<ReworkFields>& definition();
};
extern template class RecordDefinition<ReworkFields>;

// A rework agreement (extra or changed work). Its works are listed in table
// "ReworkWork"; it stays on the device and has no server copy.
class ReworkEntity : public ReworkFields {
public:
    using Fields = ReworkFields;
    explicit ReworkEntity(ReworkFields fields = {})
        : ReworkFields(std::move(fields))
    {
    }

    // Fresh uuid when missing or empty, dateUpdate = now; nothing else.
    void save();
    ReworkFields deMap(const ReworkEntity& entity) const { return entity; }

    bool operator==(const ReworkEntity& other) const
    {
        return static_cast<const ReworkFields&>(*this) == static_cast<const ReworkFields&>(other);
    }
};
