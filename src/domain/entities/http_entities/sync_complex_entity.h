#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// A drawn room outline as the server sends it; every field may be absent.
struct SyncComplexEntity {
    std::optional<QString> data;
    std::optional<double> mScaleFactor;
    std::optional<double> aX;
    std::optional<double> aY;
    std::optional<double> rotation;
    std::optional<double> height;
    std::optional<double> squareFloor;
    std::optional<double> squareWall;
    std::optional<double> squareCeiling;
    std::optional<double> perimeterFloor;
    std::optional<double> perimeterWall;
    std::optional<double> perimeterCeiling;
    std::optional<QString> uuid;
    std::optional<QString> dateUpdate; // not used by the copies

    static const SyncRecordDescription<SyncComplexEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncComplexEntity fromJson(const SyncJson::Json& json);
    SyncJson::Json toJson() const;
};
