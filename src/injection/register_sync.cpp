// Synchronisation: SyncBloc and the server clients (a new engine per lookup).
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerSyncDependencies(ServiceLocator& locator)
{
    (void)locator;
}
