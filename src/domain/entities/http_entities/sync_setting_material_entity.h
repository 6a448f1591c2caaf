#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// A catalogue material as the server sends it (also nested in a material line and
// in a catalogue work's material norm). Every key may be null.
struct SyncSettingMaterialEntity {
    std::optional<qint64> rubricId;
    std::optional<QString> title;
    std::optional<QString> uri;
    std::optional<QString> code;
    std::optional<qint64> stock;
    std::optional<QString> unit;
    std::optional<QString> brand;
    std::optional<QString> breadcrumbs;
    std::optional<qint64> measurement;
    std::optional<double> count;
    std::optional<double> price;
    std::optional<QString> uuid;
    std::optional<QString> dateUpdate; // ISO-8601 text as sent

    static const SyncRecordDescription<SyncSettingMaterialEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncSettingMaterialEntity fromJson(const SyncJson::Json& json);
    // The 13 keys in their fixed order, absent values as null.
    SyncJson::Json toJson() const;
};
