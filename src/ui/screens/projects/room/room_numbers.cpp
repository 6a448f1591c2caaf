/*
 * Converts between typed text, numbers and lengths, and words the messages about bad sizes.
 * checkTypedSize divides the typed number by the unit's multiplier to get metres for RoomSizeRule,
 * and sizeProblemText multiplies the rule's limit back into the unit. Both therefore have to be
 * given the same LengthUnit for a message to fit the check. Nothing is kept between calls.
 */
#include "ui/screens/projects/room/room_numbers.h"

#include "constants/constants_localized.h"
#include "core/helpers/number_helper.h"
#include "core/helpers/typed_number.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/widgets/page.h"

namespace RoomNumbers {

QString format(double value)
{
    return NumberHelper::formatterDecimal().format(value);
}

std::optional<double> read(const QString& text)
{
    return TypedNumber::read(text);
}

double readOrZero(const QString& text)
{
    return read(text).value_or(0.0);
}

LengthUnit lengthUnit(const QWidget* widget)
{
    AppScope* scope = AppScope::of(widget);
    std::optional<LengthUnit> unit;
    if (scope) {
        const std::optional<QString> text = scope->container().get<PreferenceStorage>()->value(PreferenceKeys::unit);
        unit = text ? parseUnitText(*text) : std::nullopt;
    }
    // A multiplier of zero or less is refused along with a missing unit, since sizes are divided
    // by it.
    LengthUnit chosen = unit && unit->multiplier > 0 ? *unit : defaultLengthUnit();
    chosen.shortName = unitShortName(*currentAppLocalizations(widget), chosen.multiplier, chosen.shortName);
    return chosen;
}

QString sizeProblemText(
    const AppLocalizations& loc, RoomSizeRule::Size size, RoomSizeRule::Problem problem, const LengthUnit& unit)
{
    const QString field = size == RoomSizeRule::Size::Length ? loc.wizard_length()
        : size == RoomSizeRule::Size::Width                  ? loc.wizard_width()
                                                             : loc.wizard_height();
    switch (problem) {
    case RoomSizeRule::Problem::None:
        return {};
    case RoomSizeRule::Problem::NotANumber:
        return loc.room_size_not_number(field);
    case RoomSizeRule::Problem::NotPositive:
        return loc.room_size_not_positive(field);
    case RoomSizeRule::Problem::TooLarge:
        // The limit is held in metres, so with a multiplier of 100 a limit of 50 would be shown as
        // 5000. The no-break space keeps the number and its unit on one line.
        return loc.room_size_too_large(field,
            NumberHelper::formatterDecimal().format(RoomSizeRule::kLargestMetres * unit.multiplier) + QChar(0x00A0)
                + unit.shortName);
    }
    return {};
}

RoomSizeRule::Problem checkTypedSize(const QString& text, const LengthUnit& unit)
{
    const std::optional<double> typed = read(text);
    // With a multiplier of 100, a typed 250 is checked as 2.5 metres.
    const double multiplier = unit.multiplier > 0 ? unit.multiplier : 1;
    return RoomSizeRule::check(typed ? std::optional<double>(*typed / multiplier) : std::nullopt);
}

} // namespace RoomNumbers
