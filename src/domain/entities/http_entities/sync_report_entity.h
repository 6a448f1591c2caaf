#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// An act as the server sends it inside a project; projectUUID and number are
// always present.
struct SyncReportEntity {
    QString projectUUID;
    std::optional<QString> dateCreate; // ISO-8601
    std::optional<qint64> workCount;
    std::optional<double> workSum;
    qint64 number = 0;
    std::optional<qint64> isExec;
    std::optional<qint64> status;
    std::optional<QString> uuid;
    std::optional<QString> dateUpdate; // ISO-8601

    static const SyncRecordDescription<SyncReportEntity>& description();
    // Throws SyncReadError on a missing required value or a value of the wrong kind.
    static SyncReportEntity fromJson(const SyncJson::Json& json);
};
