#pragma once

#include "data/models/record_description.h"
#include "data/models/uuid_class.h"

// A row of table "WorkApplicability" (a room's section heading, or a catalogue-level
// row without room); fields named as the columns.
struct ApplicabilityModel : UuidClass {
    IntValue id;
    IntValue room;
    TextValue roomUUID;
    TextValue title;
    IntValue applicability;
    TextValue applicability_uuid;
    IntValue count;
    RealValue sum;
    TextValue comment;
    // uuid: UuidClass
    DateValue dateUpdate;

    static const RecordDescription<ApplicabilityModel>& description();
    // Throws RecordReadError on a value of the wrong kind.
    static ApplicabilityModel fromJson(const SqlRow& row) { return description().fromRow(row); }
    SqlRow toJson() const { return description().toRow(*this); }
    static ApplicabilityModel fromRow(const SqlRow& row) { return fromJson(row); }
    SqlRow toRow() const { return toJson(); }
};
