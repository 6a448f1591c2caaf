/*
 * Builds an expense entity from a stored row, resolving its indexes to enum values before anything
 * is copied.
 */
#include "data/mappers/expense_mapper.h"

ExpenseEntity ExpenseMapper::mapOne(const ExpenseModel& record) const
{
    using namespace FinanceTypes;
    const ExpenseCategory category = expenseCategoryAt(record.category).value_or(ExpenseCategory::other);
    // Needs the category resolved above: with a NULL group and an unknown category, the group is
    // defaultGroup(ExpenseCategory::other), while a group that is set never looks at the category.
    const FinanceGroup groupType
        = record.groupType ? financeGroupAt(record.groupType).value_or(FinanceGroup::other) : defaultGroup(category);
    ExpenseEntity e(record.id, record.uuid, record.projectUUID, category, groupType);
    e.date = record.date;
    e.contractor = record.contractor;
    e.sum = record.sum.value_or(0.0);
    e.paid = record.paid.value_or(0) != 0;
    e.paymentMethod = paymentMethodAt(record.paymentMethod).value_or(PaymentMethod::cash);
    e.comment = record.comment;
    e.photoPath = record.photoPath;
    e.roomUUID = record.roomUUID;
    e.dateCreate = record.dateCreate;
    e.dateUpdate = record.dateUpdate;
    e.isEdited = record.isEdited.value_or(0);
    return e;
}
