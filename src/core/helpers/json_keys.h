#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Reading the keys of a JSON record, shared by the server's records and the
// preference store's. A missing key or null is no value; a number key takes an
// integer or a real (read into an integer it truncates toward zero and must fit);
// anything else is refused through `fail`, which throws the caller's own error.
namespace JsonKeys {

using Json = nlohmann::ordered_json;
// Must throw; the message names the record and the key.
using Fail = void (*)(const std::string& message);

void requireObject(const Json& json, const char* record, Fail fail);
std::optional<qint64> readInt(const Json& object, const char* key, const char* record, Fail fail);
std::optional<double> readReal(const Json& object, const char* key, const char* record, Fail fail);
std::optional<QString> readText(const Json& object, const char* key, const char* record, Fail fail);
std::optional<bool> readBool(const Json& object, const char* key, const char* record, Fail fail);

// Absent text is written as null.
Json write(const std::optional<QString>& value);

} // namespace JsonKeys
