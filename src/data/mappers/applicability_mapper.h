#pragma once

#include "data/mappers/mapper.h"
#include "data/models/applicability_model.h"
#include "domain/entities/applicability_entity.h"

// Turns a stored heading (or none) into an entity; absent values take the table's
// defaults (0, 0.0, "", the time of reading for dateUpdate); room stays absent.
class ApplicabilityMapper : public Mapper<ApplicabilityModel, ApplicabilityEntity> {
public:
    std::optional<ApplicabilityEntity> map(const std::optional<ApplicabilityModel>& record) const override
    {
        return mapOne(record);
    }
    ApplicabilityEntity mapOne(const std::optional<ApplicabilityModel>& record) const;
};
