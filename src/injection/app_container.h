#pragma once

#include "core/services/timings.h"
#include "injection/service_locator.h"

#include <memory>

class AnalyticsService;
class AnalyticsSink;
class Clock;
class CredentialStore;
class DatabaseProvider;
class HapticService;
class InterfaceLanguage;
class NetworkProbe;
class PreferenceStore;
class QNetworkAccessManager;
class RandomSource;
class SaveDialog;
class Sleeper;
class SyncMutex;
class TransactionManager;

// The objects that reach outside the process. Every one is required: the program
// hands in the real ones (systemServices), tests hand in fakes.
struct PlatformServices {
    // The main database, its opening already started by the program (tests hand in
    // a provider over a database of their own).
    std::shared_ptr<DatabaseProvider> database;
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<CredentialStore> credentials;
    std::shared_ptr<AnalyticsSink> analyticsSink;
    std::shared_ptr<SaveDialog> saveDialog;
    std::shared_ptr<Clock> clock;
    // The sync engine's waits, its random jitter and its network probe.
    std::shared_ptr<Sleeper> sleeper;
    std::shared_ptr<RandomSource> random;
    std::shared_ptr<NetworkProbe> networkProbe;
};

// The real services of this machine: the user's preference file, the secret
// service (or its file), the analytics sink of the configured address, the
// system clock, timer waits, the system's random numbers and name lookup. The database provider is the one the program opens first; the
// save dialog comes from the interface, which owns the windows.
PlatformServices systemServices(std::shared_ptr<DatabaseProvider> database, std::shared_ptr<SaveDialog> saveDialog);

// The composition root. It owns every process-wide object (the database provider,
// the platform services, analytics, haptics, the interface language) and the registrations of every
// subsystem, and hands them to constructors as references; nothing reaches them
// any other way. It lives as long as everything made through it.
class AppContainer {
public:
    // Throws std::invalid_argument when a service is missing.
    explicit AppContainer(PlatformServices services);
    ~AppContainer();
    AppContainer(const AppContainer&) = delete;
    AppContainer& operator=(const AppContainer&) = delete;

    DatabaseProvider& database() const { return *m_services.database; }
    PreferenceStore& preferences() const { return *m_services.preferences; }
    CredentialStore& credentials() const { return *m_services.credentials; }
    SaveDialog& saveDialog() const { return *m_services.saveDialog; }
    Clock& clock() const { return *m_services.clock; }
    // The sync lock and the delete-step guard that every sync engine of the process shares.
    SyncMutex& syncMutex() const { return *m_syncMutex; }
    TransactionManager& transactions() const { return *m_transactions; }
    AnalyticsService& analytics() const { return *m_analytics; }
    HapticService& haptics() const { return *m_haptics; }
    InterfaceLanguage& language() const { return *m_language; }
    // The interface's waits; tests set their own.
    Timings& timings() { return m_timings; }
    const Timings& timings() const { return m_timings; }
    // The interface's network access (pictures of the catalogues).
    QNetworkAccessManager& network() const { return *m_network; }

    ServiceLocator& locator() { return m_locator; }
    template <typename T>
    std::shared_ptr<T> get()
    {
        return m_locator.get<T>();
    }

private:
    PlatformServices m_services;
    std::unique_ptr<AnalyticsService> m_analytics;
    std::unique_ptr<HapticService> m_haptics;
    std::unique_ptr<InterfaceLanguage> m_language;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<SyncMutex> m_syncMutex;
    std::unique_ptr<TransactionManager> m_transactions;
    Timings m_timings;
    ServiceLocator m_locator;
};
