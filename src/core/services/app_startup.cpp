#include "core/services/app_startup.h"

#include "constants/constants.h"
#include "constants/stored_settings.h"
#include "core/services/analytics_service.h"
#include "core/services/haptic_service.h"
#include "core/services/interface_language.h"
#include "core/services/update_checker.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"

QString initialRouteFor(const std::optional<UserEntity>& storedUser)
{
    return storedUser ? QStringLiteral("/") : QStringLiteral("welcome");
}

QString StartupResult::initialRoute() const
{
    return initialRouteFor(user);
}

QCoro::Task<StartupResult> AppStartup::run(Services services, Options options)
{
    // One handle on the stored preferences for every step below.
    const std::shared_ptr<PreferenceStorage> storage = services.storage;

    // Haptics: "vibrationEnabled", on unless stored as false.
    co_await services.haptics->init(storage);

    // Analytics (not awaited) and the update check.
    services.analytics->activate(options.analyticsKey);
    if (options.updateChecker) {
        co_await options.updateChecker->setFeedURL(options.updateFeedUrl);
        co_await options.updateChecker->checkForUpdates();
        co_await options.updateChecker->setScheduledCheckInterval(options.updateIntervalSeconds);
    }

    StartupResult result;

    // The stored user; a record that cannot be read counts as no user.
    try {
        result.user = co_await storage->getUser();
    } catch (const std::exception& e) {
        devLog(QStringLiteral("Main"), QStringLiteral("stored user unreadable: ") + QString::fromUtf8(e.what()));
        result.user.reset();
    }

    // Currency, then language: applied only when long enough; a text of the wrong
    // shape is logged and treated as missing.
    const QString currency = storage->value(PreferenceKeys::currencyList).value_or(QString());
    const QString language = storage->value(PreferenceKeys::languageList).value_or(QString());
    applyStoredPreferences(currency, language);
    // The interface language takes what was applied (catalogue and number formats).
    services.language->setLanguage(languageShortening());

    // Push token.
    const std::optional<QString> token = co_await storage->getToken();
    if (!token || token->isEmpty())
        devLog(QStringLiteral("FCM"), kNoTokenLine);

    co_return result;
}
