#pragma once

#include "data/models/record_description.h"
#include "data/models/uuid_class.h"

// A row of table "Complex" (a drawn outline of a room); fields named as the
// columns. "rotation" is declared INTEGER but carried as a real, so a fraction
// survives. The table's "roomUUID" column is not part of the record.
struct ComplexModel : UuidClass {
    IntValue id;
    IntValue room;
    TextValue data;
    RealValue mScaleFactor;
    RealValue aX;
    RealValue aY;
    RealValue rotation;
    RealValue height;
    RealValue squareFloor;
    RealValue squareWall;
    RealValue squareCeiling;
    RealValue perimeterFloor;
    RealValue perimeterWall;
    RealValue perimeterCeiling;
    // uuid: UuidClass
    DateValue dateUpdate;

    static const RecordDescription<ComplexModel>& description();
    // Throws RecordReadError on a value of the wrong kind.
    static ComplexModel fromRow(const SqlRow& row) { return description().fromRow(row); }
    SqlRow toRow() const { return description().toRow(*this); }
    static ComplexModel fromJson(const SqlRow& row) { return fromRow(row); }
    SqlRow toJson() const { return toRow(); }
};
