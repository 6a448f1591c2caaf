#pragma once

#include "data/mappers/mapper.h"
#include "data/models/work_model.h"
#include "domain/entities/work_entity.h"

// Turns a stored work record (or none) into an entity; absent values take the
// table's defaults (0, 0.0, "", and the time of reading for dateUpdate).
class WorkMapper : public Mapper<WorkModel, WorkEntity> {
public:
    std::optional<WorkEntity> map(const std::optional<WorkModel>& record) const override { return mapOne(record); }
    WorkEntity mapOne(const std::optional<WorkModel>& record) const;
};
