/*
 * Builds an income entity from a stored row, resolving its indexes to enum values and reading
 * absent sums as 0.
 */
#include "data/mappers/income_mapper.h"

IncomeEntity IncomeMapper::mapOne(const IncomeModel& record) const
{
    using namespace FinanceTypes;
    const IncomeSourceType sourceType = incomeSourceTypeAt(record.sourceType).value_or(IncomeSourceType::other);
    // The source type must be resolved first, as a NULL group is derived from it. A NULL group
    // with an unknown source type therefore gives defaultGroup(IncomeSourceType::other).
    const FinanceGroup groupType
        = record.groupType ? financeGroupAt(record.groupType).value_or(FinanceGroup::other) : defaultGroup(sourceType);
    IncomeEntity e(record.id, record.uuid, record.projectUUID, sourceType, groupType);
    e.date = record.date;
    e.sum = record.sum.value_or(0.0);
    e.paidSum = record.paidSum.value_or(0.0);
    e.paidDate = record.paidDate;
    e.paymentMethod = paymentMethodAt(record.paymentMethod).value_or(PaymentMethod::cash);
    e.status = incomeStatusAt(record.status).value_or(IncomeStatus::expected);
    e.accountUUID = record.accountUUID;
    e.reportUUID = record.reportUUID;
    e.comment = record.comment;
    e.dateCreate = record.dateCreate;
    e.dateUpdate = record.dateUpdate;
    e.isEdited = record.isEdited.value_or(0);
    return e;
}
