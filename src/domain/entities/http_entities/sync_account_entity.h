#pragma once

#include "domain/entities/account_entity.h"
#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// An invoice as the server sends it: the columns the definition gives a key (the
// number must be present), and the dates as ISO-8601 texts.
struct SyncAccountEntity : AccountFields {
    std::optional<QString> dateCreate; // ISO-8601
    std::optional<QString> dateUpdate; // ISO-8601

    static const SyncRecordDescription<SyncAccountEntity>& description();
    // Throws SyncReadError on a missing number or a value of the wrong kind.
    static SyncAccountEntity fromJson(const SyncJson::Json& json);
    // Every key in its fixed order, absent values as null.
    SyncJson::Json toJson() const;
};
