/*
 * Looks up single keys of a parsed JSON record and turns them into optional typed values. Each
 * reader shares one lookup helper, then checks the stored kind and either converts the value or
 * reports the record, the key and both the expected and actual kind through the caller's error
 * function. No state is kept between calls, but requireObject has to come first where a non-object
 * must be an error, because the readers treat one as having no keys.
 */
#include "core/helpers/json_keys.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace JsonKeys {

namespace {

[[noreturn]] void refuse(Fail fail, const std::string& message)
{
    fail(message);
    throw std::runtime_error(message); // only if `fail` forgot to throw
}

[[noreturn]] void wrongKind(Fail fail, const char* record, const char* key, const char* expected, const Json& value)
{
    refuse(fail, std::string(record) + "." + key + ": expected " + expected + ", got " + value.type_name());
}

// The pointer refers into the given object, so it holds only while that object lives unchanged.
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

void requireObject(const Json& json, const char* record, Fail fail)
{
    if (!json.is_object())
        refuse(fail, std::string(record) + ": expected an object, got " + json.type_name());
}

std::optional<qint64> readInt(const Json& object, const char* key, const char* record, Fail fail)
{
    const Json* value = find(object, key);
    if (!value)
        return std::nullopt;
    // Tested first because is_number_integer() is also true for unsigned values, and reading one
    // above the qint64 maximum as signed would wrap instead of being refused.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            wrongKind(fail, record, key, "an integer in range", *value);
        return static_cast<qint64>(u);
    }
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float()) {
        const double d = std::trunc(value->get<double>());
        // The bounds sit just inside the qint64 range of about ±9.22e18, since casting a double
        // outside that range is undefined. The fraction is already gone: 2.9 gives 2 and -2.9
        // gives -2.
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
            wrongKind(fail, record, key, "an integer in range", *value);
        return static_cast<qint64>(d);
    }
    wrongKind(fail, record, key, "a number", *value);
}

std::optional<double> readReal(const Json& object, const char* key, const char* record, Fail fail)
{
    const Json* value = find(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        wrongKind(fail, record, key, "a number", *value);
    return value->get<double>();
}

std::optional<QString> readText(const Json& object, const char* key, const char* record, Fail fail)
{
    const Json* value = find(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(fail, record, key, "a text", *value);
    return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<bool> readBool(const Json& object, const char* key, const char* record, Fail fail)
{
    const Json* value = find(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongKind(fail, record, key, "true or false", *value);
    return value->get<bool>();
}

Json write(const std::optional<QString>& value)
{
    // A present text stays a JSON string even when it is empty, so it remains distinct from null,
    // which readText reads as no value.
    return value ? Json(value->toStdString()) : Json(nullptr);
}

} // namespace JsonKeys
