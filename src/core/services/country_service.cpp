/*
 * Derives a country code from a locale name and answers questions about it. The first
 * getUserCountry() runs detect(), which reads the name through the injected function and parses it
 * with countryFromLocaleName(); later calls, including those from isUserInRussia(), use the kept
 * code. The methods are coroutines but wait for nothing slow.
 */
#include "core/services/country_service.h"

#include "ground/dev_log.h"

#include <QLocale>

#include <exception>

namespace {

const QString kCountryServiceTag = QStringLiteral("CountryService");
const QString kDefaultCountry = QStringLiteral("US");

QString whatOf(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

CountryService::CountryService(std::function<QString()> localeName)
    : m_localeName(std::move(localeName))
{
    // Calling an empty std::function throws, so a missing reader is replaced before detect() can
    // call it.
    if (!m_localeName)
        m_localeName = [] { return QLocale::system().name(); };
}

QString CountryService::countryFromLocaleName(const QString& localeName)
{
    if (!localeName.contains(QLatin1Char('_')))
        return kDefaultCountry;
    return localeName.split(QLatin1Char('_')).constLast().toUpper();
}

QString CountryService::detect() const
{
    try {
        QString name;
        // The inner try covers the read alone, so the log tells a failed read from a failure in
        // the steps after it.
        try {
            name = m_localeName();
        } catch (const std::exception& error) {
            devLog(kCountryServiceTag, QStringLiteral("locale_get_error: ") + whatOf(error));
            return kDefaultCountry;
        }
        devLog(kCountryServiceTag, QStringLiteral("locale: ") + name);
        return countryFromLocaleName(name);
    } catch (const std::exception& error) {
        devLog(kCountryServiceTag, QStringLiteral("country_detect_error: ") + whatOf(error));
        return kDefaultCountry;
    }
}

QCoro::Task<QString> CountryService::getUserCountry()
{
    // The fallback is kept like a real answer: after a failed read the service stays at "US" and
    // does not try again.
    if (!m_countryCode)
        m_countryCode = detect();
    const QString code = *m_countryCode;
    co_return code;
}

QCoro::Task<bool> CountryService::isUserInRussia()
{
    const QString code = co_await getUserCountry();
    co_return code == QLatin1String("RU");
}
