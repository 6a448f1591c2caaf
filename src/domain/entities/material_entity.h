#pragma once

#include "domain/entities/record_definition.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

struct SyncMaterialEntity;
class SettingMaterialEntity;

// The values of a material line, in their stored order; every one may be absent.
struct MaterialFields {
    std::optional<qint64> id;
    std::optional<qint64> room;
    std::optional<qint64> project;
    std::optional<qint64> account; // invoice row id; 0 or absent: none
    std::optional<QString> accountUUID;
    std::optional<QString> title;
    std::optional<qint64> measurement; // index in the material measurement list
    std::optional<QString> unit; // the unit as shown, e.g. "шт."
    std::optional<double> count;
    std::optional<double> price;
    std::optional<qint64> settingMaterial; // catalogue material row id
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;

    bool operator==(const MaterialFields&) const = default;
    // Table "Material".
    static const RecordDefinition<MaterialFields>& definition();
};
extern template class RecordDefinition<MaterialFields>;

// One material to be bought for a room. It names its room and project by row id
// only.
class MaterialEntity : public MaterialFields {
public:
    using Fields = MaterialFields;
    explicit MaterialEntity(MaterialFields fields = {})
        : MaterialFields(std::move(fields))
    {
    }

    // Fresh uuid when missing, dateUpdate = now.
    void save();
    MaterialFields deMap(const MaterialEntity& entity) const { return entity; }

    // A new line from the server's record, stamped with the current time.
    static MaterialEntity createFromSync(const SyncMaterialEntity& sync);
    // Copies the server's values, keeping the local row ids and dateUpdate.
    void updateFromSync(const SyncMaterialEntity& sync);

    // The same line with another count.
    MaterialEntity copyWith(double count) const;

    // What an amount of a material costs as it is bought: the amount rounded up to
    // whole units (floating-point noise snapped first) at the unit price. The one rule
    // of every materials figure: lines, rooms, the project and the documents.
    static double costOf(double count, double price);
    // A room's materials as bought: the sum of each line's costOf; an absent count or
    // price counts as 0.
    static double totalCost(const QList<MaterialEntity>& lines);

    bool operator==(const MaterialEntity& other) const
    {
        return static_cast<const MaterialFields&>(*this) == static_cast<const MaterialFields&>(other);
    }
};
