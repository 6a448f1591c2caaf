// Estimate and partner export.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerEstimateDependencies(ServiceLocator& locator)
{
    (void)locator;
}
