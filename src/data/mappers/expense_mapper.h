#pragma once

#include "data/mappers/mapper.h"
#include "domain/entities/expense_entity.h"

using ExpenseModel = ExpenseFields;

// A stored expense to the entity: an index that is NULL or out of range takes its
// fallback (category other, method cash); a NULL group follows the category, an
// out-of-range one is other; any "paid" but 0 or NULL is paid. No record gives
// nothing.
class ExpenseMapper : public Mapper<ExpenseModel, ExpenseEntity> {
public:
    std::optional<ExpenseEntity> map(const std::optional<ExpenseModel>& record) const override
    {
        if (!record)
            return std::nullopt;
        return mapOne(*record);
    }
    ExpenseEntity mapOne(const ExpenseModel& record) const;
};
