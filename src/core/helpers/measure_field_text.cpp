/*
 * Prints a measure to a fixed number of decimals, drops needless zeros and gives it the number
 * locale's decimal sign.
 */
#include "core/helpers/measure_field_text.h"

#include "core/helpers/number_helper.h"

#include <algorithm>
#include <cmath>

QString measureFieldText(double value, int decimals, bool keepZeros)
{
    decimals = std::max(decimals, 0);
    if (!std::isfinite(value) || std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0.0; // no "-0", no "nan"
    QString text = QString::number(value, 'f', decimals);
    // Without a point the end zeros belong to the number: 100 at no decimals must stay "100".
    if (!keepZeros && text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text.replace(QLatin1Char('.'), NumberHelper::formatterDecimal().locale().decimalPoint());
}
