#pragma once

#include "domain/entities/setting_material_entity.h"
#include "domain/entities/setting_work_entity.h"

class Connection;

// The one home of every write of a catalogue work or material made on this device,
// whatever screen or service makes it (the forms, the room editor, the price refresh,
// the assistant, the imports, the upload builders): the record gets a uuid when it
// has none and the current time, is marked edited for the next sync to send, and its
// version goes above every version this device knows of it, the stored row's and that
// of the server's copy it was last level with (SyncBaseDao). A change that skipped
// the mark never left the device, and a later save elsewhere replaced it without a
// copy. Besides these, only the sync's merges of the server's records and its marks
// of what an upload sent write the two tables (scripts/check-layers.sh keeps it so).
// Each runs inside the caller's transaction.
namespace CatalogueWrites {

// A new row when the record has no row id (none or below 1), else the row of its id
// (a row that is gone stays gone). The record as written, with its row id.
SettingMaterialFields saveMaterial(Connection& c, SettingMaterialFields material);
SettingWorkFields saveWork(Connection& c, SettingWorkFields work);

// A new row, under the row id the record carries when it has one (a replacing import
// writes a work again under the id that the rooms' lines name); `replacedVersion`, the
// version of the row it takes the place of (removed in the same transaction), which
// the version written goes above as above a stored row's.
SettingWorkFields insertWork(
    Connection& c, SettingWorkFields work, std::optional<qint64> replacedVersion = std::nullopt);

// A work whose norms or members went with a material or a work deleted: the counter
// of what it lost goes down by `lost` (not below 0), and the work is marked as
// saveWork marks it; `markEdited` false for a delete the server reported, which it
// holds already. Nothing when the work is gone.
enum class LostCount { materials, works };
void lowerCount(Connection& c, qint64 workId, LostCount counter, qint64 lost, bool markEdited = true);

} // namespace CatalogueWrites
