#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

// A record kept in the preference store whose JSON has the wrong shape: not an
// object, a value of the wrong kind, or a required key missing. The message names
// the record and the key.
class StoredRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Readers for the JSON records of the preference store. A missing key or null is no
// value; a value of another kind throws StoredRecordError.
namespace StoredJson {

using Json = nlohmann::ordered_json;

void requireObject(const Json& json, const char* record);
std::optional<QString> readText(const Json& object, const char* key, const char* record);
// Accepts an integer, or a real that is truncated toward zero; it must fit.
std::optional<qint64> readInt(const Json& object, const char* key, const char* record);
std::optional<double> readReal(const Json& object, const char* key, const char* record);
std::optional<bool> readBool(const Json& object, const char* key, const char* record);

Json write(const std::optional<QString>& value);

// Parses a stored text; throws StoredRecordError when it is not JSON.
Json parse(const QString& text, const char* record);
// Compact JSON text with non-ASCII letters written as they are.
QString dump(const Json& json);

} // namespace StoredJson
