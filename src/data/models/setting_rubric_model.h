#pragma once

#include "data/models/record_description.h"
#include "data/models/uuid_class.h"

// A row of table "SettingRubric" (a rubric of the retail catalogue tree); fields
// named as the columns.
struct SettingRubricModel : UuidClass {
    IntValue id;
    IntValue parentId;
    TextValue title;
    TextValue uri;
    // uuid: UuidClass
    DateValue dateUpdate;

    static const RecordDescription<SettingRubricModel>& description();
    // Throws RecordReadError on a value of the wrong kind.
    static SettingRubricModel fromJson(const SqlRow& row) { return description().fromRow(row); }
    SqlRow toJson() const { return description().toRow(*this); }
    static SettingRubricModel fromRow(const SqlRow& row) { return fromJson(row); }
    SqlRow toRow() const { return toJson(); }
};
