#pragma once

#include "data/mappers/mapper.h"
#include "data/models/material_model.h"
#include "domain/entities/material_entity.h"

// Turns a stored material record (or none) into an entity; absent values take the
// table's defaults (0, 0.0, "", and the time of reading for dateUpdate).
class MaterialMapper : public Mapper<MaterialModel, MaterialEntity> {
public:
    std::optional<MaterialEntity> map(const std::optional<MaterialModel>& record) const override { return mapOne(record); }
    MaterialEntity mapOne(const std::optional<MaterialModel>& record) const;
};
