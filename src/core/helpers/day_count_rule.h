#pragma once

#include <QString>

#include <optional>

class AppLocalizations;

// The one home of what a typed number of days may be, in every form that takes one
// (the rework agreement's extension, the term amendment's extension): a whole number
// from kFewest to kMost (ten years), written in digits, blanks around it allowed.
namespace DayCountRule {

inline constexpr int kFewest = 1;
inline constexpr int kMost = 3650;

// The days of a typed text; nothing for a text the rule refuses (the empty text too).
std::optional<int> read(const QString& text);

// What a form says under the field when read() refuses its text: the range, its
// numbers in the interface's number format.
QString refusal(const AppLocalizations& l10n);

} // namespace DayCountRule
