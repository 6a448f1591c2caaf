#pragma once

#include "data/models/record_description.h"
#include "data/models/uuid_class.h"

// A row of table "Steps" (a stage); fields named as the columns. The "workCount"
// column is not carried: inserts leave it NULL.
struct SettingStepModel : UuidClass {
    IntValue id;
    IntValue sort;
    TextValue title;
    RealValue workSum;
    // uuid: UuidClass
    DateValue dateUpdate;

    static const RecordDescription<SettingStepModel>& description();
    // Throws RecordReadError on a value of the wrong kind.
    static SettingStepModel fromJson(const SqlRow& row) { return description().fromRow(row); }
    SqlRow toJson() const { return description().toRow(*this); }
    static SettingStepModel fromRow(const SqlRow& row) { return fromJson(row); }
    SqlRow toRow() const { return toJson(); }
};
