// Account, push messages and retailer lookup (UserBloc is the container's only lazy singleton).
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerAccountDependencies(ServiceLocator& locator)
{
    (void)locator;
}
