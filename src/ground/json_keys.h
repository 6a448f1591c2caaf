#pragma once

#include "ground/record_read_error.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// Reading and writing the keys of a JSON record: the server's records and the
// preference store's alike. A missing key or null is no value; a number key takes an
// integer or a real (read into an integer it truncates toward zero and must fit); a
// text key takes only text; anything else throws RecordReadError naming the record
// and the key, so that the whole record fails to read.
namespace JsonKeys {

using Json = nlohmann::ordered_json;

// Throws unless the value is an object.
void requireObject(const Json& json, const char* record);
std::optional<qint64> readInt(const Json& object, const char* key, const char* record);
std::optional<double> readReal(const Json& object, const char* key, const char* record);
std::optional<QString> readText(const Json& object, const char* key, const char* record);
std::optional<bool> readBool(const Json& object, const char* key, const char* record);

// The same rules for a value already found under `key` (null: missing).
std::optional<qint64> intValue(const Json* value, const char* key, const char* record);
std::optional<double> realValue(const Json* value, const char* key, const char* record);
std::optional<QString> textValue(const Json* value, const char* key, const char* record);
std::optional<bool> boolValue(const Json* value, const char* key, const char* record);

// The same for keys that must be present (and not null).
qint64 requireInt(const Json& object, const char* key, const char* record);
double requireReal(const Json& object, const char* key, const char* record);
QString requireText(const Json& object, const char* key, const char* record);

// Absent values are written as null; reals keep their fraction (".0").
Json write(const std::optional<qint64>& value);
Json write(const std::optional<int>& value);
Json write(const std::optional<double>& value);
Json write(const std::optional<QString>& value);

// Parses a stored text; throws RecordReadError when it is not JSON.
Json parse(const QString& text, const char* record);
// Compact JSON text with non-ASCII letters written as they are.
QString dump(const Json& json);

} // namespace JsonKeys

// The names the preference store's and the server's records use for the same readers.
namespace StoredJson = JsonKeys;
namespace WireJson = JsonKeys;
using StoredRecordError = RecordReadError;
using WireReadError = RecordReadError;
