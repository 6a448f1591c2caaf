/*
 * Turns a locale or language code into a catalogue object. Both load functions go through the one
 * delegate to the lookup, which throws for an unknown language; the system variant asks
 * isSupported first and makes the English object itself instead. Only the language code decides
 * the outcome, and the list of codes is the one state kept between calls.
 */
#include "l10n/app_localizations_delegate.h"

#include "ground/dev_log.h"
#include "l10n/app_localizations.h"
#include "l10n/system_locale.h"

const AppLocalizationsDelegate AppLocalizations::delegate {};

// The base class holds the text as UTF-8 for what(), while m_message keeps the QString for
// message().
AppLocalizationsError::AppLocalizationsError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

const QStringList& appLocalizationsLanguageCodes()
{
    // Built on the first call and then kept, so the returned reference stays valid for later
    // callers.
    static const QStringList codes = [] {
        QStringList list;
        for (const AppLanguage& language : appLanguages())
            list << language.code;
        list.sort();
        return list;
    }();
    return codes;
}

std::shared_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale)
{
    if (auto catalogue = makeAppLocalizations(locale.languageCode(), locale.languageCode()))
        return catalogue;
    throw AppLocalizationsError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                       "This is likely a fault of the message catalogue; please report it together with "
                       "the catalogue generator's configuration and the locale that was asked for.")
            .arg(locale.toString()));
}

bool AppLocalizationsDelegate::isSupported(const AppLocale& locale) const
{
    return appLocalizationsLanguageCodes().contains(locale.languageCode());
}

std::shared_ptr<AppLocalizations> AppLocalizationsDelegate::load(const AppLocale& locale) const
{
    return lookupAppLocalizations(locale);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate&) const
{
    return false;
}

std::shared_ptr<AppLocalizations> loadAppLocalizations(const QString& languageCode)
{
    return AppLocalizations::delegate.load(AppLocale::fromName(languageCode));
}

std::shared_ptr<AppLocalizations> loadSystemAppLocalizations()
{
    const QStringList preferred = systemPreferredLocales();
    // Only the first preference counts: with "de-DE", "ru-RU" the result is English, although
    // Russian has a catalogue.
    const QString name = preferred.isEmpty() ? systemLocaleName() : preferred.first();
    // localeLanguageCode lower-cases the code, which the exact comparison in isSupported needs:
    // "RU-ru" gives "ru".
    const AppLocale locale(localeLanguageCode(name));
    if (AppLocalizations::delegate.isSupported(locale))
        return AppLocalizations::delegate.load(locale);
    devLog(QStringLiteral("AppLocalizations"),
        QStringLiteral("system language \"%1\" has no catalogue; using English").arg(name));
    return std::make_shared<AppLocalizationsEn>();
}
