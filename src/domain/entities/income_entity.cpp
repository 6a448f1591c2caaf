/*
 * Defines the Income table and turns income entries into rows for it. A blank entry starts in
 * empty(), gets its uuid in save(), and deMap() then flattens it to IncomeFields, with the enum
 * kinds as numbers. save() changes only the object in memory, so it has to run before deMap() for
 * the row to carry the uuid and the new dates.
 */
#include "domain/entities/income_entity.h"

#include "ground/uuid_generator.h"

// The header declares this instantiation extern, so exactly one source file must provide it or
// linking fails.
template class RecordDefinition<IncomeFields>;

const RecordDefinition<IncomeFields>& IncomeFields::definition()
{
    using F = IncomeFields;
    static const RecordDefinition<F> definition(QStringLiteral("Income"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id},
            {"uuid", "TEXT", &F::uuid},
            {"projectUUID", "TEXT", &F::projectUUID},
            {"date", "TEXT", &F::date},
            {"sourceType", "INTEGER", &F::sourceType},
            {"sum", "REAL", &F::sum, 0.0},
            {"paidSum", "REAL", &F::paidSum, 0.0},
            {"paidDate", "TEXT", &F::paidDate},
            {"paymentMethod", "INTEGER", &F::paymentMethod},
            {"status", "INTEGER", &F::status},
            {"accountUUID", "TEXT", &F::accountUUID},
            {"comment", "TEXT", &F::comment},
            {"dateCreate", "TEXT", &F::dateCreate},
            {"dateUpdate", "TEXT", &F::dateUpdate},
            {"groupType", "INTEGER DEFAULT 0", &F::groupType},
            {"reportUUID", "TEXT", &F::reportUUID},
            {"isEdited", "INTEGER DEFAULT 0", &F::isEdited, 0},
        });
    return definition;
}

IncomeEntity IncomeEntity::empty(const QString& projectUUID)
{
    IncomeEntity e(std::nullopt, std::nullopt, projectUUID, IncomeSourceType::estimate, FinanceGroup::works);
    e.date = DateTimeValue::now();
    // Overrides the member's default, which is cash.
    e.paymentMethod = PaymentMethod::unspecified;
    e.status = IncomeStatus::expected;
    e.dateCreate = DateTimeValue::now();
    e.dateUpdate = DateTimeValue::now();
    e.isEdited = 1;
    return e;
}

void IncomeEntity::save()
{
    UuidGenerator::ensure(uuid);
    // An existing creation date survives repeated saves; only dateUpdate moves.
    if (!dateCreate)
        dateCreate = DateTimeValue::now();
    dateUpdate = DateTimeValue::now();
    isEdited = 1;
}

IncomeFields IncomeEntity::deMap(const IncomeEntity& e) const
{
    using FinanceTypes::indexOf;
    // Reads the argument e, not this object. The amounts are plain doubles there, so 0.0 is passed
    // on as a value and not as absent.
    IncomeFields r;
    r.id = e.id;
    r.projectUUID = e.projectUUID;
    r.date = e.date;
    r.sourceType = indexOf(e.sourceType);
    r.groupType = indexOf(e.groupType);
    r.sum = e.sum;
    r.paidSum = e.paidSum;
    r.paidDate = e.paidDate;
    r.paymentMethod = indexOf(e.paymentMethod);
    r.status = indexOf(e.status);
    r.accountUUID = e.accountUUID;
    r.reportUUID = e.reportUUID;
    r.comment = e.comment;
    r.uuid = e.uuid;
    r.dateCreate = e.dateCreate;
    r.dateUpdate = e.dateUpdate;
    r.isEdited = e.isEdited;
    return r;
}
