#pragma once

#include <QString>

// The wizard's numbers: sizes typed in metres, and quantities and money shown in
// fixed Russian formats whatever the machine's locale or the currency setting.
namespace WizardNumbers {

// "," counts as the decimal point and spaces are ignored; empty or unreadable
// text gives 0.
double parse(const QString& text);
// The decimal pattern of ru-RU, at most three decimals ("1 200,5").
QString quantity(double value);
// The currency format of ru_RU with its sign and two decimals ("1 200,50 ₽").
QString money(double value);

} // namespace WizardNumbers
