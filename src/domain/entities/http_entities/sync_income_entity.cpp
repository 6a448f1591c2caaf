/*
 * Reads and writes a project income through one static table of keys and members, listed in the
 * order they are written.
 */
#include "domain/entities/http_entities/sync_income_entity.h"

#include "domain/entities/http_entities/sync_json.h"

const SyncRecordDescription<SyncIncomeEntity>& SyncIncomeEntity::description()
{
    using S = SyncIncomeEntity;
    static const SyncRecordDescription<S> d("SyncIncomeEntity",
        {{"uuid", &S::uuid}, {"projectUUID", &S::projectUUID}, {"date", &S::date}, {"sourceType", &S::sourceType},
            {"groupType", &S::groupType}, {"sum", &S::sum}, {"paidSum", &S::paidSum}, {"paidDate", &S::paidDate},
            {"paymentMethod", &S::paymentMethod}, {"status", &S::status}, {"accountUUID", &S::accountUUID},
            {"reportUUID", &S::reportUUID}, {"comment", &S::comment}, {"dateCreate", &S::dateCreate},
            {"dateUpdate", &S::dateUpdate}});
    return d;
}

SyncIncomeEntity SyncIncomeEntity::fromJson(const SyncJson::Json& json)
{
    // No key is required: an empty object reads as a record with every member empty, while a value
    // that is not an object throws.
    return description().fromJson(json);
}

SyncJson::Json SyncIncomeEntity::toJson() const
{
    return description().toJson(*this);
}
