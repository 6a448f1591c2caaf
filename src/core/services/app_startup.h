#pragma once

#include "domain/entities/user_entity.h"

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class PreferenceStore;
class UpdateChecker;

// What start-up hands to the root component.
struct StartupResult {
    std::shared_ptr<PreferenceStore> preferences;
    std::optional<UserEntity> user;

    // "welcome" when no user was stored, else "/" (the splash).
    QString initialRoute() const;
};

// The steps of start-up between the database engine and the first window, in
// order: the dependency container, haptics, the analytics activation (not
// awaited) and the update check, the preference store, the stored user, currency
// and language lists, their application to the process-wide settings, and the push
// token check.
class AppStartup {
public:
    struct Options {
        // The update checker to configure (owned by the caller); null skips it.
        UpdateChecker* updateChecker = nullptr;
        QString updateFeedUrl;
        int updateIntervalSeconds = 3600;
        QString analyticsKey;
        // False when the caller has filled the container already (tests).
        bool configureContainer = true;
    };

    static QCoro::Task<StartupResult> run(Options options);

    // The diagnostic line of a missing push token.
    static inline const QString kNoTokenLine = QStringLiteral("no token in prefs yet");
};

QString initialRouteFor(const std::optional<UserEntity>& storedUser);
