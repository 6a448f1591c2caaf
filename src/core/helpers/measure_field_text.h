#pragma once

#include <QString>

// A measure as an entry field or a dialog shows it, with the unit written apart: the
// number locale's decimal sign (NumberHelper's), no grouping and no unit sign; with
// keepZeros exactly `decimals` decimals ("5,00"), otherwise at most that many
// ("3,5"). NumberHelper::stringToDouble reads it back in every language.
QString measureFieldText(double value, int decimals = 3, bool keepZeros = false);
