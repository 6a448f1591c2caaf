#pragma once

// The server's records read with the shared JSON key readers.
#include "ground/json_keys.h"
