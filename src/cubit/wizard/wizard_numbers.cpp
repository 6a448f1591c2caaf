#include "cubit/wizard/wizard_numbers.h"

#include "core/helpers/number_helper.h"
#include "core/helpers/typed_number.h"

#include <QLocale>

#include <cmath>

namespace {

const QLocale& russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

} // namespace

double WizardNumbers::parse(const QString& text)
{
    return TypedNumber::read(text, russian()).value_or(0.0);
}

QString WizardNumbers::quantity(double value)
{
    static const NumberFormat format = NumberFormat::decimal(russian(), 3);
    return format.format(value);
}

QString WizardNumbers::money(double value)
{
    static const NumberFormat format
        = NumberFormat::currency(russian(), russian().currencySymbol(QLocale::CurrencySymbol), 2);
    return format.format(value);
}
