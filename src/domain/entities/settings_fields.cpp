/*
 * Holds one table of JSON keys and member pointers, and reads and writes the company details by
 * looping over it. The sync update of the settings entity walks the same table, so reading,
 * writing and syncing cover the same fields.
 */
#include "domain/entities/settings_fields.h"

#include "ground/json_keys.h"

#include <nlohmann/json.hpp>

const std::vector<std::pair<const char*, SettingsFields::Member>>& SettingsFields::fields()
{
    // A new field needs a row here as well as a member: without the row it would be compared by
    // operator== but not read, written or synced. The order of the rows is the order of the keys
    // in the written JSON.
    static const std::vector<std::pair<const char*, Member>> all = {
        {"logo", &SettingsFields::logo},
        {"title", &SettingsFields::title},
        {"address", &SettingsFields::address},
        {"years", &SettingsFields::years},
        {"format", &SettingsFields::format},
        {"email", &SettingsFields::email},
        {"phone", &SettingsFields::phone},
        {"about", &SettingsFields::about},
        {"vkontakte", &SettingsFields::vkontakte},
        {"whatsapp", &SettingsFields::whatsapp},
        {"instagram", &SettingsFields::instagram},
        {"telegram", &SettingsFields::telegram},
        {"inn", &SettingsFields::inn},
        {"kpp", &SettingsFields::kpp},
        {"ogrn", &SettingsFields::ogrn},
        {"payment", &SettingsFields::payment},
        {"bank", &SettingsFields::bank},
        {"corr", &SettingsFields::corr},
        {"bik", &SettingsFields::bik},
        {"estimateTitle", &SettingsFields::estimateTitle},
        {"estimateSubTitle", &SettingsFields::estimateSubTitle},
        {"city", &SettingsFields::city},
        {"currency", &SettingsFields::currency},
        {"language", &SettingsFields::language},
        {"specialization", &SettingsFields::specialization},
        {"responsiblePerson", &SettingsFields::responsiblePerson},
    };
    return all;
}

SettingsFields SettingsFields::fieldsFromJson(const nlohmann::ordered_json& json, const char* record)
{
    // Checked before the loop, so the key lookups below can count on an object.
    StoredJson::requireObject(json, record);
    SettingsFields result;
    for (const auto& [key, member] : fields())
        result.*member = StoredJson::readText(json, key, record);
    return result;
}

nlohmann::ordered_json SettingsFields::fieldsToJson() const
{
    // An ordered object keeps keys as they were inserted, which carries the table's order into the
    // output.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [key, member] : fields())
        json[key] = StoredJson::write(this->*member);
    return json;
}
