// The sync calls: per account the projects, catalogue works, stages, materials,
// sections and the company record; per device a cursor over what the other devices
// wrote, served in pages whose "total" tells how many records remain; delete notices
// for the account's other devices. A merging upload keeps a stored record whose
// version is higher and answers with it; a replacing upload replaces the set.
#include "account_store.h"
#include "route_answers.h"
#include "server_routes.h"
#include "server_secrets.h"
#include "sync_store.h"

#include "ground/outside_json.h"

#include <QMap>
#include <QUrl>

using Json = RouteAnswers::Json;
using RouteAnswers::refusal;

namespace {
constexpr qsizetype kMaxSyncBody = 64 * 1024 * 1024;

const QString kProjects = QStringLiteral("projects");
const QString kWorks = QStringLiteral("works");
const QString kSteps = QStringLiteral("steps");
const QString kMaterials = QStringLiteral("materials");
const QString kApplicabilities = QStringLiteral("applicabilities");
const QString kCompany = QStringLiteral("company");

// Who calls: the account of the bearer token and the device of "x-DeviceInfo".
struct Caller {
    qint64 userId = 0;
    QString deviceId;
};

Caller callerOf(const ServerCall& call, ServerContext& context)
{
    const QString token = call.bearerToken();
    const auto user = token.isEmpty() ? std::nullopt : context.store.userByToken(ServerSecrets::digest(token));
    if (!user)
        throw RouteRefusal(refusal(401, QStringLiteral("Unauthenticated.")));
    Caller caller {user->id, {}};
    const Json info = OutsideJson::tryParse(QUrl::fromPercentEncoding(call.header("x-DeviceInfo")));
    if (info.is_object()) {
        auto it = info.find("deviceId");
        if (it != info.end() && it->is_string())
            caller.deviceId = QString::fromStdString(it->get<std::string>());
    }
    SyncStore(context.store.connection()).seeDevice(caller.userId, caller.deviceId);
    return caller;
}

// The fields of a form body; "+" is a blank, as forms encode it.
QMap<QString, QString> formOf(const ServerCall& call)
{
    QMap<QString, QString> fields;
    for (const QByteArray& pair : call.body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype at = pair.indexOf('=');
        QByteArray name = at < 0 ? pair : pair.left(at);
        QByteArray value = at < 0 ? QByteArray() : pair.mid(at + 1);
        name.replace('+', ' ');
        value.replace('+', ' ');
        fields.insert(QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value));
    }
    return fields;
}

[[noreturn]] void refuse(const QString& message)
{
    throw RouteRefusal(refusal(422, message));
}

// The JSON text of a field: a list of records (or one record, `object`).
Json recordsOf(const QString& text, const QString& field, bool object = false)
{
    const Json json = OutsideJson::tryParse(text);
    if (json.is_discarded() || (object ? !json.is_object() : !json.is_array()))
        refuse(QStringLiteral("Поле %1 должно быть %2 JSON.")
                   .arg(field, object ? QStringLiteral("объектом") : QStringLiteral("списком")));
    if (!object)
        for (const Json& entry : json)
            if (!entry.is_object())
                refuse(QStringLiteral("Записи поля %1 должны быть объектами.").arg(field));
    return json;
}

QString uuidOf(const Json& record, const QString& field)
{
    auto it = record.find("uuid");
    if (it == record.end() || !it->is_string() || it->get<std::string>().empty())
        refuse(QStringLiteral("Запись поля %1 без uuid.").arg(field));
    return QString::fromStdString(it->get<std::string>());
}

qint64 versionOf(const Json& record)
{
    auto it = record.find("version");
    return it != record.end() && it->is_number() ? it->get<qint64>() : 0;
}

bool flagOf(const QMap<QString, QString>& form, const char* key)
{
    return form.value(QString::fromLatin1(key)) == QLatin1String("true");
}

// Stores the records of a list; gives the stored copies that were kept because
// their version is higher.
Json store(SyncStore& sync, const Caller& caller, const QString& kind, const Json& records, const QString& field)
{
    Json kept = Json::array();
    for (const Json& record : records) {
        const SyncStore::Record next {
            uuidOf(record, field), versionOf(record), QByteArray::fromStdString(record.dump())};
        if (!sync.put(caller.userId, kind, next, caller.deviceId))
            kept.push_back(OutsideJson::parse(sync.record(caller.userId, kind, next.uuid)->body));
    }
    return kept;
}

ServerAnswer ok()
{
    return RouteAnswers::json(200, Json::object());
}

Json bodiesOf(const QList<QByteArray>& bodies)
{
    Json list = Json::array();
    for (const QByteArray& body : bodies)
        list.push_back(OutsideJson::parse(body));
    return list;
}

Json noticesOf(SyncStore& sync, const Caller& caller, const QString& page)
{
    Json list = Json::array();
    for (const auto& [type, uuid] : sync.takeNotices(caller.userId, caller.deviceId, page)) {
        Json notice = Json::object();
        notice["uuid"] = uuid.toStdString();
        notice["type"] = type.toStdString();
        list.push_back(std::move(notice));
    }
    return list;
}

// A paged download: {"<kind>": [...], "deletes": [...], "total": remaining}.
ServerAnswer page(const ServerCall& call, ServerContext& context, const QString& kind, const char* key)
{
    const Caller caller = callerOf(call, context);
    SyncStore sync(context.store.connection());
    const SyncStore::Page next = sync.nextPage(caller.userId, caller.deviceId, kind, context.syncPageSize);
    Json body = Json::object();
    body[key] = bodiesOf(next.bodies);
    if (kind == kWorks)
        body["steps"] = Json::array();
    body["deletes"] = noticesOf(sync, caller, kind);
    body["total"] = next.remaining;
    return RouteAnswers::json(200, body);
}

// A whole set at once (no cursor).
Json allOf(SyncStore& sync, const Caller& caller, const QString& kind)
{
    QList<QByteArray> bodies;
    for (const SyncStore::Record& record : sync.all(caller.userId, kind))
        bodies.append(record.body);
    return bodiesOf(bodies);
}

// A DELETE of one record: its notice goes to the account's other devices, on the
// pages that carry it. A record the server does not hold is gone already: the
// delete is confirmed and nobody is told.
Route deleteRoute(const QString& path, const QString& kind, const QString& type, QStringList pages)
{
    return {"DELETE", path + QStringLiteral("/*"), [kind, type, pages](const ServerCall& call, ServerContext& context) {
                const Caller caller = callerOf(call, context);
                const QString uuid = QUrl::fromPercentEncoding(call.path.section(QLatin1Char('/'), -1).toUtf8());
                SyncStore sync(context.store.connection());
                if (sync.remove(caller.userId, kind, uuid))
                    sync.queueNotice(caller.userId, caller.deviceId, pages, type, uuid);
                return ok();
            }};
}

} // namespace

std::vector<Route> syncRoutes()
{
    std::vector<Route> routes;
    routes.push_back({"GET", QStringLiteral("sync/projects/get"),
        [](const ServerCall& call, ServerContext& context) { return page(call, context, kProjects, "projects"); }});
    routes.push_back({"POST", QStringLiteral("sync/project"),
        [](const ServerCall& call, ServerContext& context) {
            const Caller caller = callerOf(call, context);
            const auto form = formOf(call);
            const Json records = recordsOf(form.value(kProjects), kProjects);
            SyncStore sync(context.store.connection());
            if (flagOf(form, "replace"))
                sync.clear(caller.userId, kProjects);
            Json body = Json::object();
            body["projects"] = store(sync, caller, kProjects, records, kProjects);
            body["deletes"] = Json::array();
            body["total"] = 0;
            return RouteAnswers::json(200, body);
        },
        kMaxSyncBody});
    routes.push_back(
        deleteRoute(QStringLiteral("sync/project"), kProjects, QStringLiteral("project_delete"), {kProjects}));

    routes.push_back({"GET", QStringLiteral("sync/works/get"), [](const ServerCall& call, ServerContext& context) {
                          if (call.query != QLatin1String("all=true"))
                              return page(call, context, kWorks, "works");
                          const Caller caller = callerOf(call, context);
                          SyncStore sync(context.store.connection());
                          Json body = Json::object();
                          body["works"] = allOf(sync, caller, kWorks);
                          body["steps"] = allOf(sync, caller, kSteps);
                          body["deletes"] = Json::array();
                          body["total"] = 0;
                          return RouteAnswers::json(200, body);
                      }});
    routes.push_back({"POST", QStringLiteral("sync/work"),
        [](const ServerCall& call, ServerContext& context) {
            const Caller caller = callerOf(call, context);
            const auto form = formOf(call);
            const Json works = recordsOf(form.value(QStringLiteral("settingWorks")), QStringLiteral("settingWorks"));
            const Json steps = recordsOf(form.value(kSteps, QStringLiteral("[]")), kSteps);
            SyncStore sync(context.store.connection());
            if (flagOf(form, "replace")) {
                sync.clear(caller.userId, kWorks);
                sync.clear(caller.userId, kSteps);
            }
            Json body = Json::object();
            body["works"] = store(sync, caller, kWorks, works, QStringLiteral("settingWorks"));
            body["steps"] = store(sync, caller, kSteps, steps, kSteps);
            body["deletes"] = Json::array();
            body["total"] = 0;
            return RouteAnswers::json(200, body);
        },
        kMaxSyncBody});
    routes.push_back(
        deleteRoute(QStringLiteral("sync/work"), kWorks, QStringLiteral("setting_work_delete"), {kProjects, kWorks}));

    routes.push_back({"GET", QStringLiteral("sync/steps/get"), [](const ServerCall& call, ServerContext& context) {
                          const Caller caller = callerOf(call, context);
                          SyncStore sync(context.store.connection());
                          Json body = Json::object();
                          body["steps"] = allOf(sync, caller, kSteps);
                          body["deletes"] = noticesOf(sync, caller, kSteps);
                          body["total"] = 0;
                          return RouteAnswers::json(200, body);
                      }});
    routes.push_back({"POST", QStringLiteral("sync/step"),
        [](const ServerCall& call, ServerContext& context) {
            const Caller caller = callerOf(call, context);
            const auto form = formOf(call);
            const Json steps = recordsOf(form.value(kSteps), kSteps);
            SyncStore sync(context.store.connection());
            sync.clear(caller.userId, kSteps);
            store(sync, caller, kSteps, steps, kSteps);
            return ok();
        },
        kMaxSyncBody});
    routes.push_back(
        deleteRoute(QStringLiteral("sync/step"), kSteps, QStringLiteral("setting_step_delete"), {kWorks, kSteps}));

    routes.push_back({"GET", QStringLiteral("sync/materials/get"),
        [](const ServerCall& call, ServerContext& context) { return page(call, context, kMaterials, "materials"); }});
    routes.push_back({"POST", QStringLiteral("sync/material"),
        [](const ServerCall& call, ServerContext& context) {
            const Caller caller = callerOf(call, context);
            const auto form = formOf(call);
            const Json material
                = recordsOf(form.value(QStringLiteral("settingMaterial")), QStringLiteral("settingMaterial"), true);
            SyncStore sync(context.store.connection());
            store(sync, caller, kMaterials, Json::array({material}), QStringLiteral("settingMaterial"));
            return ok();
        },
        kMaxSyncBody});
    routes.push_back(deleteRoute(QStringLiteral("sync/material"), kMaterials, QStringLiteral("setting_material_delete"),
        {kProjects, kMaterials}));

    routes.push_back(
        {"GET", QStringLiteral("sync/applicability/get"), [](const ServerCall& call, ServerContext& context) {
             const Caller caller = callerOf(call, context);
             SyncStore sync(context.store.connection());
             Json body = Json::object();
             body["applicabilities"] = allOf(sync, caller, kApplicabilities);
             body["deletes"] = noticesOf(sync, caller, kApplicabilities);
             return RouteAnswers::json(200, body);
         }});
    routes.push_back({"POST", QStringLiteral("sync/applicability"),
        [](const ServerCall& call, ServerContext& context) {
            const Caller caller = callerOf(call, context);
            // The application sends this one call as a JSON object without "Accept",
            // its records as the JSON text of their list.
            if (call.hasHeader("Accept"))
                refuse(QStringLiteral("Выгрузка применимостей приходит без заголовка Accept."));
            RequestBody body(call);
            const Json list = recordsOf(body.text("applicabilities", int(kMaxSyncBody)), kApplicabilities);
            SyncStore sync(context.store.connection());
            if (body.flag("replace"))
                sync.clear(caller.userId, kApplicabilities);
            store(sync, caller, kApplicabilities, list, kApplicabilities);
            return ok();
        },
        kMaxSyncBody});
    routes.push_back(deleteRoute(QStringLiteral("sync/applicability"), kApplicabilities,
        QStringLiteral("setting_applicability_delete"), {kApplicabilities}));

    routes.push_back({"GET", QStringLiteral("sync/settings/get"), [](const ServerCall& call, ServerContext& context) {
                          const Caller caller = callerOf(call, context);
                          SyncStore sync(context.store.connection());
                          const auto company = sync.record(caller.userId, kCompany, kCompany);
                          Json body = Json::object();
                          body["company"] = company ? OutsideJson::parse(company->body) : Json::object();
                          return RouteAnswers::json(200, body);
                      }});
    routes.push_back({"POST", QStringLiteral("sync/settings"),
        [](const ServerCall& call, ServerContext& context) {
            const Caller caller = callerOf(call, context);
            RequestBody body(call);
            const Json company = recordsOf(body.text("company", int(kMaxSyncBody)), kCompany, true);
            SyncStore sync(context.store.connection());
            sync.put(
                caller.userId, kCompany, {kCompany, 0, QByteArray::fromStdString(company.dump())}, caller.deviceId);
            return ok();
        },
        kMaxSyncBody});

    // The re-upload of an account after a restore: one kind's batch, each record
    // stored as a merging upload stores it; the answer lists the uuids taken, in order.
    routes.push_back({"POST", QStringLiteral("user/restore/data"),
        [](const ServerCall& call, ServerContext& context) {
            static const QMap<QString, QString> kinds {{QStringLiteral("material"), kMaterials},
                {QStringLiteral("step"), kSteps}, {QStringLiteral("applicability"), kApplicabilities},
                {QStringLiteral("work"), kWorks}, {QStringLiteral("project"), kProjects}};
            const Caller caller = callerOf(call, context);
            const Json body = OutsideJson::tryParse(QString::fromUtf8(call.body));
            if (!body.is_object())
                refuse(QStringLiteral("Тело запроса должно быть объектом JSON."));
            auto kind = body.find("kind");
            if (kind == body.end() || !kind->is_string()
                || !kinds.contains(QString::fromStdString(kind->get<std::string>())))
                refuse(QStringLiteral("Неизвестный вид записей."));
            auto items = body.find("items");
            if (items == body.end() || !items->is_array())
                refuse(QStringLiteral("Поле items должно быть списком."));
            for (const Json& item : *items)
                if (!item.is_object())
                    refuse(QStringLiteral("Записи поля items должны быть объектами."));
            SyncStore sync(context.store.connection());
            store(sync, caller, kinds.value(QString::fromStdString(kind->get<std::string>())), *items,
                QStringLiteral("items"));
            Json accepted = Json::array();
            for (const Json& item : *items)
                accepted.push_back(uuidOf(item, QStringLiteral("items")).toStdString());
            Json answer = Json::object();
            answer["accepted"] = std::move(accepted);
            return RouteAnswers::json(200, answer);
        },
        kMaxSyncBody});
    return routes;
}
