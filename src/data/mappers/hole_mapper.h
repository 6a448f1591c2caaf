#pragma once

#include "data/mappers/mapper.h"
#include "data/models/hole_model.h"
#include "domain/entities/hole_entity.h"

// Turns a stored hole record (or none) into an entity; absent values take the
// table's defaults (0, 0.0, "", and the time of reading for dateUpdate).
class HoleMapper : public Mapper<HoleModel, HoleEntity> {
public:
    std::optional<HoleEntity> map(const std::optional<HoleModel>& record) const override { return mapOne(record); }
    HoleEntity mapOne(const std::optional<HoleModel>& record) const;
};
