#include "domain/entities/account_entity.h"

#include "domain/entities/http_entities/sync_account_entity.h"

template class RecordDefinition<AccountFields>;

const RecordDefinition<AccountFields>& AccountFields::definition()
{
    using F = AccountFields;
    static const RecordDefinition<F> definition(QStringLiteral("Account"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id, 0},
            {"dateCreate", "DATE", &F::dateCreate, {}, kAbsentIsNow, ColumnRule::TextOnlyDate},
            {"project", "LONG"},
            {"uuid", "TEXT", &F::uuid, QString()},
            {"dateUpdate", "DATE", &F::dateUpdate, {}, kAbsentIsNow},
            {"materialCount", "LONG", &F::materialCount, 0},
            {"materialSum", "REAL", &F::materialSum, 0.0},
            {"number", "INTEGER", &F::number, {}, false, ColumnRule::Required},
            {"projectUUID", "TEXT", &F::projectUUID, QString()},
        },
        {.constraints = {QStringLiteral("FOREIGN KEY(project) REFERENCES Project(id)")}});
    return definition;
}

AccountEntity AccountEntity::createFromSync(const SyncAccountEntity& s)
{
    AccountEntity e;
    e.projectUUID = s.projectUUID;
    e.materialCount = s.materialCount;
    e.materialSum = s.materialSum;
    e.number = s.number;
    e.uuid = s.uuid;
    e.dateCreate = dateTimeFromText(s.dateCreate);
    e.dateUpdate = dateTimeFromText(s.dateUpdate);
    return e;
}

void AccountEntity::updateFromSync(const SyncAccountEntity& s)
{
    uuid = s.uuid;
    materialCount = s.materialCount;
    materialSum = s.materialSum;
    number = s.number;
    dateCreate = dateTimeFromText(s.dateCreate);
    dateUpdate = dateTimeFromText(s.dateUpdate);
}
