#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// A section of the works catalogue as it travels: "title", "sort", "uuid",
// "dateUpdate", "calc" (the JSON text of its quantity-kind map, as stored) and
// "version" (its saves counted; absent from an older program). Every key may be null.
struct SyncSettingApplicabilityEntity {
    std::optional<QString> title;
    std::optional<qint64> sort;
    std::optional<QString> uuid;
    std::optional<QString> dateUpdate;
    std::optional<QString> calc;
    std::optional<qint64> version {};
    // The server version this device's copy was last brought level with, where it is
    // known; a merging upload's envelope sends it as "baseVersion" beside the record.
    // Never part of the record's own JSON.
    std::optional<qint64> baseVersion {};

    bool operator==(const SyncSettingApplicabilityEntity&) const = default;

    static const SyncRecordDescription<SyncSettingApplicabilityEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncSettingApplicabilityEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};
