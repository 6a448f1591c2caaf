#pragma once

#include "domain/entities/project_entity.h"
#include "domain/internet_storage/lumora_pro_repository.h"

#include <QString>

#include <QCoroTask>

#include <memory>

class AppLocalizations;

// Sends a project's rooms, works and materials to the partner estimating service,
// which makes a draft of them. The container makes a new one for each export.
class LumoraProExporter {
public:
    virtual ~LumoraProExporter() = default;
    // The address of the draft made: a measurement result when `measurement`, else a
    // partner project. The texts give fallback titles and section names. Throws the
    // partner client's exceptions (lumora_pro_repository.h).
    virtual QCoro::Task<QString> export_(
        std::shared_ptr<AppLocalizations> texts, ProjectEntity project, bool measurement)
        = 0;
};
