/*
 * Turns values of a JSON object into optional C++ and Qt values and back, with one set of rules
 * for kinds and ranges. A reader looks its key up through find, which gives a null pointer for no
 * value, and hands that pointer to the matching value function, which checks the kind and
 * converts. requireInt, requireReal and requireText build on the readers and turn an empty result
 * into an error. No state is kept between calls.
 */
#include "ground/json_keys.h"

#include "ground/outside_json.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace JsonKeys {

namespace {

[[noreturn]] void refuse(const std::string& message)
{
    throw RecordReadError(message);
}

[[noreturn]] void wrongKind(const char* record, const char* key, const char* expected, const Json& value)
{
    throw RecordReadError(
        std::string(record) + "." + key + ": expected " + expected + ", got " + value.type_name(), key);
}

[[noreturn]] void missing(const char* record, const char* key, const char* what)
{
    throw RecordReadError(std::string(record) + "." + key + ": required " + what + " is missing", key);
}

// An absent key, a JSON null and a parent that is no object all give a null pointer, so only
// requireObject tells a wrong parent from an empty one. The pointer leads into the object and
// holds only while that object is unchanged.
const Json* find(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

} // namespace

void requireObject(const Json& json, const char* record)
{
    if (!json.is_object())
        refuse(std::string(record) + ": expected an object, got " + json.type_name());
}

std::optional<qint64> readInt(const Json& object, const char* key, const char* record)
{
    return intValue(find(object, key), key, record);
}

std::optional<qint64> intValue(const Json* value, const char* key, const char* record)
{
    if (!value || value->is_null())
        return std::nullopt;
    // Tested before the signed case because is_number_integer is also true for unsigned values:
    // 9223372036854775808 would otherwise come out negative.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            wrongKind(record, key, "an integer in range", *value);
        return static_cast<qint64>(u);
    }
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float()) {
        // 2.9 gives 2 and -2.9 gives -2. The bounds lie just inside the qint64 range, since
        // casting a double from outside it is undefined.
        const double d = std::trunc(value->get<double>());
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
            wrongKind(record, key, "an integer in range", *value);
        return static_cast<qint64>(d);
    }
    wrongKind(record, key, "a number", *value);
}

std::optional<double> readReal(const Json& object, const char* key, const char* record)
{
    return realValue(find(object, key), key, record);
}

std::optional<double> realValue(const Json* value, const char* key, const char* record)
{
    if (!value || value->is_null())
        return std::nullopt;
    // Integers pass too; beyond 2^53 they may be rounded to a nearby double.
    if (!value->is_number())
        wrongKind(record, key, "a number", *value);
    return value->get<double>();
}

std::optional<QString> readText(const Json& object, const char* key, const char* record)
{
    return textValue(find(object, key), key, record);
}

std::optional<QString> textValue(const Json* value, const char* key, const char* record)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        wrongKind(record, key, "a text", *value);
    return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<bool> readBool(const Json& object, const char* key, const char* record)
{
    return boolValue(find(object, key), key, record);
}

std::optional<bool> boolValue(const Json* value, const char* key, const char* record)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_boolean())
        wrongKind(record, key, "true or false", *value);
    return value->get<bool>();
}

qint64 requireInt(const Json& object, const char* key, const char* record)
{
    if (auto v = readInt(object, key, record))
        return *v;
    // Reached for an absent key and for null alike; a value of the wrong kind has already thrown
    // in readInt.
    missing(record, key, "number");
}

double requireReal(const Json& object, const char* key, const char* record)
{
    if (auto v = readReal(object, key, record))
        return *v;
    missing(record, key, "number");
}

QString requireText(const Json& object, const char* key, const char* record)
{
    if (auto v = readText(object, key, record))
        return *v;
    missing(record, key, "text");
}

Json write(const std::optional<qint64>& value)
{
    return value ? Json(static_cast<std::int64_t>(*value)) : Json(nullptr);
}

Json write(const std::optional<int>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json write(const std::optional<double>& value)
{
    // A NaN or infinity is still a number here, but dump writes it as null, which reads back as no
    // value.
    return value ? Json(*value) : Json(nullptr);
}

Json write(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

Json parse(const QString& text, const char* record)
{
    try {
        return OutsideJson::parse(text);
    } catch (const OutsideJson::Error& e) {
        refuse(std::string(record) + ": " + e.what());
    }
}

QString dump(const Json& json)
{
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default one would
    // throw.
    return QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace JsonKeys
