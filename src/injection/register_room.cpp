// Room editing.
#include "injection/injection_config.h"
#include "injection/service_locator.h"

void registerRoomDependencies(ServiceLocator& locator)
{
    (void)locator;
}
