/*
 * Reads and writes the server's form of an invoice by extending the invoice's column definition
 * with two date texts.
 */
#include "domain/entities/http_entities/sync_account_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncAccountEntity>& SyncAccountEntity::description()
{
    using T = SyncAccountEntity;
    // Numbers 5 and 6 are bound to this struct's own text members, so the dates are carried as
    // text.
    static const SyncRecordDescription<T> description("SyncAccountEntity", AccountFields::definition(),
        {{5, {"dateCreate", &T::dateCreate}}, {6, {"dateUpdate", &T::dateUpdate}}});
    return description;
}

SyncAccountEntity SyncAccountEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncAccountEntity::toJson() const
{
    return description().toJson(*this);
}
