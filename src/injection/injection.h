#pragma once

#include "injection/service_locator.h"

#include <QCoroTask>

// The one process-wide service container, filled once by configureDependencies.
inline ServiceLocator locator;

// Runs every subsystem's registration function on `locator`. Called once, by main,
// before the first window; completes when every registration is in place.
QCoro::Task<> configureDependencies();
// The same registrations on any container (tests build their own).
void registerAllDependencies(ServiceLocator& container);
