/*
 * Assembles the process-wide objects and makes them available through the service locator.
 * systemServices builds the real platform services around the database and save dialog it is
 * given; the AppContainer constructor checks the set, creates the objects it owns itself,
 * registers them and then lets the subsystems add their registrations. The order matters, since
 * later steps use what earlier ones made.
 */
#include "injection/app_container.h"

#include "bloc/sync/utils/sync_mutex.h"
#include "bloc/sync/utils/transaction_manager.h"
#include "core/services/analytics_service.h"
#include "core/services/app_config.h"
#include "core/services/clock.h"
#include "core/services/haptic_service.h"
#include "core/services/interface_language.h"
#include "core/services/network_probe.h"
#include "core/services/random_source.h"
#include "core/services/save_dialog.h"
#include "core/services/sleeper.h"
#include "data/sqlite/database_provider.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"
#include "injection/injection.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

#include <stdexcept>

namespace {
// Passes the pointer through when it is set and otherwise throws, with `what` completing the
// message, for example "the container needs a clock".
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
    services.sleeper = std::make_shared<TimerSleeper>();
    services.random = std::make_shared<SystemRandomSource>();
    services.networkProbe = std::make_shared<HostLookupProbe>(AppConfig::probeTimeoutMs());
    return services;
}

// A missing service throws before any owned object is created, and the members filled so far are
// released by their own destructors. The services are checked in the order written, so the message
// names the first missing one.
AppContainer::AppContainer(PlatformServices services)
{
    m_services.database = required(std::move(services.database), "a database provider");
    m_services.preferences = required(std::move(services.preferences), "a preference store");
    m_services.credentials = required(std::move(services.credentials), "a credential store");
    m_services.analyticsSink = required(std::move(services.analyticsSink), "an analytics sink");
    m_services.saveDialog = required(std::move(services.saveDialog), "a save dialog");
    m_services.clock = required(std::move(services.clock), "a clock");
    m_services.sleeper = required(std::move(services.sleeper), "a sleeper");
    m_services.random = required(std::move(services.random), "a random source");
    m_services.networkProbe = required(std::move(services.networkProbe), "a network probe");
    m_syncMutex = std::make_unique<SyncMutex>();
    m_transactions = std::make_unique<TransactionManager>();
    // The analytics service is built from the sink object, not from the shared pointer. m_services
    // is declared ahead of m_analytics and is therefore destroyed after it, so the sink outlasts
    // the service.
    m_analytics = std::make_unique<AnalyticsService>(*m_services.analyticsSink);
    m_haptics = std::make_unique<HapticService>();
    m_language = std::make_unique<InterfaceLanguage>();
    m_network = std::make_unique<QNetworkAccessManager>();
    // The pictures it loads are kept on disk, in the program's cache folder.
    auto* pictureCache = new QNetworkDiskCache(m_network.get());
    // The cache has the network manager as its parent and is deleted with it, which is why a plain
    // pointer is enough here.
    pictureCache->setCacheDirectory(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/pictures"));
    // The limit is in bytes: 104,857,600, or 100 MiB.
    pictureCache->setMaximumCacheSize(100 * 1024 * 1024);
    m_network->setCache(pictureCache);

    // The process-wide objects, for the factories of every subsystem.
    m_locator.registerInstance<DatabaseProvider>(m_services.database);
    m_locator.registerInstance<PreferenceStore>(m_services.preferences);
    m_locator.registerInstance<CredentialStore>(m_services.credentials);
    m_locator.registerInstance<SaveDialog>(m_services.saveDialog);
    m_locator.registerInstance<Clock>(m_services.clock);
    m_locator.registerInstance<Sleeper>(m_services.sleeper);
    m_locator.registerInstance<RandomSource>(m_services.random);
    m_locator.registerInstance<NetworkProbe>(m_services.networkProbe);
    // The container's unique_ptr stays the owner, so this shared_ptr gets a deleter that does
    // nothing; the default one would delete the object a second time. A pointer obtained from the
    // locator therefore does not keep such an object alive once the container is gone, unlike the
    // platform services above, whose ownership is shared.
    m_locator.registerInstance<SyncMutex>(std::shared_ptr<SyncMutex>(m_syncMutex.get(), [](auto*) {}));
    m_locator.registerInstance<TransactionManager>(
        std::shared_ptr<TransactionManager>(m_transactions.get(), [](auto*) {}));
    m_locator.registerInstance<AnalyticsService>(std::shared_ptr<AnalyticsService>(m_analytics.get(), [](auto*) {}));
    m_locator.registerInstance<HapticService>(std::shared_ptr<HapticService>(m_haptics.get(), [](auto*) {}));
    m_locator.registerInstance<InterfaceLanguage>(std::shared_ptr<InterfaceLanguage>(m_language.get(), [](auto*) {}));
    // Comes last so that the process-wide objects are already registered when the subsystems'
    // functions run.
    registerAllDependencies(m_locator);
}

// Defined here, where the owned types are complete; the header only declares them, and unique_ptr
// cannot delete an incomplete type.
AppContainer::~AppContainer() = default;
