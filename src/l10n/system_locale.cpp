/*
 * Reports the system's preferred locales, or a replacement list held here, and reduces locale
 * names to canonical language and region codes. The replacement is shared by the whole process and
 * is read and written under one mutex. The name functions split with AppLocale, then fix the case
 * before looking up deprecated codes.
 */
#include "l10n/system_locale.h"

#include "l10n/app_locale.h"

#include <QHash>
#include <QLocale>
#include <QMutex>

namespace {

QMutex& overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

// Callers hold overrideMutex while using this reference. nullopt means the system is asked, while
// an empty list is a replacement that reports no locales.
std::optional<QStringList>& overrideLocales()
{
    static std::optional<QStringList> locales;
    return locales;
}

} // namespace

QStringList systemPreferredLocales()
{
    {
        QMutexLocker lock(&overrideMutex());
        if (overrideLocales())
            return *overrideLocales();
    }
    return QLocale::system().uiLanguages();
}

QString systemLocaleName()
{
    {
        QMutexLocker lock(&overrideMutex());
        // An empty replacement list gives an empty name here, not the system's.
        if (overrideLocales())
            return overrideLocales()->value(0);
    }
    return QLocale::system().name();
}

void setSystemPreferredLocales(std::optional<QStringList> locales)
{
    QMutexLocker lock(&overrideMutex());
    overrideLocales() = std::move(locales);
}

QString preferredLanguageSubtag(const QString& code)
{
    // Deprecated two-letter codes of the IANA language subtag registry.
    static const QHash<QString, QString> replaced {
        {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},
        {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return replaced.value(code, code);
}

QString canonicalLanguageCode(const QString& code)
{
    // Lower-cased first, because the table matches exactly: "MO" becomes "mo", then "ro".
    return preferredLanguageSubtag(code.toLower());
}

QString canonicalRegionCode(const QString& code)
{
    static const QHash<QString, QString> replaced {
        {QStringLiteral("BU"), QStringLiteral("MM")},
        {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")},
        {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")},
        {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    const QString upper = code.toUpper();
    return replaced.value(upper, upper);
}

QString localeLanguageCode(const QString& localeName)
{
    const QString code = AppLocale::fromName(localeName.trimmed()).languageCode();
    // One character other than an ASCII letter discards the whole code: "e1_US" gives an empty
    // result.
    for (QChar c : code)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return {};
    return canonicalLanguageCode(code);
}

QString localeCountryCode(const QString& localeName)
{
    const QString country = AppLocale::fromName(localeName.trimmed()).countryCode();
    // A numeric region such as "419" is returned as it stands; the empty test must come before
    // at(0).
    if (country.isEmpty() || country.at(0).isDigit())
        return country;
    return canonicalRegionCode(country);
}
