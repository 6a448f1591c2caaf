#include "core/services/app_startup.h"

#include "constants/stored_settings.h"
#include "core/helpers/dev_log.h"
#include "core/services/analytics_service.h"
#include "core/services/haptic_service.h"
#include "core/services/preference_store.h"
#include "core/services/update_checker.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "injection/injection.h"

QString initialRouteFor(const std::optional<UserEntity>& storedUser)
{
    return storedUser ? QStringLiteral("/") : QStringLiteral("welcome");
}

QString StartupResult::initialRoute() const
{
    return initialRouteFor(user);
}

QCoro::Task<StartupResult> AppStartup::run(Options options)
{
    // Container.
    if (options.configureContainer)
        co_await configureDependencies();

    // One handle on the stored preferences for every step below.
    const std::shared_ptr<PreferenceStorage> storage = locator.get<PreferenceStorage>();

    // Haptics: "vibrationEnabled", on unless stored as false.
    co_await HapticService::init(storage);

    // Analytics (not awaited) and the update check.
    AnalyticsService::instance().activate(options.analyticsKey);
    if (options.updateChecker) {
        co_await options.updateChecker->setFeedURL(options.updateFeedUrl);
        co_await options.updateChecker->checkForUpdates();
        co_await options.updateChecker->setScheduledCheckInterval(options.updateIntervalSeconds);
    }

    // Preferences.
    StartupResult result;
    result.preferences = PreferenceStore::instance();

    // The stored user; a record that cannot be read counts as no user.
    try {
        result.user = co_await storage->getUser();
    } catch (const std::exception& e) {
        devLog(QStringLiteral("Main"), QStringLiteral("stored user unreadable: ") + QString::fromUtf8(e.what()));
        result.user.reset();
    }

    // Currency, then language: applied only when long enough; a text of the wrong
    // shape is logged and treated as missing.
    const QString currency = result.preferences->getString(QString::fromLatin1(PreferenceKeys::currencyList)).value_or(QString());
    const QString language = result.preferences->getString(QString::fromLatin1(PreferenceKeys::languageList)).value_or(QString());
    applyStoredPreferences(currency, language);

    // Push token.
    const std::optional<QString> token = co_await storage->getToken();
    if (!token || token->isEmpty())
        devLog(QStringLiteral("FCM"), kNoTokenLine);

    co_return result;
}
