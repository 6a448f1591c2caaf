#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <utility>
#include <vector>

// The 26 texts of the company-details record, shared by the entity, its storage
// record and the server's copy. Every field may be absent.
struct SettingsFields {
    std::optional<QString> logo;
    std::optional<QString> title;
    std::optional<QString> address;
    std::optional<QString> years;
    std::optional<QString> format;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> about;
    std::optional<QString> vkontakte;
    std::optional<QString> whatsapp;
    std::optional<QString> instagram;
    std::optional<QString> telegram;
    std::optional<QString> inn;
    std::optional<QString> kpp;
    std::optional<QString> ogrn;
    std::optional<QString> payment;
    std::optional<QString> bank;
    std::optional<QString> corr;
    std::optional<QString> bik;
    std::optional<QString> estimateTitle;
    std::optional<QString> estimateSubTitle;
    std::optional<QString> city;
    std::optional<QString> currency;
    std::optional<QString> language;
    std::optional<QString> specialization;
    std::optional<QString> responsiblePerson;

    using Member = std::optional<QString> SettingsFields::*;
    // The record keys in their stored order, each with its member.
    static const std::vector<std::pair<const char*, Member>>& fields();

    // Reads the JSON object (absent keys and null are absent; a value that is not a
    // text throws StoredRecordError). The record name is used in the error.
    static SettingsFields fieldsFromJson(const nlohmann::ordered_json& json, const char* record);
    // All 26 keys in order, absent values as null.
    nlohmann::ordered_json fieldsToJson() const;

    bool operator==(const SettingsFields&) const = default;
};
