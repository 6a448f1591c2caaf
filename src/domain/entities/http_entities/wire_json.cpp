/*
 * Reads and writes single JSON values for the server records, mostly by forwarding to JsonKeys.
 * Each forwarded check or read passes fail, so a problem the shared reader reports surfaces as
 * WireReadError. The requireInt, requireReal and requireText functions build on the optional
 * readers and turn an absent value into the same exception, so callers handle one error type.
 */
#include "domain/entities/http_entities/wire_json.h"

#include "core/helpers/json_keys.h"

#include <string>

namespace WireJson {

namespace {

void fail(const std::string& message)
{
    throw WireReadError(message);
}

} // namespace

void requireObject(const Json& json, const char* record)
{
    JsonKeys::requireObject(json, record, &fail);
}

std::optional<qint64> readInt(const Json& object, const char* key, const char* record)
{
    return JsonKeys::readInt(object, key, record, &fail);
}

std::optional<double> readReal(const Json& object, const char* key, const char* record)
{
    return JsonKeys::readReal(object, key, record, &fail);
}

std::optional<QString> readText(const Json& object, const char* key, const char* record)
{
    return JsonKeys::readText(object, key, record, &fail);
}

qint64 requireInt(const Json& object, const char* key, const char* record)
{
    // The test is for presence, so a 0 is returned as a valid number. The message names the place,
    // as in "Work.count: required number is missing".
    if (auto v = readInt(object, key, record))
        return *v;
    throw WireReadError(std::string(record) + "." + key + ": required number is missing");
}

double requireReal(const Json& object, const char* key, const char* record)
{
    if (auto v = readReal(object, key, record))
        return *v;
    throw WireReadError(std::string(record) + "." + key + ": required number is missing");
}

QString requireText(const Json& object, const char* key, const char* record)
{
    if (auto v = readText(object, key, record))
        return *v;
    throw WireReadError(std::string(record) + "." + key + ": required text is missing");
}

Json write(const std::optional<qint64>& value)
{
    // An absent value is written as JSON null, whereas 0 stays the number 0.
    return value ? Json(static_cast<std::int64_t>(*value)) : Json(nullptr);
}

Json write(const std::optional<int>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json write(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json write(const std::optional<QString>& value)
{
    return JsonKeys::write(value);
}

} // namespace WireJson
