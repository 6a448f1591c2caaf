#pragma once

#include "domain/entities/ai/ai_action_plan.h"

#include <QList>

#include <QCoroTask>

#include <memory>

class AppLocalizations;

// The write side of one assistant mode: the estimate executor (projects, rooms,
// openings, room works, sending) or the works executor (the works catalogue).
// `preview` writes nothing and returns a plan whose `calls` are the calls given, with
// its error rows after all other rows; `apply` writes the calls' changes and answers
// every call id.
class AiPlanExecutor {
public:
    virtual ~AiPlanExecutor() = default;
    virtual QCoro::Task<AiActionPlan> preview(
        QList<AiToolCall> calls, std::shared_ptr<const AppLocalizations> localizations)
        = 0;
    virtual QCoro::Task<AiApplyResult> apply(QList<AiToolCall> calls) = 0;
};
