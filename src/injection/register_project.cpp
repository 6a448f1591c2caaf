// Projects and the first-project wizard.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerProjectDependencies(ServiceLocator& locator)
{
    (void)locator;
}
