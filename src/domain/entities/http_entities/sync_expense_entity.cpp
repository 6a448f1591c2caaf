/*
 * Reads and writes a project expense through one static table of keys and members, which also
 * fixes the order of the written keys.
 */
#include "domain/entities/http_entities/sync_expense_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncExpenseEntity>& SyncExpenseEntity::description()
{
    using S = SyncExpenseEntity;
    // The dates are text members, so no date is parsed here.
    static const SyncRecordDescription<S> d("SyncExpenseEntity",
        {{"uuid", &S::uuid}, {"projectUUID", &S::projectUUID}, {"date", &S::date}, {"category", &S::category},
            {"groupType", &S::groupType}, {"contractor", &S::contractor}, {"sum", &S::sum}, {"paid", &S::paid},
            {"paymentMethod", &S::paymentMethod}, {"comment", &S::comment}, {"photoPath", &S::photoPath},
            {"roomUUID", &S::roomUUID}, {"dateCreate", &S::dateCreate}, {"dateUpdate", &S::dateUpdate}});
    return d;
}

SyncExpenseEntity SyncExpenseEntity::fromJson(const SyncJson::Json& json)
{
    return description().fromJson(json);
}

SyncJson::Json SyncExpenseEntity::toJson() const
{
    // Throws SyncWriteError when sum, the one real in the record, is NaN or infinite.
    return description().toJson(*this);
}
