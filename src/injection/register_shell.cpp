// The shell's own state holders (CityBloc).
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerShellDependencies(ServiceLocator& locator)
{
    (void)locator;
}
