#include "domain/entities/http_entities/sync_request_entities.h"

#include "domain/entities/http_entities/sync_json.h"

namespace {
using SyncJson::Json;

template <typename R>
QString listText(const std::vector<R>& records)
{
    Json list = Json::array();
    for (const R& record : records)
        list.push_back(record.toJson());
    return JsonKeys::dump(list);
}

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
    return {{QStringLiteral("settingMaterial"), JsonKeys::dump(settingMaterial.toJson())},
        {QStringLiteral("v"), QString::number(v)}};
}

Json SyncSettingApplicabilityRequestEntity::toJson() const
{
    Json out = Json::object();
    out["applicabilities"] = listText(applicabilities).toStdString();
    out["replace"] = replace;
    out["v"] = v;
    return out;
}
