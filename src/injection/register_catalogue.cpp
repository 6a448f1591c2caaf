// Work and material catalogues: their state holders.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerCatalogueDependencies(ServiceLocator& locator)
{
    (void)locator;
}
