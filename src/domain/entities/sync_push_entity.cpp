/*
 * Turns the server's message list into entities and back. PushListEntity checks the outer object
 * and hands each element to SyncPushEntity, whose fields go through the small helpers below. A
 * value of the wrong kind throws PushListFormatError, so one bad message rejects the whole list.
 */
#include "domain/entities/sync_push_entity.h"

#include <nlohmann/json.hpp>

#include <string>

using Json = nlohmann::ordered_json;

namespace {

// A missing key and null both give an absent value, while a number such as "title": 5 throws.
std::optional<QString> textField(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw PushListFormatError(std::string("push field \"") + key + "\" is not text");
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> anyAsText(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // dump writes compact JSON, so an object {"a": 1} is kept as the text {"a":1}. The original
    // kind is lost: toJson later writes that as a string.
    return QString::fromStdString(it->dump());
}

Json nullable(const std::optional<QString>& value)
{
    // Absent values are written as null, so each key is present in the output.
    return value ? Json(value->toStdString()) : Json(nullptr);
}

} // namespace

SyncPushEntity SyncPushEntity::fromJson(const Json& json)
{
    // Needed because find on a non-object simply finds nothing, and an array or number would pass
    // as a message with no fields.
    if (!json.is_object())
        throw PushListFormatError("push message is not an object");
    SyncPushEntity push;
    push.uuid = textField(json, "uuid");
    push.title = textField(json, "title");
    push.data = anyAsText(json, "data");
    push.type = textField(json, "type");
    push.promo = textField(json, "promo");
    push.dateCreate = textField(json, "dateCreate");
    return push;
}

Json SyncPushEntity::toJson() const
{
    Json json = Json::object();
    json["uuid"] = nullable(uuid);
    json["title"] = nullable(title);
    json["data"] = nullable(data);
    json["type"] = nullable(type);
    json["promo"] = nullable(promo);
    json["dateCreate"] = nullable(dateCreate);
    return json;
}

PushListEntity PushListEntity::fromJson(const Json& json)
{
    if (!json.is_object())
        throw PushListFormatError("push list is not an object");
    PushListEntity list;
    if (auto pushes = json.find("pushes"); pushes != json.end() && !pushes->is_null()) {
        if (!pushes->is_array())
            throw PushListFormatError("\"pushes\" is not a list");
        // Tested before memory is reserved or any element read: 10000 messages pass, 10001 throw.
        if (qsizetype(pushes->size()) > kMaxPushes)
            throw PushListFormatError("\"pushes\" holds more than " + std::to_string(kMaxPushes) + " messages");
        list.pushes.reserve(qsizetype(pushes->size()));
        for (const Json& element : *pushes)
            list.pushes.append(SyncPushEntity::fromJson(element));
    }
    if (auto total = json.find("total"); total != json.end() && !total->is_null()) {
        // A number with a fraction part, even 3.0, is refused. The total is not compared with the
        // number of messages.
        if (!total->is_number_integer())
            throw PushListFormatError("\"total\" is not an integer");
        list.total = total->get<qint64>();
    }
    return list;
}

Json PushListEntity::toJson() const
{
    Json pushList = Json::array();
    for (const SyncPushEntity& push : pushes)
        pushList.push_back(push.toJson());
    Json json = Json::object();
    json["pushes"] = std::move(pushList);
    json["total"] = total;
    return json;
}
