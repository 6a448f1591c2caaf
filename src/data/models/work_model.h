#pragma once

#include "data/models/record_description.h"
#include "data/models/uuid_class.h"

// A row of table "Work"; fields named as the columns.
struct WorkModel : UuidClass {
    IntValue id;
    IntValue room;
    IntValue report;
    IntValue reportExec;
    TextValue reportUUID;
    TextValue reportUUIDExec;
    IntValue step;
    IntValue settingWork;
    TextValue title;
    IntValue type;
    IntValue applicability;
    TextValue applicability_uuid;
    IntValue measurement;
    RealValue count;
    RealValue price;
    RealValue priceExec;
    // uuid: UuidClass
    TextValue roomUUID;
    TextValue projectUUID;
    DateValue dateUpdate;

    static const RecordDescription<WorkModel>& description();
    // Throws RecordReadError on a value of the wrong kind.
    // Throws RecordReadError on a value of the wrong kind.
    static WorkModel fromRow(const SqlRow& row) { return description().fromRow(row); }
    SqlRow toRow() const { return description().toRow(*this); }
    static WorkModel fromJson(const SqlRow& row) { return fromRow(row); }
    SqlRow toJson() const { return toRow(); }
};
