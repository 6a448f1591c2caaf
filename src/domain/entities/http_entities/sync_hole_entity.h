#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// An opening as the server sends it; every field may be absent.
struct SyncHoleEntity {
    std::optional<qint64> type;
    std::optional<qint64> doorType;
    std::optional<double> length;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> doorWidth;
    std::optional<double> doorHeight;
    std::optional<qint64> sill;
    std::optional<QString> uuid;
    std::optional<QString> dateUpdate; // not used by the copies

    static const SyncRecordDescription<SyncHoleEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncHoleEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};
