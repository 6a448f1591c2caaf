#pragma once

#include "data/mappers/mapper.h"
#include "data/mappers/record_links.h"
#include "data/models/project_model.h"
#include "domain/entities/project_entity.h"

// Turns a "Project" record into a ProjectEntity, absent columns taking the
// defaults of the record's description.
class ProjectMapper : public Mapper<ProjectModel, ProjectEntity> {
public:
    std::optional<ProjectEntity> map(const std::optional<ProjectModel>& record) const override;
    // A project of the record's values; no record at all gives one of defaults only.
    ProjectEntity mapOne(const std::optional<ProjectModel>& record) const;

    // The field pairs shared by this mapper and ProjectEntity::deMap.
    static const RecordLinks<ProjectModel, ProjectEntity>& links();
};
