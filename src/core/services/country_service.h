#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// The user's country as the platform's locale name tells it ("ru_RU" → "RU"). The
// code is worked out on the first call and kept for the service's lifetime: the
// locale is not read again. The container makes a new service for each screen that
// asks, so each screen has its own. No failure reaches the caller: one gives "US".
class CountryService {
public:
    // Reads the locale name through `localeName` (the system locale's by default).
    explicit CountryService(std::function<QString()> localeName = {});
    virtual ~CountryService() = default;

    // The last "_"-separated piece of the locale name, upper-cased ("sr_Latn_rs" →
    // "RS"); "US" when the name has no "_" ("ru-RU", "C").
    static QString countryFromLocaleName(const QString& localeName);

    // The upper-case country code; "US" by default.
    virtual QCoro::Task<QString> getUserCountry();
    // True when the country code is "RU".
    virtual QCoro::Task<bool> isUserInRussia();

private:
    QString detect() const;

    std::function<QString()> m_localeName;
    std::optional<QString> m_countryCode;
};
