#pragma once

#include "data/mappers/mapper.h"
#include "domain/entities/income_entity.h"

using IncomeModel = IncomeFields;

// A stored income to the entity: an index that is NULL or out of range takes its
// fallback (source type other, method cash, status expected); a NULL group follows
// the source type, an out-of-range one is other. No record gives nothing.
class IncomeMapper : public Mapper<IncomeModel, IncomeEntity> {
public:
    std::optional<IncomeEntity> map(const std::optional<IncomeModel>& record) const override
    {
        if (!record)
            return std::nullopt;
        return mapOne(*record);
    }
    IncomeEntity mapOne(const IncomeModel& record) const;
};
