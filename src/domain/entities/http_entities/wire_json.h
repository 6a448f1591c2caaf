#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

// A server record whose JSON does not have the expected shape: a key holding a
// value of the wrong kind, a required key missing, or not an object at all. The
// message names the record and the key.
class WireReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reading and writing the keys of the server's records. A number key accepts an
// integer or a real (read into an integer it truncates toward zero), a text key
// accepts only text; a missing key or null is absent; anything else throws
// WireReadError so that the whole record fails to read.
namespace WireJson {

using Json = nlohmann::ordered_json;

// Throws WireReadError unless the value is an object.
void requireObject(const Json& json, const char* record);

std::optional<qint64> readInt(const Json& object, const char* key, const char* record);
std::optional<double> readReal(const Json& object, const char* key, const char* record);
std::optional<QString> readText(const Json& object, const char* key, const char* record);

// The same for keys that must be present (and not null).
qint64 requireInt(const Json& object, const char* key, const char* record);
double requireReal(const Json& object, const char* key, const char* record);
QString requireText(const Json& object, const char* key, const char* record);

// Absent values are written as null; reals keep their fraction (".0").
Json write(const std::optional<qint64>& value);
Json write(const std::optional<int>& value);
Json write(const std::optional<double>& value);
Json write(const std::optional<QString>& value);

} // namespace WireJson
