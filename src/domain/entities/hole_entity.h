#pragma once

#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/record_definition.h"

#include <QString>

#include <optional>

// The values of an opening, in their stored order; every one may be absent.
// Sizes in metres.
struct HoleFields {
    std::optional<qint64> id;
    std::optional<qint64> room;
    std::optional<qint64> type; // 0..9: window, door, window-door block, … round column
    std::optional<qint64> doorType; // 0 one side, 1 two sides
    std::optional<double> length; // depth
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> doorWidth;
    std::optional<double> doorHeight;
    std::optional<qint64> sill; // 1 with a sill, 0 without
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const HoleFields&) const = default;
    // Table "Hole"; "roomUUID" is a column no record reads.
    static const RecordDefinition<HoleFields>& definition();
};
extern template class RecordDefinition<HoleFields>;

// An opening as the server sends it: the columns the definition gives a key,
// and dateUpdate as the text that came (not used by the copies).
struct SyncHoleEntity : HoleFields {
    std::optional<QString> dateUpdate;

    static const SyncRecordDescription<SyncHoleEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncHoleEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};

// One opening of a room: a window, a door, another opening or a column.
class HoleEntity : public HoleFields {
public:
    using Fields = HoleFields;
    explicit HoleEntity(HoleFields fields = {})
        : HoleFields(std::move(fields))
    {
    }

    // Fresh uuid when missing, dateUpdate = now.
    void save();
    HoleFields deMap(const HoleEntity& entity) const { return entity; }

    // A new opening from the server's record, stamped with the current time.
    static HoleEntity createFromSync(const SyncHoleEntity& sync);
    // Copies the server's values, keeping the row ids and dateUpdate.
    void updateFromSync(const SyncHoleEntity& sync);

    // A new opening with the values that `changes` holds replaced; id and dateUpdate
    // always stay.
    HoleEntity copyWith(const HoleFields& changes = {}) const;

    bool operator==(const HoleEntity& other) const
    {
        return static_cast<const HoleFields&>(*this) == static_cast<const HoleFields&>(other);
    }
};
