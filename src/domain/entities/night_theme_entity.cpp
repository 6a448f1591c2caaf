/*
 * Translates the night-theme record between its JSON object and NightThemeEntity. Reading checks
 * the kind of the whole value first and then takes each key on its own, so one absent key does not
 * affect the others; writing puts out the same four keys every time.
 */
#include "domain/entities/night_theme_entity.h"

#include "ground/json_keys.h"

#include <nlohmann/json.hpp>

namespace {
constexpr char kRecord[] = "NightThemeEntity";

std::optional<int> hour(const nlohmann::ordered_json& json, const char* key)
{
    const std::optional<qint64> value = StoredJson::readInt(json, key, kRecord);
    // Absence is passed on, so that hour 0 stays distinct from a missing one.
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}
} // namespace

NightThemeEntity NightThemeEntity::fromJson(const nlohmann::ordered_json& json)
{
    StoredJson::requireObject(json, kRecord);
    NightThemeEntity entity;
    entity.isNight = StoredJson::readBool(json, "isNight", kRecord);
    entity.isAutoNight = StoredJson::readBool(json, "isAutoNight", kRecord);
    entity.from = hour(json, "from");
    entity.to = hour(json, "to");
    return entity;
}

nlohmann::ordered_json NightThemeEntity::toJson() const
{
    return nightThemeEntityToJson(*this);
}

nlohmann::ordered_json nightThemeEntityToJson(const NightThemeEntity& entity)
{
    // ordered_json keeps insertion order, so the assignments below fix the order of the keys.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["isNight"] = entity.isNight ? nlohmann::ordered_json(*entity.isNight) : nlohmann::ordered_json(nullptr);
    json["isAutoNight"]
        = entity.isAutoNight ? nlohmann::ordered_json(*entity.isAutoNight) : nlohmann::ordered_json(nullptr);
    json["from"] = entity.from ? nlohmann::ordered_json(*entity.from) : nlohmann::ordered_json(nullptr);
    json["to"] = entity.to ? nlohmann::ordered_json(*entity.to) : nlohmann::ordered_json(nullptr);
    return json;
}
