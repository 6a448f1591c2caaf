#pragma once

#include "domain/entities/http_entities/sync_setting_work_entity.h"

#include <QString>

#include <optional>

// A work line as the server sends it; every field may be absent.
struct SyncWorkEntity {
    std::optional<QString> title;
    std::optional<qint64> report;
    std::optional<qint64> reportExec;
    std::optional<QString> reportUUID;
    std::optional<QString> reportUUIDExec;
    std::optional<qint64> step;
    std::optional<qint64> type;
    std::optional<SyncSettingWorkEntity> settingWork;
    std::optional<qint64> applicability;
    std::optional<QString> applicability_uuid;
    std::optional<qint64> measurement;
    std::optional<double> count;
    std::optional<double> price;
    std::optional<double> priceExec;
    std::optional<QString> uuid;
    std::optional<QString> roomUUID;
    std::optional<QString> projectUUID;
    std::optional<QString> dateUpdate; // ISO-8601 text, read by the copies

    // Throws SyncReadError on a value of the wrong kind.
    static SyncWorkEntity fromJson(const SyncJson::Json& json);
    // The 18 keys in their fixed order, absent values as null; "settingWork" holds
    // the nested record itself.
    SyncJson::Json toJson() const;
};
