#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

#include "l10n/app_locale.h"

class AppLocalizations;

// Raised by the lookup for a locale whose language is not one of the 21.
class AppLocalizationsError : public std::runtime_error {
public:
    explicit AppLocalizationsError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The loader through which the interface and every other caller obtain a
// catalogue (reached as AppLocalizations::delegate). Nothing is read from files and
// nothing is cached: every load builds a new, immutable language object.
class AppLocalizationsDelegate {
public:
    // Whether the locale's language code is one of the 21 (script and country play
    // no part; the comparison is exact, so "RU" is not "ru").
    bool isSupported(const AppLocale& locale) const;
    // The catalogue of the locale; throws AppLocalizationsError when unsupported.
    std::shared_ptr<AppLocalizations> load(const AppLocale& locale) const;
    // Always false: a rebuilt delegate alone loads nothing new.
    bool shouldReload(const AppLocalizationsDelegate& old) const;
};

// The 21 language codes in the order the lookup compares them.
const QStringList& appLocalizationsLanguageCodes();

// A new instance of the language class for the locale; throws AppLocalizationsError
// with the text 'AppLocalizations.delegate failed to load unsupported locale "xx".'
// and a second sentence when the language is not one of the 21.
std::shared_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale);

// For code outside the screens: the catalogue of a bare language code ("ru") or a
// locale name ("ru_RU"); throws AppLocalizationsError when unsupported.
std::shared_ptr<AppLocalizations> loadAppLocalizations(const QString& languageCode);

// The catalogue of the operating system's language (its first preferred locale);
// English, with one log line, when that language is not one of the 21. Never throws.
std::shared_ptr<AppLocalizations> loadSystemAppLocalizations();
