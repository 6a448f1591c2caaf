// Synchronisation: the sync engine and the server clients (a new engine per lookup).
// Until the engine exists, each lookup gives one that ends every request at once.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

#include "core/services/sync_engine.h"

void registerSyncDependencies(ServiceLocator& locator)
{
    locator.registerFactory<SyncEngine>([](ServiceLocator&) { return std::make_shared<IdleSyncEngine>(); });
}
