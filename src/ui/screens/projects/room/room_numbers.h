#pragma once

#include "constants/stored_settings.h"

#include <QString>

#include <optional>

class QWidget;

// Numbers in the room editor's forms: shown in one fixed Russian style whatever the
// interface language, read by the shared typed-number rule, and lengths in the
// user's unit of input.
namespace RoomNumbers {

// Decimal comma, a no-break space between thousands, at most three decimals.
QString format(double value);
// "," reads as ".", blanks and no-break spaces are ignored, an empty text is 0;
// nullopt for a text that is no number.
std::optional<double> read(const QString& text);
// The same, with an unreadable text counting as 0.
double readOrZero(const QString& text);
// The length unit of input, read afresh from the preference "Unit" on every call
// (metres when it is missing or unreadable).
LengthUnit lengthUnit(const QWidget* widget);

} // namespace RoomNumbers
