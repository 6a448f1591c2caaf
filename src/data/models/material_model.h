#pragma once

#include "data/models/record_description.h"
#include "data/models/uuid_class.h"

// A row of table "Material"; fields named as the columns. The table's
// "projectUUID" and "roomUUID" columns are not part of the record: inserts leave
// them at their default and updates leave them as they are.
struct MaterialModel : UuidClass {
    IntValue id;
    IntValue room;
    IntValue project;
    IntValue account;
    TextValue accountUUID;
    TextValue title;
    IntValue measurement;
    TextValue unit;
    RealValue count;
    RealValue price;
    IntValue settingMaterial;
    // uuid: UuidClass
    DateValue dateUpdate;

    static const RecordDescription<MaterialModel>& description();
    // Throws RecordReadError on a value of the wrong kind.
    static MaterialModel fromRow(const SqlRow& row) { return description().fromRow(row); }
    SqlRow toRow() const { return description().toRow(*this); }
    static MaterialModel fromJson(const SqlRow& row) { return fromRow(row); }
    SqlRow toJson() const { return toRow(); }
};
