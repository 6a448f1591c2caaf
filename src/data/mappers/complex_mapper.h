#pragma once

#include "data/mappers/mapper.h"
#include "data/models/complex_model.h"
#include "domain/entities/complex_entity.h"

// Turns a stored complex record (or none) into an entity; absent values take the
// table's defaults (0, 0.0, "", and the time of reading for dateUpdate).
class ComplexMapper : public Mapper<ComplexModel, ComplexEntity> {
public:
    std::optional<ComplexEntity> map(const std::optional<ComplexModel>& record) const override { return mapOne(record); }
    ComplexEntity mapOne(const std::optional<ComplexModel>& record) const;
};
