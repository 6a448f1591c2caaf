#pragma once

#include "constants/stored_settings.h"
#include "core/helpers/room_size_rule.h"

#include <QString>

#include <optional>

class AppLocalizations;
class QWidget;

// Numbers in the room editor's forms: shown in the number style of the interface
// language (NumberHelper's), read by the shared typed-number rule, and lengths in
// the user's unit of input.
namespace RoomNumbers {

// The interface language's decimal style, at most three decimals ("1 200,5", "1,200.5").
QString format(double value);
// The locale's decimal mark and "," read as the decimal point, blanks and the
// locale's group marks are ignored, an empty text is 0; nullopt for a text that is
// no number.
std::optional<double> read(const QString& text);
// The same, with an unreadable text counting as 0.
double readOrZero(const QString& text);
// The length unit of input, read afresh from the preference "Unit" on every call
// (metres when it is missing or unreadable); its short name is the interface
// language's.
LengthUnit lengthUnit(const QWidget* widget);
// What is wrong with a typed size, naming the field ("Length: enter a number above
// 0"); empty when nothing is.
QString sizeProblemText(
    const AppLocalizations& loc, RoomSizeRule::Size size, RoomSizeRule::Problem problem, const LengthUnit& unit);
// The typed size checked by the room size rule in the unit of input.
RoomSizeRule::Problem checkTypedSize(const QString& text, const LengthUnit& unit);

} // namespace RoomNumbers
