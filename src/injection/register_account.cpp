// Account, push messages and retailer lookup (the account holder is the container's
// only lazy singleton, in the shell's user-session seam). The stored push messages
// are read through the stateless PushRepository.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "bloc/city/city_bloc.h"
#include "bloc/push/push_bloc.h"
#include "bloc/user/user_bloc.h"
#include "bloc/user/user_bloc_session.h"
#include "core/services/app_config.h"
#include "core/services/country_service.h"
#include "core/services/open_file_dialog.h"
#include "core/services/save_dialog.h"
#include "core/services/share_sheet.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "data/internet_storage_impl/city_search_repository_impl.h"
#include "data/internet_storage_impl/device_info_header.h"
#include "data/internet_storage_impl/sync_push_api_impl.h"
#include "data/internet_storage_impl/sync_push_channel_impl.h"
#include "data/repository/push_repository.h"
#include "data/sqlite/cities_database.h"
#include "data/sqlite/database_provider.h"
#include "data/stores/credential_store.h"
#include "data/stores/preference_store.h"
#include "domain/internet_storage/city_search_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"

// Nothing is built here: each call only stores a function that runs at lookup, so the calls may
// stand in any order and may come before the registration of what they look up. Registering a type
// again replaces its earlier entry.
void registerAccountDependencies(ServiceLocator& locator)
{
    // The function runs on the first lookup and its result serves the later ones. If it throws,
    // nothing is kept and the next lookup runs it again.
    locator.registerLazySingleton<UserSession>([](ServiceLocator& l) {
        auto session = std::make_shared<UserBlocSession>(
            AppConfig::serverUrl(), *l.get<PreferenceStore>(), *l.get<CredentialStore>());
        // The dialogs and the share sheet are optional. A lookup of an unknown type throws
        // ServiceNotRegistered, so isRegistered is asked first, and a missing service leaves its
        // field as constructed.
        UserBloc::FileServices files;
        if (l.isRegistered<SaveDialog>())
            files.save = l.get<SaveDialog>();
        if (l.isRegistered<ShareSheet>())
            files.share = l.get<ShareSheet>();
        if (l.isRegistered<OpenFileDialog>())
            files.open = l.get<OpenFileDialog>();
        // This is a bare pointer: the shared pointer from get ends with the statement, so the
        // container itself must hold the provider, as an instance or a lazy singleton. The lookup
        // has no guard, so without a provider no session can be built.
        files.database = l.get<DatabaseProvider>().get();
        session->bloc().setFileServices(std::move(files));
        return session;
    });
    locator.registerFactory<CountryService>([](ServiceLocator&) { return std::make_shared<CountryService>(); });
    // Places come from the local directory, a city's store from the retailer.
    locator.registerLazySingleton<CitiesDatabase>([](ServiceLocator&) { return CitiesDatabase::installed(); });
    locator.registerLazySingleton<CitySearchRepository>([](ServiceLocator& l) {
        return std::make_shared<CitySearchRepositoryImpl>(AppConfig::retailerUrl(), AppConfig::retailerSiteUrl(),
            l.get<CitiesDatabase>(), CitySearchResultMapper(), BaseStoreResultMapper());
    });
    // Each new holder is given the one CitySearchRepository above, and so the one CitiesDatabase.
    locator.registerFactory<CityBloc>([](ServiceLocator& l) {
        return makeStateHolder<CityBloc>(l.get<CitySearchRepository>(), l.get<PreferenceStorage>());
    });
    locator.registerFactory<PushRepository>(
        [](ServiceLocator& l) { return std::make_shared<PushRepository>(*l.get<DatabaseProvider>()); });
    // PushRepository is a factory, so a PushStore is a new repository too, not the object another
    // lookup received.
    locator.registerFactory<PushStore>([](ServiceLocator& l) { return l.get<PushRepository>(); });
    // Each push list has a holder of its own, which takes a fresh sync engine for
    // every download.
    locator.registerFactory<PushBloc>([](ServiceLocator& l) {
        // The engine is looked up when the closure is called, after this function has returned, so
        // the container must outlive the holder.
        ServiceLocator* engines = &l;
        return makeStateHolder<PushBloc>(l.get<PushRepository>(), [engines] { return engines->get<SyncEngine>(); });
    });
    locator.registerFactory<SyncPushApi>([](ServiceLocator& l) {
        // The closure shares ownership of the store and reads the device facts when it is called,
        // not when the client is built.
        std::shared_ptr<PreferenceStore> store = l.get<PreferenceStore>();
        return std::make_shared<SyncPushApiImpl>(
            AppConfig::serverUrl(), [store] { return readLinuxDeviceFacts(UserBlocSession::deviceId(*store)); });
    });
    // What the sync engine's push step downloads through.
    locator.registerFactory<SyncPushChannel>([](ServiceLocator& l) {
        return std::make_shared<SyncPushChannelImpl>(l.get<SyncPushApi>(), l.get<PushRepository>());
    });
}
