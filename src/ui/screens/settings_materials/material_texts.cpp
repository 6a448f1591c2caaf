/*
 * Turns a double into text for the price and count fields.
 */
#include "ui/screens/settings_materials/material_texts.h"

#include <QLocale>

#include <cmath>

QString decimalText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 1e+20 already has an exponent, and "1e+20.0" would not be a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
