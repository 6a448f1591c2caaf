#pragma once

#include <QString>

// The wizard's numbers: sizes typed in metres, and quantities and money shown in
// the number formats of the interface language (NumberHelper's).
namespace WizardNumbers {

// The shared reading of typed numbers ("," and the locale's decimal mark count as
// the decimal point, blanks and group marks are ignored); empty or unreadable text
// gives 0.
double parse(const QString& text);
// The decimal style, at most three decimals ("1 200,5", "1,200.5").
QString quantity(double value);
// The money style with the currency sign and two decimals ("1 200,50 ₽", "₽1,200.50").
QString money(double value);

} // namespace WizardNumbers
