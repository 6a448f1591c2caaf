#include "core/helpers/day_count_rule.h"

#include "core/helpers/number_helper.h"
#include "l10n/app_localizations.h"

namespace DayCountRule {

std::optional<int> read(const QString& text)
{
    const QString days = text.trimmed();
    if (days.isEmpty())
        return std::nullopt;
    for (const QChar c : days)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    // Digits only: past kMost's length (leading zeros aside) the number is out of range,
    // however long it is.
    qsizetype first = 0;
    while (first + 1 < days.size() && days.at(first) == QLatin1Char('0'))
        ++first;
    if (days.size() - first > QString::number(kMost).size())
        return std::nullopt;
    const int value = days.mid(first).toInt();
    if (value < kFewest || value > kMost)
        return std::nullopt;
    return value;
}

QString refusal(const AppLocalizations& l10n)
{
    const NumberFormat figures = NumberHelper::formatterDecimal();
    return l10n.day_count_error(figures.format(kFewest), figures.format(kMost));
}

} // namespace DayCountRule
