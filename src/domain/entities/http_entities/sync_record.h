#pragma once

// What a server record's header needs: the JSON type declared, not defined, so
// that the files using the record's fields do not parse the JSON library.
#include "ground/record_read_error.h"

#include <nlohmann/json_fwd.hpp>

#include <stdexcept>

template <typename T>
class SyncRecordDescription;

using SyncReadError = RecordReadError;

// A record that cannot be written: a real that is not finite has no JSON form, and
// writing it as null would send a value that was never entered. The message names
// the record and the key.
class SyncWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace SyncJson {
using Json = nlohmann::ordered_json;
} // namespace SyncJson
