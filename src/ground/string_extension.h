#pragma once

#include <QString>

class QLocale;

// The text with its first letter upper-case and the rest lower-case ("пОТОЛОК" ->
// "Потолок"); the empty text stays empty.
QString capitalize(const QString& text);
// The same by the case rules of the given language where they differ (Azerbaijani
// "İki" becomes "iki", not "i̇ki").
QString capitalize(const QString& text, const QLocale& locale);

// Whether the locale built from a language code is really that language: QLocale
// silently falls back to C or another language for codes it does not know.
bool isKnownLanguage(const QLocale& locale, const QString& languageCode);

// The shortest decimal text that reads back as the same number, a whole number
// keeping ".0" (150 -> "150.0", 0.3 -> "0.3"); no locale.
QString decimalText(double value);
