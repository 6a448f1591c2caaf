/*
 * Binds the shared JSON key readers to the preference store by passing them one failure callback,
 * so that a value they reject surfaces as StoredRecordError. Parsing and dumping of the stored
 * text sit beside them.
 */
#include "data/models/stored_json.h"

#include "core/helpers/json_keys.h"

#include <string>

namespace StoredJson {
namespace {
// Never returns normally, so a reader that calls it is left through the exception.
void fail(const std::string& message)
{
    throw StoredRecordError(message);
}
} // namespace

void requireObject(const Json& json, const char* record)
{
    JsonKeys::requireObject(json, record, &fail);
}

std::optional<QString> readText(const Json& object, const char* key, const char* record)
{
    return JsonKeys::readText(object, key, record, &fail);
}

std::optional<qint64> readInt(const Json& object, const char* key, const char* record)
{
    return JsonKeys::readInt(object, key, record, &fail);
}

std::optional<double> readReal(const Json& object, const char* key, const char* record)
{
    return JsonKeys::readReal(object, key, record, &fail);
}

std::optional<bool> readBool(const Json& object, const char* key, const char* record)
{
    return JsonKeys::readBool(object, key, record, &fail);
}

Json write(const std::optional<QString>& value)
{
    return JsonKeys::write(value);
}

Json parse(const QString& text, const char* record)
{
    // Parser errors become StoredRecordError too, prefixed with the record name, as in "UserModel:
    // not JSON (...)".
    try {
        return Json::parse(text.toStdString());
    } catch (const std::exception& e) {
        throw StoredRecordError(std::string(record) + ": not JSON (" + e.what() + ")");
    }
}

QString dump(const Json& json)
{
    // Indent -1 gives compact single-line output and false keeps non-ASCII characters unescaped.
    // The replace handler substitutes invalid UTF-8 instead of throwing.
    return QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace StoredJson
