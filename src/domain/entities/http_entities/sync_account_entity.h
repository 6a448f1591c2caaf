#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// An invoice as the server sends it inside a project; number is always present.
struct SyncAccountEntity {
    std::optional<QString> uuid;
    std::optional<QString> projectUUID;
    qint64 number = 0;
    std::optional<qint64> materialCount;
    std::optional<double> materialSum;
    std::optional<QString> dateCreate; // ISO-8601
    std::optional<QString> dateUpdate; // ISO-8601

    static const SyncRecordDescription<SyncAccountEntity>& description();
    // Throws SyncReadError on a missing number or a value of the wrong kind.
    static SyncAccountEntity fromJson(const SyncJson::Json& json);
};
