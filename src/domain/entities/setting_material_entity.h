#pragma once

#include "domain/entities/record_definition.h"

#include <QString>

#include <optional>

struct SyncSettingMaterialEntity;

// The stored values of a catalogue material; every one may be absent.
struct SettingMaterialFields {
    std::optional<qint64> id; // row id in "SettingMaterial"
    std::optional<qint64> rubricId; // rubric row id; 0 or absent: no rubric
    std::optional<QString> code; // retailer product code; empty for own materials
    std::optional<QString> title;
    std::optional<QString> uri; // retailer product slug; empty for own materials
    std::optional<qint64> stock;
    std::optional<QString> unit; // unit as shown
    std::optional<QString> brand;
    std::optional<QString> breadcrumbs;
    std::optional<qint64> measurement; // index in the material measurement list
    std::optional<double> count;
    std::optional<double> price;
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;
    // Raised by each save here; the server keeps the higher one. A record of the
    // server's without one (sent before materials had versions) counts as 0.
    std::optional<qint64> version;
    qint64 isEdited = 0; // 1: changed here since the last upload

    bool operator==(const SettingMaterialFields&) const = default;
    // Table "SettingMaterial".
    static const RecordDefinition<SettingMaterialFields>& definition();
};
extern template class RecordDefinition<SettingMaterialFields>;

// A catalogue material: the contractor's own or one taken over from the retailer.
class SettingMaterialEntity : public SettingMaterialFields {
public:
    using Fields = SettingMaterialFields;
    explicit SettingMaterialEntity(SettingMaterialFields fields = {})
        : SettingMaterialFields(std::move(fields))
    {
    }

    // Not stored: true once save() gave the material its first uuid.
    bool isNew = false;

    // A missing or empty uuid gets a fresh one and marks the material new (never
    // unmarked here); dateUpdate = now.
    void save();
    // The sixteen stored values; isNew is not carried.
    SettingMaterialFields deMap(const SettingMaterialEntity& entity) const { return entity; }

    // A new material from the server's record, dateUpdate read from its text;
    // throws DateFormatError when that text is not an ISO-8601 date-time.
    static SettingMaterialEntity createFromSync(const SyncSettingMaterialEntity& sync);
    // Copies the server's values (its version among them); id, dateUpdate, the edit
    // mark and isNew stay.
    void updateFromSync(const SyncSettingMaterialEntity& sync);

    bool operator==(const SettingMaterialEntity& other) const
    {
        return static_cast<const SettingMaterialFields&>(*this) == static_cast<const SettingMaterialFields&>(other)
            && isNew == other.isNew;
    }
};
