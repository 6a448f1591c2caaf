/*
 * Describes the invoice table once and uses that description to fill an invoice from the server's
 * record. Both sync methods let it copy the plain values, then convert the two dates from text
 * themselves, as the date rows carry no Wire entry.
 */
#include "domain/entities/account_entity.h"

#include "domain/entities/http_entities/sync_account_entity.h"

// Pairs with the extern declaration in the header, which keeps other units from instantiating the
// template themselves.
template class RecordDefinition<AccountFields>;

const RecordDefinition<AccountFields>& AccountFields::definition()
{
    using F = AccountFields;
    static const RecordDefinition<F> definition(QStringLiteral("Account"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"dateCreate", "DATE", &F::dateCreate, {}, kAbsentIsNow, ColumnRule::TextOnlyDate},
            {"project", "LONG"},
            {"uuid", "TEXT", &F::uuid, QString(), Wire {0}},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"materialCount", "LONG", &F::materialCount, 0, Wire {3}},
            {"materialSum", "REAL", &F::materialSum, 0.0, Wire {4}},
            {"number", "INTEGER", &F::number, {}, false, ColumnRule::Required, Wire {2}},
            {"projectUUID", "TEXT", &F::projectUUID, QString(), Wire {1, nullptr, true}},
        },
        {.constraints = {QStringLiteral("FOREIGN KEY(project) REFERENCES Project(id)")}});
    return definition;
}

AccountEntity AccountEntity::createFromSync(const SyncAccountEntity& s)
{
    AccountEntity e;
    // Passing true also fills projectUUID, which updateFromSync leaves as it was.
    definition().copyWire(e, s, true);
    e.dateCreate = dateTimeFromText(s.dateCreate);
    e.dateUpdate = dateTimeFromText(s.dateUpdate);
    return e;
}

void AccountEntity::updateFromSync(const SyncAccountEntity& s)
{
    definition().copyWire(*this, s);
    // If only dateUpdate is bad, dateCreate already holds the new value when the error leaves.
    dateCreate = dateTimeFromText(s.dateCreate);
    dateUpdate = dateTimeFromText(s.dateUpdate);
}
