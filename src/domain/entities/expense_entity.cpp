/*
 * Prepares expenses for storage and converts them to the record that the table definition
 * describes. An expense starts in empty() with usable defaults, save() stamps it before writing,
 * and deMap() turns its enums and flag into the integers the columns hold. Conversion does no
 * stamping, so save() has to come first for the record to carry the new dates.
 */
#include "domain/entities/expense_entity.h"

#include "ground/uuid_generator.h"

template class RecordDefinition<ExpenseFields>;

const RecordDefinition<ExpenseFields>& ExpenseFields::definition()
{
    using F = ExpenseFields;
    static const RecordDefinition<F> definition(QStringLiteral("Expense"),
        {
            {"id", "INTEGER PRIMARY KEY AUTOINCREMENT", &F::id},
            {"uuid", "TEXT", &F::uuid},
            {"projectUUID", "TEXT", &F::projectUUID},
            {"date", "TEXT", &F::date},
            {"category", "INTEGER", &F::category},
            {"contractor", "TEXT", &F::contractor},
            {"sum", "REAL", &F::sum, 0.0},
            {"paid", "INTEGER", &F::paid, 0},
            {"paymentMethod", "INTEGER", &F::paymentMethod},
            {"comment", "TEXT", &F::comment},
            {"photoPath", "TEXT", &F::photoPath},
            {"roomUUID", "TEXT", &F::roomUUID},
            {"dateCreate", "TEXT", &F::dateCreate},
            {"dateUpdate", "TEXT", &F::dateUpdate},
            {"groupType", "INTEGER DEFAULT 0", &F::groupType},
            {"isEdited", "INTEGER DEFAULT 0", &F::isEdited, 0},
        });
    return definition;
}

ExpenseEntity ExpenseEntity::empty(const QString& projectUUID)
{
    ExpenseEntity e(std::nullopt, std::nullopt, projectUUID, ExpenseCategory::materials, FinanceGroup::materials);
    // The clock is read separately for each date, so the three may differ slightly and should not
    // be compared for equality.
    e.date = DateTimeValue::now();
    e.paid = true;
    e.paymentMethod = PaymentMethod::cash;
    e.dateCreate = DateTimeValue::now();
    e.dateUpdate = DateTimeValue::now();
    e.isEdited = 1;
    return e;
}

void ExpenseEntity::save()
{
    UuidGenerator::ensure(uuid);
    // The creation date is set once and then kept, while dateUpdate moves with every save.
    if (!dateCreate)
        dateCreate = DateTimeValue::now();
    dateUpdate = DateTimeValue::now();
    // Each save marks the expense as edited, even when no value has changed.
    isEdited = 1;
}

ExpenseFields ExpenseEntity::deMap(const ExpenseEntity& e) const
{
    using FinanceTypes::indexOf;
    ExpenseFields r;
    // Values come from the argument, not from the object the method is called on.
    r.id = e.id;
    r.projectUUID = e.projectUUID;
    r.date = e.date;
    // Rows hold the numbers that indexOf gives, so these must keep their meaning for expenses
    // already stored.
    r.category = indexOf(e.category);
    r.groupType = indexOf(e.groupType);
    r.contractor = e.contractor;
    r.sum = e.sum;
    r.paid = e.paid ? 1 : 0;
    r.paymentMethod = indexOf(e.paymentMethod);
    r.comment = e.comment;
    r.photoPath = e.photoPath;
    r.roomUUID = e.roomUUID;
    r.uuid = e.uuid;
    r.dateCreate = e.dateCreate;
    r.dateUpdate = e.dateUpdate;
    r.isEdited = e.isEdited;
    return r;
}
