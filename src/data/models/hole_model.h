#pragma once

#include "data/models/record_description.h"
#include "data/models/uuid_class.h"

// A row of table "Hole" (an opening of a room); fields named as the columns. The
// table's "roomUUID" column is not part of the record.
struct HoleModel : UuidClass {
    IntValue id;
    IntValue room;
    IntValue type;
    IntValue doorType;
    RealValue length;
    RealValue width;
    RealValue height;
    RealValue doorWidth;
    RealValue doorHeight;
    IntValue sill;
    // uuid: UuidClass
    DateValue dateUpdate;

    static const RecordDescription<HoleModel>& description();
    // Throws RecordReadError on a value of the wrong kind.
    static HoleModel fromRow(const SqlRow& row) { return description().fromRow(row); }
    SqlRow toRow() const { return description().toRow(*this); }
    static HoleModel fromJson(const SqlRow& row) { return fromRow(row); }
    SqlRow toJson() const { return toRow(); }
};
