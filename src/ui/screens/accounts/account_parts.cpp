/*
 * Turns account data into values for display: a discount, a price, a unit name and the outcome of
 * a document export.
 */
#include "ui/screens/accounts/account_parts.h"

#include "constants/constants.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/unit_abbreviation.h"

namespace AccountParts {

qint64 discount(const std::optional<ProjectEntity>& project)
{
    return project ? project->percentMaterial.value_or(0) : 0;
}

double discounted(double amount, qint64 percent)
{
    // An amount of 200 at 15 percent gives 200 * 0.85 = 170. The 0 that discount() returns without
    // a project or a percentage leaves the amount unchanged.
    return amount * (1.0 - double(percent) / 100.0);
}

QString money(double value)
{
    // The sign where the interface language puts it, as on every screen.
    return NumberHelper::formatterCurrency().format(value);
}

QString rowUnit(const MaterialGroupEntity& row, const QStringList& unitNames)
{
    // A unit that shownUnit() changes wins. Otherwise measurement is an index into unitNames, and
    // one outside the list falls back to the unit as stored.
    const QString shown = shownUnit(row.unit);
    if (shown != row.unit)
        return shown;
    if (row.measurement >= 0 && row.measurement < unitNames.size())
        return unitNames.at(static_cast<int>(row.measurement));
    return row.unit;
}

DocumentExportOutcome exportOutcome(const AccountState& state, const QString& format)
{
    using Kind = DocumentExportOutcome::Kind;
    if (const auto* sent = std::get_if<AccountSentState>(&state)) {
        // A result for another format falls through to the empty outcome at the end.
        // AccountErrorState is not compared with the format, so it is reported for whichever one
        // was asked about.
        if (sent->format == format)
            return {Kind::Saved, sent->file};
    } else if (const auto* failed = std::get_if<AccountExportFailedState>(&state)) {
        if (failed->format == format)
            return failed->cancelled ? DocumentExportOutcome {Kind::Cancelled, {}}
                                     : DocumentExportOutcome {Kind::Failed, failed->message};
    } else if (const auto* error = std::get_if<AccountErrorState>(&state)) {
        return {Kind::Error, error->message};
    }
    return {};
}

} // namespace AccountParts
