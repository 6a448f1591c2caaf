#pragma once

// The preference store's records read with the shared JSON key readers.
#include "ground/json_keys.h"
