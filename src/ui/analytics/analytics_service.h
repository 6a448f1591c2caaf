#pragma once

// The analytics service is shared with code outside the screens and lives in the
// core library; screens include it from here or from there alike.
#include "core/services/analytics_service.h"
