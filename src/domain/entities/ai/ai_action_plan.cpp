/*
 * Gives the preview enums their text names and answers questions about a plan from its own lists.
 * Errors are matched to calls by id alone, so a call counts as applicable exactly when no error
 * entry carries its id. The total looks only at the preview rows and pays no regard to errors.
 */
#include "domain/entities/ai/ai_action_plan.h"

QString aiPreviewKindName(AiPreviewKind kind)
{
    switch (kind) {
    case AiPreviewKind::project:
        return QStringLiteral("project");
    case AiPreviewKind::room:
        return QStringLiteral("room");
    case AiPreviewKind::hole:
        return QStringLiteral("hole");
    case AiPreviewKind::work:
        return QStringLiteral("work");
    case AiPreviewKind::settingWork:
        return QStringLiteral("settingWork");
    case AiPreviewKind::send:
        return QStringLiteral("send");
    case AiPreviewKind::error:
        break;
    }
    return QStringLiteral("error");
}

QString aiPreviewActionName(AiPreviewAction action)
{
    switch (action) {
    case AiPreviewAction::create:
        return QStringLiteral("create");
    case AiPreviewAction::update:
        return QStringLiteral("update");
    case AiPreviewAction::delete_:
        return QStringLiteral("delete");
    case AiPreviewAction::send:
        return QStringLiteral("send");
    case AiPreviewAction::context:
        return QStringLiteral("context");
    case AiPreviewAction::error:
        break;
    }
    return QStringLiteral("error");
}

void AiActionPlan::setError(const QString& callId, const QString& reason)
{
    // Overwriting in place keeps one entry per id and leaves it where the call first failed, so
    // the order of the list doesn't change.
    for (auto& entry : errors)
        if (entry.first == callId) {
            entry.second = reason;
            return;
        }
    errors.append({callId, reason});
}

std::optional<QString> AiActionPlan::errorFor(const QString& callId) const
{
    for (const auto& entry : errors)
        if (entry.first == callId)
            return entry.second;
    return std::nullopt;
}

bool AiActionPlan::hasApplicable() const
{
    // Calls that came without an id all have the empty id, so one error recorded under it rules
    // out every one of them.
    for (const AiToolCall& call : calls)
        if (!errorFor(call.id))
            return true;
    return false;
}

double AiActionPlan::totalSum() const
{
    double sum = 0.0;
    // Rows of 2 × 150 and 3 × 100 give 600; an updated work or a catalogue work adds nothing,
    // whatever its price.
    for (const AiPreviewItem& item : items)
        if (item.kind == AiPreviewKind::work && item.action == AiPreviewAction::create && item.quantity && item.price)
            sum += *item.quantity * *item.price;
    return sum;
}

QString aiPostActionName(const AiPostAction& action)
{
    // The visitor accepts just this one type, so a further alternative in AiPostAction will not
    // compile until it is handled here.
    return std::visit([](const AiOpenEstimateSend&) { return QStringLiteral("AiOpenEstimateSend"); }, action);
}
