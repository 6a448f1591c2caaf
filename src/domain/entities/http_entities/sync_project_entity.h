#pragma once

#include "domain/entities/http_entities/sync_account_entity.h"
#include "domain/entities/http_entities/sync_expense_entity.h"
#include "domain/entities/http_entities/sync_income_entity.h"
#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/http_entities/sync_report_entity.h"
#include "domain/entities/http_entities/sync_room_entity.h"
#include "domain/entities/project_entity.h"

#include <QString>

#include <optional>
#include <vector>

// The server's project record with everything that belongs to it: the columns the
// definition gives a key (uuid, version and the totals must be present), the dates
// as ISO-8601 texts, the picture and the five lists. A list that is absent (or null)
// is not an empty list, and a null entry stays an empty slot.
struct SyncProjectEntity : ProjectFields {
    template <typename R>
    using Slots = std::optional<std::vector<std::optional<R>>>;

    std::optional<QString> dateCreate;
    std::optional<QString> dateUpdate;
    // On the wire "photo" is the picture itself as base64 text (empty when there is
    // none); the stored picture name of the base record never travels.
    std::optional<QString> photo;
    Slots<SyncRoomEntity> rooms;
    Slots<SyncAccountEntity> accounts;
    Slots<SyncReportEntity> reports;
    Slots<SyncIncomeEntity> incomes;
    Slots<SyncExpenseEntity> expenses;
    // The server version this device's copy was last brought level with, where it is
    // known; a merging upload's envelope sends it as "baseVersion" beside the record.
    // Never part of the record's own JSON.
    std::optional<qint64> baseVersion {};

    static const SyncRecordDescription<SyncProjectEntity>& description();
    // Throws SyncReadError on a value of the wrong kind or a missing uuid, version
    // or total; an error inside a list names its place ("rooms[0].length: …").
    static SyncProjectEntity fromJson(const SyncJson::Json& json);
    // The 50 keys in their fixed order, absent values as null. Throws SyncWriteError
    // on a real that is not finite anywhere in the tree.
    SyncJson::Json toJson() const;
};
