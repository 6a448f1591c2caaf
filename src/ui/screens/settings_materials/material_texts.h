#pragma once

#include <QString>

// The shortest decimal text that reads back as the same number, a whole number
// keeping ".0" (150 -> "150.0", 0.3 -> "0.3").
QString decimalText(double value);
