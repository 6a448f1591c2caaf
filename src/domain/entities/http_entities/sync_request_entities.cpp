/*
 * Turns the upload envelopes into what is sent: form fields for four of them, a JSON object for
 * the applicabilities. Records pass through uploaded, which adds the base version, and lists then
 * through listText, which makes one JSON text of them.
 */
#include "domain/entities/http_entities/sync_request_entities.h"

#include "domain/entities/http_entities/sync_json.h"

namespace {
using SyncJson::Json;

// The record as an upload sends it: with "baseVersion", the server version the
// device's copy was last level with, when the record carries one.
template <typename R>
Json uploaded(const R& record)
{
    // toJson returns a value, so the key added below does not reach the record, nor the source
    // object a catalogue work keeps.
    Json json = record.toJson();
    // Tests presence, not value: a base version of 0 is still sent.
    if (record.baseVersion)
        json["baseVersion"] = *record.baseVersion;
    return json;
}

template <typename R>
QString listText(const std::vector<R>& records)
{
    // Starts as an array so that no records give "[]"; a default Json would be written as "null".
    Json list = Json::array();
    for (const R& record : records)
        list.push_back(uploaded(record));
    return JsonKeys::dump(list);
}

// Form values are texts, so the boolean is spelled out.
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

SyncFormFields SyncProjectRequestEntity::formFields() const
{
    return {{QStringLiteral("projects"), listText(projects)}, {QStringLiteral("v"), QString::number(v)}};
}

SyncFormFields SyncSettingWorkRequestEntity::formFields() const
{
    return {{QStringLiteral("settingWorks"), listText(settingWorks)}, {QStringLiteral("steps"), listText(steps)},
        {QStringLiteral("replace"), flag(replace)}, {QStringLiteral("v"), QString::number(v)}};
}

SyncFormFields SyncSettingStepRequestEntity::formFields() const
{
    return {{QStringLiteral("steps"), listText(steps)}, {QStringLiteral("replace"), flag(replace)},
        {QStringLiteral("v"), QString::number(v)}};
}

SyncFormFields SyncSettingMaterialRequestEntity::formFields() const
{
    return {{QStringLiteral("settingMaterial"), JsonKeys::dump(uploaded(settingMaterial))},
        {QStringLiteral("v"), QString::number(v)}};
}

Json SyncSettingApplicabilityRequestEntity::toJson() const
{
    Json out = Json::object();
    // The list goes in as a string holding JSON, not as a nested array, while "replace" and "v"
    // keep their JSON types.
    out["applicabilities"] = listText(applicabilities).toStdString();
    out["replace"] = replace;
    out["v"] = v;
    return out;
}
