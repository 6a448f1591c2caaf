// The sync calls: per account the projects, catalogue works, stages, materials,
// sections and the company record; per device a cursor over what the other devices
// wrote and deleted, served in pages bounded by count and bytes whose "total" tells
// how many records and delete notices remain (and moved on when the device
// acknowledges the page it stored, where it does). A merging upload keeps a stored
// record whose version is higher (a catalogue work's or material's also when another
// device wrote the same version) and answers with it; a replacing upload of projects
// or works replaces that set (projects also in parts, SyncReplaceHeaders: the set is
// replaced only when the last part is stored), one at a time per account and kind,
// and what it removes is deleted for the other devices as a delete is. Sections and
// stages are shared by every device of the account and each device sends all it
// holds: their uploads are merged by uuid and version whatever they ask, and only a
// delete removes one, so that no device's upload wipes what another device added
// since.
#include "account_store.h"
#include "caller.h"
#include "route_answers.h"
#include "server_routes.h"
#include "sync_store.h"

#include "domain/internet_storage/repositories_sync/sync_page_headers.h"
#include "ground/outside_json.h"

#include <QHash>
#include <QMap>
#include <QUrl>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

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

// The record's version: none (absent or null) counts as 0; anything but a whole number
// within the 64-bit range is refused, so that no later upload slips under it.
qint64 versionOf(const Json& record)
{
    auto it = record.find("version");
    if (it == record.end() || it->is_null())
        return 0;
    if (it->is_number_integer() && (!it->is_number_unsigned() || it->get<std::uint64_t>() <= std::uint64_t(INT64_MAX)))
        return it->get<qint64>();
    if (it->is_number_float()) {
        // 2^63 is the first double above the range.
        const double value = it->get<double>();
        if (std::isfinite(value) && value == std::trunc(value) && value >= -9223372036854775808.0
            && value < 9223372036854775808.0)
            return static_cast<qint64>(value);
    }
    throw RouteRefusal(refusal(400, QStringLiteral("Версия записи должна быть целым числом.")));
}

bool flagOf(const QMap<QString, QString>& form, const char* key)
{
    return form.value(QString::fromLatin1(key)) == QLatin1String("true");
}

// The records of a list as they are stored, read and checked before anything is.
QList<SyncStore::Record> recordsToStore(const Json& records, const QString& field)
{
    QList<SyncStore::Record> list;
    list.reserve(qsizetype(records.size()));
    for (const Json& record : records)
        list.append({uuidOf(record, field), versionOf(record), QByteArray::fromStdString(record.dump())});
    return list;
}

ServerAnswer ok()
{
    return RouteAnswers::json(200, Json::object());
}

// An upload read and checked: its records and the kind they go to (and the works
// upload's steps), and the kinds it empties first (an upload that replaces the set).
struct Upload {
    QList<SyncStore::Record> records;
    QString recordsKind;
    QList<SyncStore::Record> steps;
    QStringList clears;
    // A replacing upload in parts (SyncReplaceHeaders): the mark its first part was
    // answered with (-1 for the first part itself), and whether this is the last part.
    bool inParts = false;
    qint64 replaceFrom = -1;
    bool lastPart = true;
};

// The answer to a step or part of a replacing upload that a newer one ended (or
// whose mark the server did not give to this device): the program shows the text in
// its error state, after "The server did not accept the data (projects): ".
const QString kReplaceEnded = QStringLiteral(
    "выгрузку с заменой прервала другая выгрузка с заменой, начатая позже; на сервере остаются данные той выгрузки");

// The parts of a replacing upload, as its headers tell them.
void readReplaceParts(const ServerCall& call, Upload& upload)
{
    if (upload.clears.isEmpty() || !call.hasHeader(SyncReplaceHeaders::from))
        return;
    upload.inParts = true;
    const QByteArray from = call.header(SyncReplaceHeaders::from);
    if (from != SyncReplaceHeaders::fromNew) {
        bool ok = false;
        upload.replaceFrom = from.toLongLong(&ok);
        if (!ok || upload.replaceFrom < 0)
            throw RouteRefusal(refusal(422, QStringLiteral("Неверная отметка выгрузки с заменой.")));
    }
    upload.lastPart = call.header(SyncReplaceHeaders::last) == "true";
}

// The answer to an upload once it is stored, given the stored copies kept because
// their version is higher (of the records, of the steps).
using UploadAnswer = ServerAnswer (*)(const Json& kept, const Json& keptSteps, const Upload& upload);

// How many records one step of an upload stores, and how many records one step of a
// replacing upload removes: a step holds the serving thread (about 20 µs a record, and
// its commit) while other clients wait.
constexpr qsizetype kRecordsPerStep = 250;
constexpr int kRemovalsPerStep = 500;

// A catalogue work or material of the version stored, sent by another device than the
// one that wrote it, was edited there from an older copy (each save raises the
// version): both edits count up from one base and the later would replace the other
// unseen. It is refused as a lower version is, and answered with the stored copy, so
// that its device keeps its edit as a copy. The device that wrote the stored copy may
// send it again (an answer it never read).
bool equalFromOthersRefused(const QString& kind)
{
    return kind == kWorks || kind == kMaterials;
}

// An upload being stored, step by step.
struct Storing {
    Caller caller;
    std::shared_ptr<const Upload> upload;
    UploadAnswer answer;
    qsizetype done = 0;
    // The mark of the replacing upload (SyncStore::beginReplace): what was written up
    // to it and not again by the upload goes once its last part is stored.
    qint64 replacedUpTo = -1;
    Json kept = Json::array();
    Json keptSteps = Json::array();
};

// The next step of the upload: up to kRecordsPerStep records, each step a transaction
// of its own, so that other clients are served between them. A failure keeps the steps
// before it (sending the upload again stores the same versions again). An upload that
// replaces the set first writes all its records over the stored ones, then removes,
// a slice a step, the records it did not write again (unless another device wrote
// them since): other devices meanwhile read the old set growing into the new one, never
// a set emptied, and an upload cut short is completed by sending it again.
RouteStep storingStep(std::shared_ptr<Storing> storing)
{
    return [storing](ServerContext& context) -> RouteReply {
        const Upload& upload = *storing->upload;
        const Caller& caller = storing->caller;
        SyncStore sync(context.store.connection());
        for (const QString& kind : upload.clears) {
            // A replacing upload begins with its first step (or part); every later step,
            // and every later part, which carries the mark of the first, goes on only
            // while it is the kind's running one: a newer one ended it.
            if (storing->replacedUpTo < 0 && upload.replaceFrom < 0) {
                storing->replacedUpTo = sync.beginReplace(caller.userId, kind, caller.deviceId);
            } else {
                const qint64 mark = storing->replacedUpTo >= 0 ? storing->replacedUpTo : upload.replaceFrom;
                if (!sync.replaceRunning(caller.userId, kind, caller.deviceId, mark))
                    return refusal(409, kReplaceEnded);
                storing->replacedUpTo = mark;
            }
        }
        const qsizetype total = upload.records.size() + upload.steps.size();
        const qsizetype end = std::min(total, storing->done + kRecordsPerStep);
        for (qsizetype i = storing->done; i < end; ++i) {
            const bool step = i >= upload.records.size();
            const SyncStore::Record& next = step ? upload.steps[i - upload.records.size()] : upload.records[i];
            const QString& kind = step ? kSteps : upload.recordsKind;
            if (upload.clears.contains(kind))
                sync.overwrite(caller.userId, kind, next, caller.deviceId);
            else if (!sync.put(caller.userId, kind, next, caller.deviceId, equalFromOthersRefused(kind)))
                (step ? storing->keptSteps : storing->kept)
                    .push_back(OutsideJson::parse(sync.record(caller.userId, kind, next.uuid)->body));
        }
        storing->done = end;
        bool removedAll = true;
        // A part before the last only adds; the last removes what the set lost.
        if (end == total && upload.lastPart)
            for (const QString& kind : upload.clears)
                if (sync.removeUpTo(caller.userId, kind, storing->replacedUpTo, kRemovalsPerStep,
                        *SyncStore::noticeOf(kind), caller.deviceId)
                    == kRemovalsPerStep) {
                    removedAll = false;
                    break;
                }
        if (end < total || !removedAll)
            return RouteReply::offThread([storing] { return storingStep(storing); });
        if (upload.lastPart)
            for (const QString& kind : upload.clears)
                sync.endReplace(caller.userId, kind, storing->replacedUpTo);
        ServerAnswer answer = storing->answer(storing->kept, storing->keptSteps, upload);
        if (upload.inParts)
            answer.headers.append({SyncReplaceHeaders::from, QByteArray::number(storing->replacedUpTo)});
        return answer;
    };
}

// An upload: the caller is known first; the body, up to 64 MB, is read and checked on
// the worker pool; then it is stored on the serving thread in steps.
RouteReply upload(
    const ServerCall& call, ServerContext& context, Upload (*read)(const ServerCall&), UploadAnswer answer)
{
    const Caller caller = callerOf(call, context);
    return RouteReply::offThread([call, caller, read, answer]() -> RouteStep {
        auto parsed = std::make_shared<const Upload>(read(call));
        return storingStep(std::make_shared<Storing>(Storing {caller, parsed, answer}));
    });
}

Json noticeOf(const QString& type, const QString& uuid)
{
    Json notice = Json::object();
    notice["uuid"] = uuid.toStdString();
    notice["type"] = type.toStdString();
    return notice;
}

Json noticesOf(const QList<std::pair<QString, QString>>& notices)
{
    Json list = Json::array();
    for (const auto& [type, uuid] : notices)
        list.push_back(noticeOf(type, uuid));
    return list;
}

// A JSON list of the stored texts as they are (each one JSON the server wrote), with
// no parsed copy of them.
QByteArray listOf(const QList<QByteArray>& bodies)
{
    qsizetype size = 2;
    for (const QByteArray& body : bodies)
        size += body.size() + 1;
    QByteArray text;
    text.reserve(size);
    text += '[';
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        if (i > 0)
            text += ',';
        text += bodies[i];
    }
    text += ']';
    return text;
}

// A paged download: {"<kind>": [...], "deletes": [...], "total": remaining}, bounded
// by count and bytes (SyncStore). A device that acknowledges its pages
// (SyncPageHeaders) moves its cursors only by the acknowledgement; the answer then
// names its page.
ServerAnswer page(const ServerCall& call, ServerContext& context, const QString& kind, const char* key)
{
    const Caller caller = callerOf(call, context);
    SyncStore sync(context.store.connection());
    const bool acknowledging = call.hasHeader(SyncPageHeaders::acknowledged);
    const SyncStore::Page next = acknowledging
        ? sync.acknowledgedPage(caller.userId, caller.deviceId, kind, context.syncPageSize,
            QString::fromLatin1(call.header(SyncPageHeaders::acknowledged)))
        : sync.nextPage(caller.userId, caller.deviceId, kind, context.syncPageSize);
    QByteArray body = "{\"" + QByteArray(key) + "\":" + listOf(next.bodies);
    if (kind == kWorks)
        body += ",\"steps\":[]";
    body += ",\"deletes\":" + QByteArray::fromStdString(noticesOf(next.notices).dump());
    body += ",\"total\":" + QByteArray::number(next.remaining) + '}';
    ServerAnswer answer {200, std::move(body), "application/json"};
    if (acknowledging)
        answer.headers.append({SyncPageHeaders::page, next.id.toLatin1()});
    return answer;
}

// A whole set at once (no cursor), read a slice a step on the serving thread in the
// order the records were written; a record written again between two slices is
// answered once, as last read. The answer is made on the worker pool.
constexpr int kRecordsPerSlice = 1000;

struct WholeSet {
    Caller caller;
    // The kinds answered, in order, each under its key.
    QList<std::pair<QString, const char*>> kinds;
    // The page whose delete notices the answer hands out (none: an empty "deletes").
    QString noticesPage;
    bool withTotal = true;

    qsizetype kindAt = 0;
    qint64 after = 0;
    QList<QList<QByteArray>> bodies;
    QHash<QString, qsizetype> positions;
    Json notices = Json::array();
};

// The answer's text made from the stored texts as they are (each one JSON the server
// wrote), without a parsed copy of the set: a large set is held about twice, not
// many times over. Each kind's texts are let go once they are in.
ServerAnswer wholeSetAnswer(WholeSet& set)
{
    qsizetype size = 64;
    for (const QList<QByteArray>& bodies : std::as_const(set.bodies))
        for (const QByteArray& body : bodies)
            size += body.size() + 1;
    QByteArray text;
    text.reserve(size);
    text += '{';
    for (qsizetype i = 0; i < set.kinds.size(); ++i) {
        text += '"' + QByteArray(set.kinds[i].second) + "\":[";
        QList<QByteArray> bodies = std::exchange(set.bodies[i], {});
        for (qsizetype j = 0; j < bodies.size(); ++j) {
            if (j > 0)
                text += ',';
            text += std::exchange(bodies[j], {});
        }
        text += "],";
    }
    text += "\"deletes\":" + QByteArray::fromStdString(set.notices.dump());
    if (set.withTotal)
        text += ",\"total\":0";
    text += '}';
    return {200, std::move(text), "application/json"};
}

RouteStep wholeSetStep(std::shared_ptr<WholeSet> set)
{
    return [set](ServerContext& context) -> RouteReply {
        SyncStore sync(context.store.connection());
        if (set->bodies.isEmpty())
            set->bodies.resize(set->kinds.size());
        const QString& kind = set->kinds[set->kindAt].first;
        const SyncStore::Slice slice = sync.slice(set->caller.userId, kind, set->after, kRecordsPerSlice);
        QList<QByteArray>& bodies = set->bodies[set->kindAt];
        for (const SyncStore::Record& record : slice.records) {
            const auto at = set->positions.constFind(record.uuid);
            if (at != set->positions.cend()) {
                bodies[*at] = record.body;
            } else {
                set->positions.insert(record.uuid, bodies.size());
                bodies.append(record.body);
            }
        }
        set->after = slice.lastSeq;
        if (slice.records.size() == kRecordsPerSlice)
            return RouteReply::offThread([set] { return wholeSetStep(set); });
        if (++set->kindAt < set->kinds.size()) {
            set->after = 0;
            set->positions.clear();
            return RouteReply::offThread([set] { return wholeSetStep(set); });
        }
        if (!set->noticesPage.isEmpty())
            set->notices = noticesOf(sync.takeNotices(set->caller.userId, set->caller.deviceId, set->noticesPage));
        return RouteReply::offThread([set]() -> RouteStep {
            auto answer = std::make_shared<ServerAnswer>(wholeSetAnswer(*set));
            return [answer](ServerContext&) -> RouteReply { return std::move(*answer); };
        });
    };
}

RouteReply wholeSet(const ServerCall& call, ServerContext& context, QList<std::pair<QString, const char*>> kinds,
    const QString& noticesPage, bool withTotal = true)
{
    auto set = std::make_shared<WholeSet>();
    set->caller = callerOf(call, context);
    set->kinds = std::move(kinds);
    set->noticesPage = noticesPage;
    set->withTotal = withTotal;
    return RouteReply::offThread([set] { return wholeSetStep(set); });
}

// A DELETE of one record: it is recorded as deleted, and the account's other devices
// read its notice on the pages that carry it (SyncStore::noticeOf). A record the
// server does not hold is gone already: the delete is confirmed and nobody is told.
Route deleteRoute(const QString& path, const QString& kind)
{
    return {"DELETE", path + QStringLiteral("/*"), [kind](const ServerCall& call, ServerContext& context) {
                const Caller caller = callerOf(call, context);
                const QString uuid = QUrl::fromPercentEncoding(call.path.section(QLatin1Char('/'), -1).toUtf8());
                SyncStore sync(context.store.connection());
                sync.remove(caller.userId, kind, uuid, *SyncStore::noticeOf(kind), caller.deviceId);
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
            return upload(
                call, context,
                [](const ServerCall& call) {
                    const auto form = formOf(call);
                    Upload upload {recordsToStore(recordsOf(form.value(kProjects), kProjects), kProjects), kProjects,
                        {}, flagOf(form, "replace") ? QStringList {kProjects} : QStringList {}};
                    readReplaceParts(call, upload);
                    return upload;
                },
                [](const Json& kept, const Json&, const Upload&) {
                    Json body = Json::object();
                    body["projects"] = kept;
                    body["deletes"] = Json::array();
                    body["total"] = 0;
                    return RouteAnswers::json(200, body);
                });
        },
        kMaxSyncBody});
    routes.push_back(deleteRoute(QStringLiteral("sync/project"), kProjects));

    routes.push_back(
        {"GET", QStringLiteral("sync/works/get"), [](const ServerCall& call, ServerContext& context) -> RouteReply {
             if (call.query != QLatin1String("all=true"))
                 return page(call, context, kWorks, "works");
             return wholeSet(call, context, {{kWorks, "works"}, {kSteps, "steps"}}, {});
         }});
    routes.push_back({"POST", QStringLiteral("sync/work"),
        [](const ServerCall& call, ServerContext& context) {
            return upload(
                call, context,
                [](const ServerCall& call) {
                    const auto form = formOf(call);
                    const QString works = QStringLiteral("settingWorks");
                    return Upload {recordsToStore(recordsOf(form.value(works), works), works), kWorks,
                        recordsToStore(recordsOf(form.value(kSteps, QStringLiteral("[]")), kSteps), kSteps),
                        flagOf(form, "replace") ? QStringList {kWorks} : QStringList {}};
                },
                [](const Json& kept, const Json& keptSteps, const Upload&) {
                    Json body = Json::object();
                    body["works"] = kept;
                    body["steps"] = keptSteps;
                    body["deletes"] = Json::array();
                    body["total"] = 0;
                    return RouteAnswers::json(200, body);
                });
        },
        kMaxSyncBody});
    routes.push_back(deleteRoute(QStringLiteral("sync/work"), kWorks));

    routes.push_back({"GET", QStringLiteral("sync/steps/get"), [](const ServerCall& call, ServerContext& context) {
                          return wholeSet(call, context, {{kSteps, "steps"}}, kSteps);
                      }});
    routes.push_back({"POST", QStringLiteral("sync/step"),
        [](const ServerCall& call, ServerContext& context) {
            return upload(
                call, context,
                [](const ServerCall& call) {
                    return Upload {
                        recordsToStore(recordsOf(formOf(call).value(kSteps), kSteps), kSteps), kSteps, {}, {}};
                },
                [](const Json&, const Json&, const Upload&) { return ok(); });
        },
        kMaxSyncBody});
    routes.push_back(deleteRoute(QStringLiteral("sync/step"), kSteps));

    routes.push_back({"GET", QStringLiteral("sync/materials/get"),
        [](const ServerCall& call, ServerContext& context) { return page(call, context, kMaterials, "materials"); }});
    routes.push_back({"POST", QStringLiteral("sync/material"),
        [](const ServerCall& call, ServerContext& context) {
            return upload(
                call, context,
                [](const ServerCall& call) {
                    const QString field = QStringLiteral("settingMaterial");
                    const Json material = recordsOf(formOf(call).value(field), field, true);
                    return Upload {recordsToStore(Json::array({material}), field), kMaterials, {}, {}};
                },
                // As the works upload: a material refused for the stored copy's higher
                // version is answered with that copy (an accepted one with an empty
                // list, which an older program reads as the "{}" it was answered).
                [](const Json& kept, const Json&, const Upload&) {
                    Json body = Json::object();
                    body["materials"] = kept;
                    body["deletes"] = Json::array();
                    body["total"] = 0;
                    return RouteAnswers::json(200, body);
                });
        },
        kMaxSyncBody});
    routes.push_back(deleteRoute(QStringLiteral("sync/material"), kMaterials));

    routes.push_back(
        {"GET", QStringLiteral("sync/applicability/get"), [](const ServerCall& call, ServerContext& context) {
             return wholeSet(call, context, {{kApplicabilities, "applicabilities"}}, kApplicabilities, false);
         }});
    routes.push_back({"POST", QStringLiteral("sync/applicability"),
        [](const ServerCall& call, ServerContext& context) {
            return upload(
                call, context,
                [](const ServerCall& call) {
                    // The application sends this one call as a JSON object without
                    // "Accept", its records as the JSON text of their list.
                    if (call.hasHeader("Accept"))
                        refuse(QStringLiteral("Выгрузка применимостей приходит без заголовка Accept."));
                    RequestBody body(call);
                    const Json list = recordsOf(body.text("applicabilities", int(kMaxSyncBody)), kApplicabilities);
                    return Upload {recordsToStore(list, kApplicabilities), kApplicabilities, {}, {}};
                },
                [](const Json&, const Json&, const Upload&) { return ok(); });
        },
        kMaxSyncBody});
    routes.push_back(deleteRoute(QStringLiteral("sync/applicability"), kApplicabilities));

    // The company record as stored (JSON the server wrote), without parsing it: a
    // record of several megabytes held every other client while it was parsed here.
    routes.push_back({"GET", QStringLiteral("sync/settings/get"), [](const ServerCall& call, ServerContext& context) {
                          const Caller caller = callerOf(call, context);
                          SyncStore sync(context.store.connection());
                          const auto company = sync.record(caller.userId, kCompany, kCompany);
                          return ServerAnswer {200,
                              "{\"company\":" + (company ? company->body : QByteArray("{}")) + '}', "application/json"};
                      }});
    routes.push_back({"POST", QStringLiteral("sync/settings"),
        [](const ServerCall& call, ServerContext& context) {
            return upload(
                call, context,
                [](const ServerCall& call) {
                    RequestBody body(call);
                    const Json company = recordsOf(body.text("company", int(kMaxSyncBody)), kCompany, true);
                    return Upload {{{kCompany, 0, QByteArray::fromStdString(company.dump())}}, kCompany, {}, {}};
                },
                [](const Json&, const Json&, const Upload&) { return ok(); });
        },
        kMaxSyncBody});

    // The re-upload of an account after a restore: one kind's batch, each record
    // stored as a merging upload stores it; the answer lists the uuids taken, in order.
    routes.push_back({"POST", QStringLiteral("user/restore/data"),
        [](const ServerCall& call, ServerContext& context) {
            return upload(
                call, context,
                [](const ServerCall& call) {
                    static const QMap<QString, QString> kinds {{QStringLiteral("material"), kMaterials},
                        {QStringLiteral("step"), kSteps}, {QStringLiteral("applicability"), kApplicabilities},
                        {QStringLiteral("work"), kWorks}, {QStringLiteral("project"), kProjects}};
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
                    const QString stored = kinds.value(QString::fromStdString(kind->get<std::string>()));
                    return Upload {recordsToStore(*items, QStringLiteral("items")), stored, {}, {}};
                },
                [](const Json&, const Json&, const Upload& upload) {
                    Json accepted = Json::array();
                    for (const SyncStore::Record& item : upload.records)
                        accepted.push_back(item.uuid.toStdString());
                    Json answer = Json::object();
                    answer["accepted"] = std::move(accepted);
                    return RouteAnswers::json(200, answer);
                });
        },
        kMaxSyncBody});
    return routes;
}
