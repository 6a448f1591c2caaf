#pragma once

#include "data/models/record_description.h"
#include "data/models/uuid_class.h"

// A row of table "SettingMaterial" (a catalogue material); fields named as the
// columns. The "version" column is not carried: inserts leave its default.
struct SettingMaterialModel : UuidClass {
    IntValue id;
    IntValue rubricId;
    TextValue title;
    TextValue code;
    TextValue uri;
    IntValue stock;
    TextValue unit;
    TextValue brand;
    TextValue breadcrumbs;
    IntValue measurement;
    RealValue count;
    RealValue price;
    // uuid: UuidClass
    DateValue dateUpdate;

    static const RecordDescription<SettingMaterialModel>& description();
    // Throws RecordReadError on a value of the wrong kind.
    static SettingMaterialModel fromJson(const SqlRow& row) { return description().fromRow(row); }
    SqlRow toJson() const { return description().toRow(*this); }
    static SettingMaterialModel fromRow(const SqlRow& row) { return fromJson(row); }
    SqlRow toRow() const { return toJson(); }
};
