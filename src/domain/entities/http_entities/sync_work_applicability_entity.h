#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// A room's section heading as the server sends it. Every key may be null.
struct SyncWorkApplicabilityEntity {
    std::optional<QString> title;
    std::optional<qint64> applicability;
    std::optional<QString> applicability_uuid;
    std::optional<qint64> count;
    std::optional<double> sum;
    std::optional<QString> comment;
    std::optional<QString> uuid;
    std::optional<QString> roomUUID;
    std::optional<QString> dateUpdate; // ISO-8601 text as sent

    static const SyncRecordDescription<SyncWorkApplicabilityEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncWorkApplicabilityEntity fromJson(const SyncJson::Json& json);
    // The nine keys in their fixed order, absent values as null.
    SyncJson::Json toJson() const;
};
