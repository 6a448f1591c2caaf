/*
 * Refuses whatever calls it is given: preview records an unknown tool error for the calls and
 * turns the errors into rows, while apply answers with the same text. Nothing is stored by either.
 */
#include "core/ai/ai_plan_executor.h"

namespace {
QString unknownTool(const AiToolCall& call)
{
    return QStringLiteral("unknown tool ") + call.name;
}
} // namespace

QCoro::Task<AiActionPlan> NoAiPlanExecutor::preview(
    QList<AiToolCall> calls, std::shared_ptr<const AppLocalizations> localizations)
{
    (void)localizations;
    AiActionPlan plan;
    plan.calls = calls;
    for (const AiToolCall& call : calls)
        plan.setError(call.id, unknownTool(call));
    // Rows come from the recorded errors, not from the calls, so they follow the order of
    // plan.errors.
    for (const auto& [id, reason] : plan.errors) {
        AiPreviewItem row;
        row.kind = AiPreviewKind::error;
        row.action = AiPreviewAction::error;
        row.title = reason;
        plan.items.append(row);
    }
    co_return plan;
}

QCoro::Task<AiApplyResult> NoAiPlanExecutor::apply(QList<AiToolCall> calls)
{
    AiApplyResult result;
    for (const AiToolCall& call : calls)
        result.results[call.id] = AiJson {{"status", "error"}, {"message", unknownTool(call).toStdString()}};
    co_return result;
}
