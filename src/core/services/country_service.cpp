#include "core/services/country_service.h"

#include <QLocale>

CountryService::CountryService(std::function<QString()> localeName)
    : m_localeName(std::move(localeName))
{
    if (!m_localeName)
        m_localeName = [] { return QLocale::system().name(); };
}

QString CountryService::countryFromLocaleName(const QString& localeName)
{
    const qsizetype cut = localeName.lastIndexOf(QLatin1Char('_'));
    if (cut < 0)
        return QStringLiteral("US");
    return localeName.mid(cut + 1);
}

QCoro::Task<QString> CountryService::getCountryCode()
{
    co_return countryFromLocaleName(m_localeName());
}

QCoro::Task<bool> CountryService::isUserInRussia()
{
    const QString code = co_await getCountryCode();
    co_return code == QLatin1String("RU");
}
