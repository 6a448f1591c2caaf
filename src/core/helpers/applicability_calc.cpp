/*
 * Keeps text pairs in a list and converts them from and to a JSON object. Lookups scan the list by
 * key, and both conversions go through ordered_json, so the order of entries survives a round
 * trip.
 */
#include "core/helpers/applicability_calc.h"

#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

ApplicabilityCalc ApplicabilityCalc::parse(const std::optional<QString>& text)
{
    ApplicabilityCalc calc;
    if (!text)
        return calc;
    const nlohmann::ordered_json json = OutsideJson::tryParse(*text);
    if (json.is_discarded() || !json.is_object())
        return calc;
    for (const auto& [key, value] : json.items()) {
        // One value that is not text drops the entries gathered so far too: {"0":"a","1":2} gives
        // an empty map.
        if (!value.is_string())
            return ApplicabilityCalc {};
        calc.m_entries.push_back({QString::fromStdString(key), QString::fromStdString(value.get<std::string>())});
    }
    return calc;
}

std::optional<QString> ApplicabilityCalc::value(const QString& key) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return std::nullopt;
}

void ApplicabilityCalc::set(const QString& key, const QString& kind)
{
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = kind;
            return;
        }
    }
    // A new key goes to the end, so removing a key and setting it again moves it last.
    m_entries.push_back({key, kind});
}

void ApplicabilityCalc::remove(const QString& key)
{
    m_entries.removeIf([&](const auto& entry) { return entry.first == key; });
}

QString ApplicabilityCalc::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& entry : m_entries)
        json[entry.first.toStdString()] = entry.second.toStdString();
    return QString::fromStdString(json.dump());
}
