#pragma once

#include "domain/entities/record_definition.h"

#include <QString>

#include <optional>

struct SyncComplexEntity;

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

// One free-form outline of a room as drawn in a shape editor, with its stored
// measures.
class ComplexEntity : public ComplexFields {
public:
    using Fields = ComplexFields;
    explicit ComplexEntity(ComplexFields fields = {}) : ComplexFields(std::move(fields)) {}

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
};
