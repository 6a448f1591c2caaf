#pragma once

#include "domain/entities/http_entities/sync_record.h"
#include "domain/entities/project_entity.h"

#include <QString>

#include <optional>

// The server's project record, as far as the local copies read it: the columns the
// definition gives a key (uuid, version and the totals must be present), and the
// dates as ISO-8601 texts as sent. The photo and the lists of rooms, invoices, acts,
// incomes and expenses are read by the sync engine itself.
struct SyncProjectEntity : ProjectFields {
    std::optional<QString> dateCreate;
    std::optional<QString> dateUpdate;

    static const SyncRecordDescription<SyncProjectEntity>& description();
    // Throws SyncReadError on a value of the wrong kind or a missing uuid, version
    // or total.
    static SyncProjectEntity fromJson(const SyncJson::Json& json);
};
