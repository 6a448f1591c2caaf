#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// What one field allows beyond the shared reading of typed numbers: digits only (no
// sign, decimals or exponent) and a largest value.
struct TypedNumberRule {
    bool digitsOnly = false;
    std::optional<double> maximum;
};

namespace TypedNumber {

// What a user typed into a number field, read by NumberHelper::stringToDouble's rule
// where the locale's decimal mark counts as the decimal point too and its group mark
// is dropped where it stands between groups of three digits ("1,200.5" in English,
// "1 200,5" in Russian). The empty text is 0. Nothing when the text is no number or
// breaks the field's own rule. Every form reads its numbers here.
std::optional<double> read(const QString& text, const QLocale& locale, TypedNumberRule rule = {});
// The same for the locale of the shared number formats (NumberHelper::formatter()).
std::optional<double> read(const QString& text, TypedNumberRule rule = {});

} // namespace TypedNumber
