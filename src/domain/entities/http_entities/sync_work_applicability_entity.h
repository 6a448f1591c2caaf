#pragma once

#include "domain/entities/applicability_entity.h"
#include "domain/entities/http_entities/sync_record.h"

#include <QString>

#include <optional>

// A section heading of a room as the server sends it: the columns the definition
// gives a key, and dateUpdate as ISO-8601 text.
struct SyncWorkApplicabilityEntity : ApplicabilityFields {
    std::optional<QString> dateUpdate; // ISO-8601 text as sent

    static const SyncRecordDescription<SyncWorkApplicabilityEntity>& description();
    // Throws SyncReadError on a value of the wrong kind.
    static SyncWorkApplicabilityEntity fromJson(const SyncJson::Json& json);
    // The nine keys in their fixed order, absent values as null.
    SyncJson::Json toJson() const;
};
