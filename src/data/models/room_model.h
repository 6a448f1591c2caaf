/*
 * Holds one room as optional values, so that an absent column stays distinct from a stored zero,
 * and converts it to and from a row through the shared description.
 */
#pragma once

#include "data/models/record_description.h"
#include "data/models/uuid_class.h"

// One row of table "Room", fields named as its columns.
struct RoomModel : UuidClass {
    // Also handed to the value readers, whose errors name the table.
    static inline const QString kTable = QStringLiteral("Room");

    IntValue id;
    IntValue project;
    TextValue projectUUID;
    TextValue title;
    IntValue type;
    RealValue length;
    RealValue width;
    RealValue height;
    RealValue squareFloor;
    RealValue squareWall;
    RealValue squareCeiling;
    RealValue perimeterFloor;
    RealValue perimeterWall;
    RealValue perimeterCeiling;
    RealValue wallThickness;
    RealValue ceilingThickness;
    RealValue floorThickness;
    RealValue squareHole;
    RealValue squareFloorHole;
    RealValue squareWallHole;
    RealValue squareCeilingHole;
    RealValue perimeterFloorHole;
    RealValue perimeterCeilingHole;
    // Held as a real, unlike doorCount and windowCount, so a fractional value such as 2.5 survives
    // reading.
    RealValue workCount;
    RealValue workSum;
    RealValue materialCount;
    RealValue materialSum;
    RealValue holeDoorJambs;
    RealValue holeWindowJambs;
    RealValue holeDoorJambsPerimeter;
    RealValue holeWindowJambsPerimeter;
    RealValue holeSill;
    // Integer column: a stored 2.9 is read as 2.
    IntValue doorCount;
    IntValue windowCount;
    RealValue sum;
    TextValue photo;
    // uuid comes from UuidClass
    DateValue dateUpdate;

    // The 38 columns in row order, with the mapper's defaults for absent values.
    static const RecordDescription<RoomModel>& description();
    // Applies no defaults; absent values stay absent until withDefaults is called.
    static RoomModel fromRow(const SqlRow& row) { return description().fromRow(row); }
    // Writes dateUpdate as held, without refreshing it.
    SqlRow toRow() const { return description().toRow(*this); }
};
