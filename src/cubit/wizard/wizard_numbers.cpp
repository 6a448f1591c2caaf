/*
 * Text that cannot be read becomes 0.0 here, so callers cannot tell it from a typed zero; both
 * formatters are fetched anew per call.
 */
#include "cubit/wizard/wizard_numbers.h"

#include "core/helpers/number_helper.h"
#include "core/helpers/typed_number.h"

double WizardNumbers::parse(const QString& text)
{
    return TypedNumber::read(text).value_or(0.0);
}

QString WizardNumbers::quantity(double value)
{
    return NumberHelper::formatterDecimal().format(value);
}

QString WizardNumbers::money(double value)
{
    return NumberHelper::formatterCurrency().format(value);
}
