#pragma once

// What a server record's header needs: the JSON type declared, not defined, so
// that the files using the record's fields do not parse the JSON library.
#include "ground/record_read_error.h"

#include <nlohmann/json_fwd.hpp>

template <typename T>
class SyncRecordDescription;

using SyncReadError = RecordReadError;

namespace SyncJson {
using Json = nlohmann::ordered_json;
} // namespace SyncJson
