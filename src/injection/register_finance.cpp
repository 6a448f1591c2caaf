// Project documents and finances.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerFinanceDependencies(ServiceLocator& locator)
{
    (void)locator;
}
