/*
 * Answers which languages and region the system prefers and splits locale names into normalised
 * codes. A list set through setSystemPreferredLocales takes precedence over what QLocale reports
 * until it is reset with nullopt. That override is shared state behind a mutex, so its accessor is
 * to be used only while the mutex is held.
 */
#include "constants/system_locale.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>

namespace {

QMutex& overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

std::optional<QStringList>& overrideLocales()
{
    static std::optional<QStringList> locales;
    return locales;
}

// Subtags of a locale name: "en_US.UTF-8@euro" -> {"en", "US"}.
QStringList subtags(const QString& localeName)
{
    // Encoding and modifier are cut off before splitting; otherwise the hyphen in "UTF-8" would
    // yield extra subtags.
    QString name = localeName.trimmed();
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    return name.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
}

bool isAlpha(const QString& s)
{
    for (QChar c : s)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return !s.isEmpty();
}

bool isDigits(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

} // namespace

QStringList systemPreferredLocales()
{
    {
        QMutexLocker lock(&overrideMutex());
        // The copy for the caller is made while the lock is still held. The block ends before
        // QLocale is asked, so the system query runs unlocked.
        if (overrideLocales())
            return *overrideLocales();
    }
    return QLocale::system().uiLanguages();
}

QString systemLocaleName()
{
    {
        QMutexLocker lock(&overrideMutex());
        // An override that is an empty list gives an empty name here and does not fall through to
        // the system.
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

QString canonicalLanguageCode(const QString& code)
{
    // Deprecated two-letter codes of the IANA language subtag registry.
    static const QHash<QString, QString> replaced{
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    const QString lower = code.toLower();
    // The lower-cased code is also the fallback, so "IW" becomes "he" and "EN" becomes "en".
    return replaced.value(lower, lower);
}

QString canonicalRegionCode(const QString& code)
{
    static const QHash<QString, QString> replaced{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    const QString upper = code.toUpper();
    return replaced.value(upper, upper);
}

QString localeLanguageCode(const QString& localeName)
{
    const QStringList parts = subtags(localeName);
    if (parts.isEmpty() || !isAlpha(parts.first()))
        return {};
    return canonicalLanguageCode(parts.first());
}

QString localeCountryCode(const QString& localeName)
{
    const QStringList parts = subtags(localeName);
    // language [-script] [-region] …: the region is the first two-letter or
    // three-digit subtag after the language.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // "zh_Hans_CN" skips the script "Hans" at position 1 and returns "CN"; "es-419" returns
        // "419". Any other kind of subtag ends the search, so two letters further back, as in
        // "de-x-us", are not taken for a region.
        if (part.size() == 2 && isAlpha(part))
            return canonicalRegionCode(part);
        if (part.size() == 3 && isDigits(part))
            return part;
        if (part.size() == 4 && isAlpha(part) && i == 1)
            continue; // script
        break;
    }
    return {};
}
