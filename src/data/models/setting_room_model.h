#pragma once

#include "data/models/record_description.h"
#include "data/models/uuid_class.h"

// A row of table "SettingRoom" (a room-name preset); fields named as the columns.
struct SettingRoomModel : UuidClass {
    IntValue id;
    TextValue title;
    // uuid: UuidClass
    DateValue dateUpdate;

    static const RecordDescription<SettingRoomModel>& description();
    // Throws RecordReadError on a value of the wrong kind.
    static SettingRoomModel fromJson(const SqlRow& row) { return description().fromRow(row); }
    SqlRow toJson() const { return description().toRow(*this); }
    static SettingRoomModel fromRow(const SqlRow& row) { return fromJson(row); }
    SqlRow toRow() const { return toJson(); }
};
