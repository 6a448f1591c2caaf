/*
 * Converts the stored user record to and from JSON, and builds it from the user entity. Fields are
 * read one by one through the StoredJson readers, except the creation date, which is first turned
 * into a variant for the date reader. Absent values are written as null, so the output has the
 * same eight keys each time.
 */
#include "data/models/user_model.h"

#include "domain/entities/user_entity.h"

#include "ground/json_keys.h"

#include <QVariant>
#include <nlohmann/json.hpp>

namespace {
constexpr char kRecord[] = "UserModel";

// Keeps an absent number distinct from 0 by writing null.
nlohmann::ordered_json writeInt(const std::optional<qint64>& v)
{
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}
} // namespace

UserModel UserModel::fromJson(const nlohmann::ordered_json& json)
{
    // Comes first so that the key lookups below work on an object.
    StoredJson::requireObject(json, kRecord);
    UserModel model;
    model.id = StoredJson::readInt(json, "id", kRecord);
    model.name = StoredJson::readText(json, "name", kRecord);
    model.email = StoredJson::readText(json, "email", kRecord);
    model.phone = StoredJson::readText(json, "phone", kRecord);
    model.api_token = StoredJson::readText(json, "api_token", kRecord);
    model.type = StoredJson::readInt(json, "type", kRecord);
    auto created = json.find("created_at");
    // A missing key or null leaves created_at absent without calling the date reader.
    if (created != json.end() && !created->is_null()) {
        QVariant value;
        // Text and whole numbers are passed on in their own type; a fraction such as 1.5 falls to
        // the last branch.
        if (created->is_string())
            value = QString::fromStdString(created->get<std::string>());
        else if (created->is_number_integer())
            value = QVariant::fromValue<qint64>(created->get<qint64>());
        else
            value = QVariant::fromValue(QStringList()); // any other kind: the reader's argument error
        model.created_at = dateTimeFromJson(value);
    }
    model.auth_type = StoredJson::readText(json, "auth_type", kRecord);
    return model;
}

nlohmann::ordered_json UserModel::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = writeInt(id);
    json["name"] = StoredJson::write(name);
    json["email"] = StoredJson::write(email);
    json["phone"] = StoredJson::write(phone);
    json["api_token"] = StoredJson::write(api_token);
    json["type"] = writeInt(type);
    // The date becomes optional text first, so an absent date also ends up as null.
    json["created_at"] = StoredJson::write(dateTimeToJson(created_at));
    json["auth_type"] = StoredJson::write(auth_type);
    return json;
}

// The entity's stored form (declared with the entity, which knows no storage header).
UserModel UserEntity::deMap() const
{
    // Positional, so the order must match the member order in UserModel. Name, email, phone and
    // api_token share one type, and swapping two of them would still compile.
    return UserModel {id, name, email, phone, api_token, type, created_at, auth_type};
}
