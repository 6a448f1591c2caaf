// Synchronisation: the six sync clients (a new client per lookup), the engine's
// operations and the sync engine (a new engine per lookup, all sharing the
// container's one sync lock). Without a server address the operations do nothing.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "bloc/sync/bloc/sync_bloc.h"
#include "bloc/sync/bloc/sync_bloc_engine.h"
#include "bloc/sync/bloc/sync_operations_impl.h"
#include "bloc/sync/utils/sync_mutex.h"
#include "bloc/sync/utils/transaction_manager.h"
#include "bloc/user/user_bloc_session.h"
#include "core/services/app_config.h"
#include "core/services/clock.h"
#include "core/services/network_probe.h"
#include "core/services/random_source.h"
#include "core/services/sleeper.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "data/internet_storage_impl/repositories_sync/sync_applicabilities_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_materials_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_projects_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_settings_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_steps_api_impl.h"
#include "data/internet_storage_impl/repositories_sync/sync_works_api_impl.h"
#include "data/sqlite/database_provider.h"
#include "data/stores/preference_store.h"
#include "domain/internet_storage/repositories_sync/sync_push_channel.h"
#include "domain/repositories/preference_storage/preference_storage.h"

// The server address is read once, at registration, and copied into the functions below. This
// settles for the container's life whether real or empty operations are used, unless
// SyncOperations is registered again.
void registerSyncDependencies(ServiceLocator& locator)
{
    const QString serverUrl = AppConfig::serverUrl();
    // Trimming serves the test alone: an address of three spaces counts as none, but a usable one
    // is passed on untrimmed. In this branch the six client types stay unregistered, so looking
    // one up directly throws.
    if (serverUrl.trimmed().isEmpty()) {
        locator.registerFactory<SyncOperations>([](ServiceLocator&) { return std::make_shared<NoSyncOperations>(); });
    } else {
        // The device header is read afresh for every request.
        auto facts = [](ServiceLocator& l) -> SyncApiClient::DeviceFactsSource {
            // Two steps at two times: the store is looked up when a client is built, and the
            // device facts are read when the returned closure is called. The closure shares
            // ownership of the store, so it stays valid after this function ends.
            std::shared_ptr<PreferenceStore> store = l.get<PreferenceStore>();
            return [store] { return readLinuxDeviceFacts(UserBlocSession::deviceId(*store)); };
        };
        // Both serverUrl and facts are captured by copy because they are locals of the registering
        // function, which has returned by the time a lookup runs this.
        locator.registerFactory<SyncProjectsApi>([serverUrl, facts](ServiceLocator& l) {
            return std::make_shared<SyncProjectsApiImpl>(serverUrl, facts(l));
        });
        locator.registerFactory<SyncWorksApi>(
            [serverUrl, facts](ServiceLocator& l) { return std::make_shared<SyncWorksApiImpl>(serverUrl, facts(l)); });
        locator.registerFactory<SyncStepsApi>(
            [serverUrl, facts](ServiceLocator& l) { return std::make_shared<SyncStepsApiImpl>(serverUrl, facts(l)); });
        locator.registerFactory<SyncMaterialsApi>([serverUrl, facts](ServiceLocator& l) {
            return std::make_shared<SyncMaterialsApiImpl>(serverUrl, facts(l));
        });
        locator.registerFactory<SyncApplicabilitiesApi>([serverUrl, facts](ServiceLocator& l) {
            return std::make_shared<SyncApplicabilitiesImpl>(serverUrl, facts(l));
        });
        locator.registerFactory<SyncSettingsApi>([serverUrl, facts](ServiceLocator& l) {
            return std::make_shared<SyncSettingsApiImpl>(serverUrl, facts(l));
        });
        locator.registerFactory<SyncOperations>([serverUrl](ServiceLocator& l) {
            // The values are matched to the fields by position, so their order must follow the
            // declaration of Services. The push channel alone is optional and becomes null when
            // unregistered; any other missing type makes the lookup throw.
            SyncOperationsImpl::Services services {*l.get<DatabaseProvider>(), l.get<PreferenceStorage>(),
                *l.get<TransactionManager>(), l.get<SyncProjectsApi>(), l.get<SyncWorksApi>(), l.get<SyncStepsApi>(),
                l.get<SyncMaterialsApi>(), l.get<SyncApplicabilitiesApi>(),
                l.isRegistered<SyncPushChannel>() ? l.get<SyncPushChannel>() : nullptr, l.get<SyncSettingsApi>()};
            // The container keeps the store for as long as the operations live.
            std::shared_ptr<PreferenceStore> store = l.get<PreferenceStore>();
            // A bare pointer is stored here, while the sender's closure below holds a shared
            // pointer to the same store.
            services.restoreStore = store.get();
            // The device header is encoded on each call of the closure, so a changed device id
            // shows up in the next one.
            services.restoreSender = RestoreUpload::httpSender(serverUrl,
                [store] { return encodeDeviceInfoHeader(readLinuxDeviceFacts(UserBlocSession::deviceId(*store))); });
            return std::make_shared<SyncOperationsImpl>(std::move(services));
        });
    }
    // This is registered with or without a server address, so the engine can be looked up in both
    // cases. Dereferenced services are handed over without ownership and must be instances or lazy
    // singletons. For SyncMutex this also matters to locking: a factory would give each holder its
    // own lock, and two engines could then run at once.
    locator.registerFactory<SyncBloc>([](ServiceLocator& l) {
        // The engine keeps what it was handed: the container outlives it.
        SyncBloc::Services services {*l.get<UserSession>(), l.get<SyncOperations>(), *l.get<SyncMutex>(),
            *l.get<Clock>(), *l.get<Sleeper>(), *l.get<RandomSource>(), *l.get<NetworkProbe>(), AppConfig::probeHost()};
        return makeStateHolder<SyncBloc>(std::move(services));
    });
    // Each engine wraps a newly made SyncBloc, so engines share no holder state.
    locator.registerFactory<SyncEngine>(
        [](ServiceLocator& l) { return std::make_shared<SyncBlocEngine>(l.get<SyncBloc>()); });
}
