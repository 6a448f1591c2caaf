// Document generation.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerDocumentDependencies(ServiceLocator& locator)
{
    (void)locator;
}
