#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// A stage as the server sends it. Every key may be null.
struct SyncStepEntity {
    std::optional<QString> title;
    std::optional<QString> uuid;
    std::optional<QString> dateUpdate; // ISO-8601 text as sent
    std::optional<qint64> sort;
    std::optional<double> workSum;

    static const SyncRecordDescription<SyncStepEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncStepEntity fromJson(const SyncJson::Json& json);
    // "title", "uuid", "dateUpdate", "sort", "workSum", absent values as null.
    SyncJson::Json toJson() const;
};
