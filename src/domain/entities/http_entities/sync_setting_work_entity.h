#pragma once

#include "domain/entities/http_entities/sync_setting_work_group_entity.h"
#include "domain/entities/http_entities/sync_setting_work_material_entity.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A catalogue work as the server sends it, alone or nested in a work line. The
// object is also kept as it came, so that a work line's map shows it unchanged.
struct SyncSettingWorkEntity {
    std::optional<qint64> isGroup;
    std::optional<QString> title;
    std::optional<qint64> step;
    std::optional<qint64> type;
    std::optional<qint64> applicability;
    std::optional<QString> applicability_uuid;
    std::optional<qint64> measurement;
    std::optional<double> price;
    std::optional<double> priceExec;
    std::optional<qint64> isTop;
    std::optional<qint64> sill;
    std::optional<qint64> materialCount;
    std::optional<qint64> worksCount;
    std::optional<QString> uuid;
    std::optional<QString> dateUpdate; // ISO-8601 text as sent
    qint64 version = 0; // always sent
    // Null lists are absent; null elements of a list are absent elements.
    std::optional<std::vector<std::optional<SyncSettingWorkMaterialEntity>>> materials;
    std::optional<std::vector<std::optional<SyncSettingWorkGroupEntity>>> groups;
    std::shared_ptr<const SyncJson::Json> source; // the object as it came
    // The server version this device's copy was last brought level with, where it is
    // known; a merging upload's envelope sends it as "baseVersion" beside the record.
    // Never part of the record's own JSON.
    std::optional<qint64> baseVersion {};

    static const SyncRecordDescription<SyncSettingWorkEntity>& description();
    // Throws SyncReadError when the value is not an object, a key holds a value of
    // the wrong kind, or "version" is missing.
    static SyncSettingWorkEntity fromJson(const SyncJson::Json& json);
    // The object as it came.
    SyncJson::Json toJson() const;
};
