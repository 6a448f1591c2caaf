#pragma once

// The server's records read with the shared JSON key readers.
#include "core/helpers/json_keys.h"
