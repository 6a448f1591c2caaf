#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>

// The user's country as the platform's locale name tells it ("ru_RU" → "RU").
class CountryService {
public:
    // Reads the locale name through `localeName` (the system locale's by default).
    explicit CountryService(std::function<QString()> localeName = {});
    virtual ~CountryService() = default;

    // The part after the last "_" of the locale name; "US" when there is none.
    static QString countryFromLocaleName(const QString& localeName);

    virtual QCoro::Task<QString> getCountryCode();
    // True when the country code is "RU".
    virtual QCoro::Task<bool> isUserInRussia();

private:
    std::function<QString()> m_localeName;
};
