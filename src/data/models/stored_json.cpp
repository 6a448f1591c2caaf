#include "data/models/stored_json.h"

#include <cmath>
#include <string>

namespace StoredJson {
namespace {
[[noreturn]] void fail(const char* record, const char* key, const char* expected)
{
    throw StoredRecordError(std::string(record) + "." + key + ": expected " + expected);
}

const Json* find(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}
} // namespace

void requireObject(const Json& json, const char* record)
{
    if (!json.is_object())
        throw StoredRecordError(std::string(record) + ": expected a JSON object");
}

std::optional<QString> readText(const Json& object, const char* key, const char* record)
{
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(record, key, "a text");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> readInt(const Json& object, const char* key, const char* record)
{
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_number_float())
        return static_cast<qint64>(std::trunc(v->get<double>()));
    fail(record, key, "a number");
}

std::optional<double> readReal(const Json& object, const char* key, const char* record)
{
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        fail(record, key, "a number");
    return v->get<double>();
}

std::optional<bool> readBool(const Json& object, const char* key, const char* record)
{
    const Json* v = find(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        fail(record, key, "true or false");
    return v->get<bool>();
}

Json write(const std::optional<QString>& value)
{
    if (!value)
        return nullptr;
    return value->toStdString();
}

Json parse(const QString& text, const char* record)
{
    try {
        return Json::parse(text.toStdString());
    } catch (const std::exception& e) {
        throw StoredRecordError(std::string(record) + ": not JSON (" + e.what() + ")");
    }
}

QString dump(const Json& json)
{
    return QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace StoredJson
