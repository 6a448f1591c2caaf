#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// A section of the works catalogue as it travels: "title", "sort", "uuid",
// "dateUpdate" and "calc" (the JSON text of its quantity-kind map, as stored).
// Every key may be null.
struct SyncSettingApplicabilityEntity {
    std::optional<QString> title;
    std::optional<qint64> sort;
    std::optional<QString> uuid;
    std::optional<QString> dateUpdate;
    std::optional<QString> calc;

    bool operator==(const SyncSettingApplicabilityEntity&) const = default;

    static const SyncRecordDescription<SyncSettingApplicabilityEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncSettingApplicabilityEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};
