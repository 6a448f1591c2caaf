// Synchronisation: the sync engine (a new engine per lookup, all sharing the
// container's one sync lock). Until the operations are plugged in, every event runs
// its gates, lock and final state around an operation that does nothing.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "bloc/sync/bloc/sync_bloc.h"
#include "bloc/sync/bloc/sync_bloc_engine.h"
#include "bloc/sync/utils/sync_mutex.h"
#include "core/services/app_config.h"
#include "core/services/clock.h"
#include "core/services/network_probe.h"
#include "core/services/random_source.h"
#include "core/services/sleeper.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"

void registerSyncDependencies(ServiceLocator& locator)
{
    locator.registerFactory<SyncOperations>([](ServiceLocator&) { return std::make_shared<NoSyncOperations>(); });
    locator.registerFactory<SyncBloc>([](ServiceLocator& l) {
        // The engine keeps what it was handed: the container outlives it.
        SyncBloc::Services services {*l.get<UserSession>(), l.get<SyncOperations>(), *l.get<SyncMutex>(),
            *l.get<Clock>(), *l.get<Sleeper>(), *l.get<RandomSource>(), *l.get<NetworkProbe>(), AppConfig::probeHost()};
        return makeStateHolder<SyncBloc>(std::move(services));
    });
    locator.registerFactory<SyncEngine>(
        [](ServiceLocator& l) { return std::make_shared<SyncBlocEngine>(l.get<SyncBloc>()); });
}
