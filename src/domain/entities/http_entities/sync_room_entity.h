#pragma once

#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// The server's room record, as far as the local copies read it. The photo and the
// lists of section headings, works, materials, outlines and openings are read by
// the sync engine itself.
struct SyncRoomEntity {
    std::optional<QString> projectUUID;
    std::optional<QString> title;
    std::optional<qint64> type;
    std::optional<double> length;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> squareFloor;
    std::optional<double> squareWall;
    std::optional<double> squareCeiling;
    std::optional<double> perimeterFloor;
    std::optional<double> perimeterWall;
    std::optional<double> perimeterCeiling;
    std::optional<double> squareHole;
    std::optional<double> wallThickness;
    std::optional<double> ceilingThickness;
    std::optional<double> floorThickness;
    std::optional<double> squareFloorHole;
    std::optional<double> squareWallHole;
    std::optional<double> squareCeilingHole;
    std::optional<double> perimeterFloorHole;
    std::optional<double> perimeterCeilingHole;
    std::optional<double> workCount;
    std::optional<double> workSum;
    double materialCount = 0.0;
    double materialSum = 0.0;
    std::optional<double> holeDoorJambs;
    std::optional<double> holeWindowJambs;
    std::optional<double> holeDoorJambsPerimeter;
    std::optional<double> holeWindowJambsPerimeter;
    std::optional<double> holeSill;
    std::optional<qint64> doorCount;
    std::optional<qint64> windowCount;
    std::optional<double> sum;
    std::optional<QString> uuid;
    std::optional<QString> dateUpdate; // ISO-8601 text as sent

    static const SyncRecordDescription<SyncRoomEntity>& description();
    // Throws SyncReadError on a value of the wrong kind or a missing material total.
    static SyncRoomEntity fromJson(const SyncJson::Json& json);
};
