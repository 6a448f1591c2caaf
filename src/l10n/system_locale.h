#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The operating system's preferred locales, and the pieces of a locale name the
// reference lists and number formats need.

// The user's preferred locales, best first, as the system reports them ("ru-RU",
// "en_US.UTF-8", …). Tests replace the system's answer with setSystemPreferredLocales.
QStringList systemPreferredLocales();
// The system locale's own name, used where the preferred list is empty.
QString systemLocaleName();

// Replaces what the two functions above report (a test seam); nullopt restores the
// system's answer. The first entry of the list also stands for the system locale.
void setSystemPreferredLocales(std::optional<QStringList> locales);

// Language subtag of a locale name ("ru-RU" -> "ru", "en_US.UTF-8" -> "en"),
// lower-cased and in canonical form (deprecated codes replaced: "mo" -> "ro").
// Empty when the name has none.
QString localeLanguageCode(const QString& localeName);
// Region subtag of a locale name ("ru-RU" -> "RU", "sr-Latn-RS" -> "RS"),
// upper-cased and in canonical form (deprecated codes replaced: "ZR" -> "CD").
// Empty when the name has none.
QString localeCountryCode(const QString& localeName);

// The preferred value of a deprecated language subtag ("mo" -> "ro", "iw" -> "he",
// "in" -> "id", "ji" -> "yi", "jw" -> "jv"); any other code as given, case included.
// The one table of deprecated codes.
QString preferredLanguageSubtag(const QString& code);
// Canonical form of an ISO 639 language code: a deprecated code is replaced by its
// current one; the result is lower-case.
QString canonicalLanguageCode(const QString& code);
// Canonical form of a region code: a deprecated code is replaced by its current
// one; the result is upper-case.
QString canonicalRegionCode(const QString& code);
