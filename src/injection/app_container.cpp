#include "injection/app_container.h"

#include "core/services/analytics_service.h"
#include "core/services/app_config.h"
#include "core/services/clock.h"
#include "core/services/haptic_service.h"
#include "core/services/save_dialog.h"
#include "data/sqlite/database_provider.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"
#include "injection/injection.h"
#include "l10n/interface_language.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

#include <stdexcept>

namespace {
template <typename T>
std::shared_ptr<T> required(std::shared_ptr<T> service, const char* what)
{
    if (!service)
        throw std::invalid_argument(std::string("the container needs ") + what);
    return service;
}
} // namespace

PlatformServices systemServices(std::shared_ptr<DatabaseProvider> database, std::shared_ptr<SaveDialog> saveDialog)
{
    PlatformServices services;
    services.database = std::move(database);
    services.preferences = std::make_shared<PreferenceStore>(PreferenceStore::defaultFilePath());
    services.credentials = CredentialStore::makeSystemStore();
    services.analyticsSink = std::make_shared<HttpAnalyticsSink>(AppConfig::analyticsUrl());
    services.saveDialog = std::move(saveDialog);
    services.clock = std::make_shared<SystemClock>();
    return services;
}

AppContainer::AppContainer(PlatformServices services)
{
    m_services.database = required(std::move(services.database), "a database provider");
    m_services.preferences = required(std::move(services.preferences), "a preference store");
    m_services.credentials = required(std::move(services.credentials), "a credential store");
    m_services.analyticsSink = required(std::move(services.analyticsSink), "an analytics sink");
    m_services.saveDialog = required(std::move(services.saveDialog), "a save dialog");
    m_services.clock = required(std::move(services.clock), "a clock");
    m_analytics = std::make_unique<AnalyticsService>(*m_services.analyticsSink);
    m_haptics = std::make_unique<HapticService>();
    m_language = std::make_unique<InterfaceLanguage>();
    m_network = std::make_unique<QNetworkAccessManager>();
    // The pictures it loads are kept on disk, in the program's cache folder.
    auto* pictureCache = new QNetworkDiskCache(m_network.get());
    pictureCache->setCacheDirectory(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/pictures"));
    pictureCache->setMaximumCacheSize(100 * 1024 * 1024);
    m_network->setCache(pictureCache);

    // The process-wide objects, for the factories of every subsystem.
    m_locator.registerInstance<DatabaseProvider>(m_services.database);
    m_locator.registerInstance<PreferenceStore>(m_services.preferences);
    m_locator.registerInstance<CredentialStore>(m_services.credentials);
    m_locator.registerInstance<SaveDialog>(m_services.saveDialog);
    m_locator.registerInstance<Clock>(m_services.clock);
    m_locator.registerInstance<AnalyticsService>(std::shared_ptr<AnalyticsService>(m_analytics.get(), [](auto*) {}));
    m_locator.registerInstance<HapticService>(std::shared_ptr<HapticService>(m_haptics.get(), [](auto*) {}));
    m_locator.registerInstance<InterfaceLanguage>(std::shared_ptr<InterfaceLanguage>(m_language.get(), [](auto*) {}));
    registerAllDependencies(m_locator);
}

AppContainer::~AppContainer() = default;
