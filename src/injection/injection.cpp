/*
 * Passes one locator through the subsystems' registration functions in a fixed order, so they all
 * add to the same set of registrations; a new subsystem needs its call here.
 */
#include "injection/injection.h"

#include "injection/injection_config.h"

void registerAllDependencies(ServiceLocator& container)
{
    registerAccountDependencies(container);
    registerSyncDependencies(container);
    registerCatalogueDependencies(container);
    registerProjectDependencies(container);
    registerRoomDependencies(container);
    registerEstimateDependencies(container);
    registerDocumentDependencies(container);
    registerFinanceDependencies(container);
    registerAiDependencies(container);
    registerVoiceDependencies(container);
    registerShellDependencies(container);
}
