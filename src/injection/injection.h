#pragma once

#include "injection/service_locator.h"

// Runs every subsystem's registration function on the container's registrations
// (the container calls it once, after registering its process-wide objects).
void registerAllDependencies(ServiceLocator& container);
