#pragma once

#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/report_entity.h"

#include <QString>

#include <optional>

// An act as the server sends it inside a project: the columns the definition gives
// a key (the number must be present), the project uuid that must be present, the
// status that may be absent, and the dates as ISO-8601 texts.
struct SyncReportEntity : ReportFields {
    QString projectUUID;
    std::optional<QString> dateCreate; // ISO-8601
    std::optional<qint64> status;
    std::optional<QString> dateUpdate; // ISO-8601

    static const SyncRecordDescription<SyncReportEntity>& description();
    // Throws SyncReadError on a missing required value or a value of the wrong kind.
    static SyncReportEntity fromJson(const SyncJson::Json& json);
    // Every key in its fixed order, absent values as null.
    SyncJson::Json toJson() const;
};
