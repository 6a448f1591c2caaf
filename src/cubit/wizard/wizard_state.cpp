/*
 * Decides when two picks are the same work and makes changed copies of the wizard's state. State
 * comparison reaches the picks through their equality, so picks whose works share a key count as
 * equal even when other fields differ.
 */
#include "cubit/wizard/wizard_state.h"

QString wizardWorkKey(const SettingWorkEntity& work)
{
    // The prefixes keep the two kinds apart: uuid "7" gives "uuid:7", row id 7 gives "id:7".
    if (work.uuid && !work.uuid->isEmpty())
        return QStringLiteral("uuid:") + *work.uuid;
    if (work.id)
        return QStringLiteral("id:") + QString::number(*work.id);
    return QString();
}

bool WizardWorkPick::operator==(const WizardWorkPick& other) const
{
    const QString key = wizardWorkKey(work);
    if (key.isEmpty())
        return work == other.work;
    return key == wizardWorkKey(other.work);
}

int WizardState::totalPicksCount() const
{
    int total = 0;
    for (const auto& picks : picksByApplicability)
        total += static_cast<int>(picks.size());
    return total;
}

WizardState WizardState::copyWith(const WizardStateChanges& c) const
{
    WizardState next = *this;
    next.step = c.step.value_or(step);
    // A nullable field needs applyTo, since value_or could not tell "clear it" from "leave it".
    next.roomTitle = c.roomTitle.applyTo(roomTitle);
    next.length = c.length.value_or(length);
    next.width = c.width.value_or(width);
    next.height = c.height.value_or(height);
    next.complex = c.complex.applyTo(complex);
    if (c.holes)
        next.holes = *c.holes;
    if (c.applicabilities)
        next.applicabilities = *c.applicabilities;
    if (c.picksByApplicability)
        next.picksByApplicability = *c.picksByApplicability;
    next.isSaving = c.isSaving.value_or(isSaving);
    next.createdProjectId = c.createdProjectId.applyTo(createdProjectId);
    next.error = c.error.applyTo(error);
    return next;
}
