#include "domain/entities/http_entities/sync_work_entity.h"

#include "domain/entities/http_entities/sync_json.h"

namespace {
constexpr const char* kRecord = "SyncWorkEntity";
}

SyncWorkEntity SyncWorkEntity::fromJson(const SyncJson::Json& json)
{
    using namespace SyncJson;
    requireObject(json, kRecord);
    SyncWorkEntity e;
    e.title = readText(json, "title", kRecord);
    e.report = readInt(json, "report", kRecord);
    e.reportExec = readInt(json, "reportExec", kRecord);
    e.reportUUID = readText(json, "reportUUID", kRecord);
    e.reportUUIDExec = readText(json, "reportUUIDExec", kRecord);
    e.step = readInt(json, "step", kRecord);
    e.type = readInt(json, "type", kRecord);
    if (const auto it = json.find("settingWork"); it != json.end() && !it->is_null())
        e.settingWork = SyncSettingWorkEntity::fromJson(*it);
    e.applicability = readInt(json, "applicability", kRecord);
    e.applicability_uuid = readText(json, "applicability_uuid", kRecord);
    e.measurement = readInt(json, "measurement", kRecord);
    e.count = readReal(json, "count", kRecord);
    e.price = readReal(json, "price", kRecord);
    e.priceExec = readReal(json, "priceExec", kRecord);
    e.uuid = readText(json, "uuid", kRecord);
    e.roomUUID = readText(json, "roomUUID", kRecord);
    e.projectUUID = readText(json, "projectUUID", kRecord);
    e.dateUpdate = readText(json, "dateUpdate", kRecord);
    return e;
}

SyncJson::Json SyncWorkEntity::toJson() const
{
    using SyncJson::write;
    SyncJson::Json json = SyncJson::Json::object();
    json["title"] = write(title);
    json["report"] = write(report);
    json["reportExec"] = write(reportExec);
    json["reportUUID"] = write(reportUUID);
    json["reportUUIDExec"] = write(reportUUIDExec);
    json["step"] = write(step);
    json["type"] = write(type);
    json["settingWork"] = settingWork ? settingWork->toJson() : SyncJson::Json(nullptr);
    json["applicability"] = write(applicability);
    json["applicability_uuid"] = write(applicability_uuid);
    json["measurement"] = write(measurement);
    json["count"] = write(count);
    json["price"] = write(price);
    json["priceExec"] = write(priceExec);
    json["uuid"] = write(uuid);
    json["roomUUID"] = write(roomUUID);
    json["projectUUID"] = write(projectUUID);
    json["dateUpdate"] = write(dateUpdate);
    return json;
}
