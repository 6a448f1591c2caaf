// AI assistant and voice suggestion.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerAiDependencies(ServiceLocator& locator)
{
    (void)locator;
}
