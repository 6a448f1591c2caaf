#pragma once

#include "domain/entities/record_definition.h"
#include "ground/date_time_value.h"

#include <QString>

#include <QCoroTask>

#include <optional>

struct SyncRoomEntity;

// One room of a project: a short-lived copy of a row of table "Room". Lengths in
// metres, areas in square metres.
// The stored values of one room of a project, in the record's order.
struct RoomFields {
    std::optional<qint64> id;
    std::optional<qint64> project;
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
    std::optional<double> squareFloorHole;
    std::optional<double> squareWallHole;
    std::optional<double> squareCeilingHole;
    std::optional<double> perimeterFloorHole;
    std::optional<double> perimeterCeilingHole;
    std::optional<double> wallThickness;
    std::optional<double> ceilingThickness;
    std::optional<double> floorThickness;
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
    QString photo;
    std::optional<QString> uuid;
    std::optional<DateTimeValue> dateUpdate;
    // Table "Room".
    static const RecordDefinition<RoomFields>& definition();
};
extern template class RecordDefinition<RoomFields>;

class RoomEntity : public RoomFields {
public:
    using Fields = RoomFields;
    RoomEntity() = default;
    explicit RoomEntity(RoomFields fields)
        : RoomFields(std::move(fields))
    {
    }

    // A uuid when it has none, and updated now.
    void save();
    RoomFields deMap(const RoomEntity& entity) const { return entity; }

    // A room built from the server's record; throws when its date text cannot be read.
    static RoomEntity createFromSync(const SyncRoomEntity& sync);
    // Overwrites the synchronised fields (not the thicknesses, photo or date).
    void updateFromSync(const SyncRoomEntity& sync);

    QString getPhotoShortName() const;
    QCoro::Task<QString> getPhotoPath() const;
    QCoro::Task<QString> getPhotoNewPath() const;

    // Layer volumes: net surface area times the layer's thickness (absent values
    // count as 0). In room_entity_layers.cpp.
    double getThicknessWall() const;
    double getThicknessFloor() const;
    double getThicknessCeiling() const;
};
