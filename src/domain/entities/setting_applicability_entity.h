#pragma once

#include "domain/entities/applicability_entity.h"
#include "domain/entities/record_definition.h"
#include "ground/date_time_value.h"

#include <QString>

#include <optional>

// One section of the contractor's catalogue (keyed by uuid). `calc` is the JSON
// text that maps work measurement indexes ("0".."6") to quantity-kind keys; it is
// stored as given and never parsed here.
class SettingApplicabilityEntity {
public:
    // The entity is its own record.
    using Fields = SettingApplicabilityEntity;

    std::optional<QString> title;
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;
    std::optional<qint64> sort; // place in the section list, ascending
    std::optional<QString> calc;
    std::optional<qint64> count; // catalogue works in the section, as last recounted

    // An absent dateUpdate becomes the current local time.
    explicit SettingApplicabilityEntity(std::optional<QString> title = std::nullopt,
        std::optional<DateTimeValue> dateUpdate = std::nullopt, std::optional<qint64> sort = std::nullopt,
        std::optional<QString> uuid = std::nullopt, std::optional<QString> calc = std::nullopt,
        std::optional<qint64> count = std::nullopt);

    // Fills a missing or empty uuid and a missing dateUpdate; a present dateUpdate
    // is kept (saving a section does not move its update time).
    void save();

    // A new room heading for this section: fresh heading uuid, the section's uuid
    // (a fresh one, not stored back, when the section has none), zero count and sum.
    ApplicabilityEntity getApplicabilityEntity() const;

    // "SettingApplicabilityEntity{title: …, uuid: …, dateUpdate: …, sort: …, calc: …, count: …}"
    QString toString() const;

    bool operator==(const SettingApplicabilityEntity&) const = default;

    // Table "SettingApplicability", read strictly: an integer column refuses a real
    // and "dateUpdate" must be an ISO-8601 text; a NULL dateUpdate reads as now.
    static const RecordDefinition<SettingApplicabilityEntity>& definition();
};
extern template class RecordDefinition<SettingApplicabilityEntity>;
