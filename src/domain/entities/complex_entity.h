#pragma once

#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/record_definition.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>

class PlanePath;

// The values of a drawn outline, in their stored order; every one may be absent.
// The measures are in metres and square metres; the geometry inside `data` is in
// centimetres.
struct ComplexFields {
    std::optional<qint64> id;
    std::optional<qint64> room;
    std::optional<QString> data; // the outline as JSON text
    std::optional<double> mScaleFactor;
    std::optional<double> aX;
    std::optional<double> aY;
    std::optional<double> rotation;
    std::optional<double> height;
    std::optional<double> squareFloor;
    std::optional<double> squareWall;
    std::optional<double> squareCeiling;
    std::optional<double> perimeterFloor;
    std::optional<double> perimeterWall;
    std::optional<double> perimeterCeiling;
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const ComplexFields&) const = default;
    // Table "Complex".
    static const RecordDefinition<ComplexFields>& definition();
};
extern template class RecordDefinition<ComplexFields>;

// A drawn room outline as the server sends it: the columns the definition gives a
// key, and dateUpdate as the text that came (not used by the copies).
struct SyncComplexEntity : ComplexFields {
    std::optional<QString> dateUpdate;

    static const SyncRecordDescription<SyncComplexEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncComplexEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};

// One free-form outline of a room as drawn in a shape editor, with its stored
// measures.
class ComplexEntity : public ComplexFields {
public:
    using Fields = ComplexFields;
    explicit ComplexEntity(ComplexFields fields = {})
        : ComplexFields(std::move(fields))
    {
    }

    // Fresh uuid when missing, dateUpdate = now.
    void save();
    ComplexFields deMap(const ComplexEntity& entity) const { return entity; }

    // A new outline from the server's record, stamped with the current time.
    static ComplexEntity createFromSync(const SyncComplexEntity& sync);
    // Copies the server's values, keeping the row ids, the local rotation and
    // dateUpdate.
    void updateFromSync(const SyncComplexEntity& sync);

    // A new outline with the values that `changes` holds replaced; id and dateUpdate
    // always stay.
    ComplexEntity copyWith(const ComplexFields& changes = {}) const;

    bool operator==(const ComplexEntity& other) const
    {
        return static_cast<const ComplexFields&>(*this) == static_cast<const ComplexFields&>(other);
    }

    // Reading the outline in `data` and measuring it; in complex_entity_outline.cpp.
    // Unreadable data throws OutlineDataError (ground/outline_data.h) naming the fault.
    using WallsSettings = std::map<qint64, nlohmann::ordered_json>;
    // The decoded `data` object, keys in their stored order.
    nlohmann::ordered_json getData() const;
    void setData(const nlohmann::ordered_json& map);
    // Wall number → its "walls" entry; a later entry with the same "wallId" wins.
    WallsSettings getWallsSettings() const;
    // The entry for the wall, or its defaults (no locks, radius 0).
    static nlohmann::ordered_json getWallSettings(const WallsSettings& walls, qint64 wall);
    // The corners as a closed polygon; none without corners.
    std::optional<PlanePath> getSimplePath() const;
    // The outline with its bowed walls; empty without corners.
    PlanePath getPath() const;
    // The six measures from the path (height absent counts as 0); on unreadable
    // data throws and leaves them as they were.
    void updateMeasures();
    // Plan area of the columns in "v2", square centimetres; 0 when unreadable.
    double columnsAreaCm2() const;
};
