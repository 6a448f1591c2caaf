#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Process-wide settings and fixed reference data that need no message catalogue.

// ---- Process-wide settings -------------------------------------------------------
// Read from anywhere; set at start-up from the stored language and currency lists and
// by the language and currency settings screens. A value nobody has set takes its
// default the first time it is read.

// Code of the interface language; default: detectDefaultLanguageCode().
QString languageShortening();
void setLanguageShortening(const QString& value);
// Title of the interface language; default: the same text as languageShortening().
QString languageTitle();
void setLanguageTitle(const QString& value);
// Currency symbol; default "₽".
QString currencySymbol();
void setCurrencySymbol(const QString& value);
// Currency code; default "RUR".
QString currencyShortening();
void setCurrencyShortening(const QString& value);
// Word for the main unit where amounts are written in words; default "рублей".
QString currencyToEstimateMain();
void setCurrencyToEstimateMain(const QString& value);
// Word for the fractional unit; default "копеек".
QString currencyToEstimateComponent();
void setCurrencyToEstimateComponent(const QString& value);

// With a list of at least 4 entries sets the four currency values from entries
// 0 to 3 (symbol, code, main-unit word, fraction word); otherwise does nothing.
void applyCurrencyPreferences(const std::optional<QStringList>& list);
// With a list of at least 2 entries sets the language code and title from entries
// 0 and 1; otherwise does nothing.
void applyLanguagePreferences(const std::optional<QStringList>& list);

// Puts all six values back to "not set" (tests).
void resetProcessSettings();

// ---- Interface languages ---------------------------------------------------------

// The 21 interface language codes in their fixed order: az, hy, be, ka, en, kk, ky,
// ru, tg, uk, uz, lt, lv, et, pl, cs, sk, hu, ro, sr, bg (src/l10n/languages.txt).
const QStringList& supportedLanguageCodes();

// The default interface language for the given preferred locales (best first): the
// first locale's language code in canonical form when it is one of the supported
// languages, otherwise "en".
QString detectDefaultLanguageCode(const QStringList& preferredLocales);
// The same for the operating system's preferred locales.
QString detectDefaultLanguageCode();

// ---- Currencies ------------------------------------------------------------------

struct CurrencyInfo {
    QString code; // "RUR"
    QString name; // "Российский рубль", shown in Russian in every language
    QString symbol; // "₽"
    QString mainWord; // "рублей"
    QString fractionWord; // "копеек"

    // The four-entry list [symbol, code, main-unit word, fraction word] that the
    // currency settings store and applyCurrencyPreferences takes.
    QStringList toPreferenceList() const;
};

// The 14 currencies in their fixed order (the position is the currency's index on
// the currency screen).
const QList<CurrencyInfo>& currencies();

// ---- Status colours --------------------------------------------------------------

// Colour of project status 0 to 7; any other status is drawn grey (0xFF808080).
QColor getProjectStatusColor(int status);
// Colour of act status 0 to 5; an absent status or one outside 0 to 5 is grey.
QColor getReportStatusColor(std::optional<int> status);
