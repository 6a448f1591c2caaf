#pragma once

#include "domain/entities/user_entity.h"

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class AnalyticsService;
class HapticService;
class InterfaceLanguage;
class PreferenceStorage;
class UpdateChecker;

// What start-up hands to the root component.
struct StartupResult {
    std::optional<UserEntity> user;

    // "welcome" when no user was stored, else "/" (the splash).
    QString initialRoute() const;
};

// The steps of start-up between the database engine and the first window, in
// order, on the services the caller's container holds: haptics, the analytics
// activation (not awaited) and the update check, the stored user, currency and
// language lists, their application to the process-wide settings and the interface
// language, and the push token check.
class AppStartup {
public:
    // What start-up works on; every one must outlive the task.
    struct Services {
        std::shared_ptr<PreferenceStorage> storage;
        HapticService* haptics = nullptr;
        AnalyticsService* analytics = nullptr;
        InterfaceLanguage* language = nullptr;
    };
    struct Options {
        // The update checker to configure (owned by the caller); null skips it.
        UpdateChecker* updateChecker = nullptr;
        QString updateFeedUrl;
        int updateIntervalSeconds = 3600;
        QString analyticsKey;
    };

    static QCoro::Task<StartupResult> run(Services services, Options options);

    // The diagnostic line of a missing push token.
    static inline const QString kNoTokenLine = QStringLiteral("no token in prefs yet");
};

QString initialRouteFor(const std::optional<UserEntity>& storedUser);
