#include "ui/screens/projects/room/room_numbers.h"

#include "core/helpers/number_helper.h"
#include "core/helpers/typed_number.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/app_container.h"
#include "ui/app_scope.h"

#include <QLocale>

namespace RoomNumbers {

QString format(double value)
{
    static const NumberFormat ru = NumberFormat::decimal(QLocale(QLocale::Russian, QLocale::Russia), 3);
    return ru.format(value);
}

std::optional<double> read(const QString& text)
{
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return TypedNumber::read(text, russian);
}

double readOrZero(const QString& text)
{
    return read(text).value_or(0.0);
}

LengthUnit lengthUnit(const QWidget* widget)
{
    AppScope* scope = AppScope::of(widget);
    if (!scope)
        return defaultLengthUnit();
    const std::optional<QString> text = scope->container().get<PreferenceStorage>()->value(PreferenceKeys::unit);
    const std::optional<LengthUnit> unit = text ? parseUnitText(*text) : std::nullopt;
    return unit && unit->multiplier > 0 ? *unit : defaultLengthUnit();
}

} // namespace RoomNumbers
