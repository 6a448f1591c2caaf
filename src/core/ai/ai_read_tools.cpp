/*
 * Answers the model's read calls by loading entities through the repositories and turning them
 * into JSON. Control enters at execute, which picks a handler by tool name; the handlers check
 * their arguments, throw AiToolError when these are unusable, and leave it to execute to turn that
 * into an error object. The handlers share the small helpers above them, which settle how missing
 * values look: texts become null or empty, numbers become 0. Work searches take their candidates
 * from the repository but leave the ordering to AiWorkMatcher.
 */
#include "core/ai/ai_read_tools.h"

#include "constants/constants_localized.h"
#include "core/ai/ai_work_matcher.h"
#include "domain/entities/ai/ai_action_plan.h"
#include "ground/date_time_value.h"
#include "ground/rounding.h"
#include "l10n/app_localizations.h"

#include <QHash>

#include <algorithm>

namespace {

std::string toolUtf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// A missing text becomes JSON null while an empty one stays an empty string, so the two remain
// distinguishable in the answer.
AiJson jsonTextOrNull(const std::optional<QString>& value)
{
    return value ? AiJson(toolUtf8(*value)) : AiJson();
}

double round2OrZero(std::optional<double> value)
{
    return Rounding::roundTo(value.value_or(0.0), 2);
}

// A missing index counts as 0 and so gives the first name; an index outside the list gives an
// empty text instead of reading past its end.
QString unitName(const QStringList& names, std::optional<qint64> index)
{
    const qint64 unit = index.value_or(0);
    return unit >= 0 && unit < names.size() ? names[qsizetype(unit)] : QString();
}

// The fallback is used only for a missing value, and given values are pulled into the range: with
// 10, 1 and 30, a missing limit gives 10, 0 gives 1 and 100 gives 30. The low bound must not
// exceed the high one, as std::clamp requires.
qint64 clamped(std::optional<qint64> value, qint64 fallback, qint64 low, qint64 high)
{
    return std::clamp(value.value_or(fallback), low, high);
}

QHash<QString, SettingApplicabilityEntity> byUuid(const QList<SettingApplicabilityEntity>& applicabilities)
{
    QHash<QString, SettingApplicabilityEntity> found;
    // Entries without a uuid are left out, and of several with the same uuid the first one in the
    // list wins.
    for (const SettingApplicabilityEntity& applicability : applicabilities)
        if (applicability.uuid && !found.contains(*applicability.uuid))
            found.insert(*applicability.uuid, applicability);
    return found;
}

// The result is an empty text in three cases: the work has no uuid, the uuid is not among the
// sections, or the section has no title.
QString applicabilityTitle(
    const QHash<QString, SettingApplicabilityEntity>& sections, const std::optional<QString>& uuid)
{
    if (!uuid)
        return QString();
    const auto it = sections.constFind(*uuid);
    return it == sections.constEnd() ? QString() : it->title.value_or(QString());
}

} // namespace

AiReadTools::AiReadTools(ProjectRepository projects, RoomRepository rooms, HoleRepository holes, WorkRepository works,
    SettingWorkRepository settingWorks, SettingApplicabilityRepository applicabilities)
    : m_projects(std::move(projects))
    , m_rooms(std::move(rooms))
    , m_holes(std::move(holes))
    , m_works(std::move(works))
    , m_settingWorks(std::move(settingWorks))
    , m_applicabilities(std::move(applicabilities))
{
}

QString AiReadTools::address(const ProjectEntity& project)
{
    QStringList parts;
    // Trimming only decides whether a part is blank; a part that is kept goes in with its own
    // spaces.
    for (const std::optional<QString>& part : {project.street, project.house, project.housing, project.flat})
        if (part && !part->trimmed().isEmpty())
            parts << *part;
    return parts.join(QLatin1Char(' '));
}

bool AiReadTools::autoCount(const std::optional<QString>& calc, qint64 unit)
{
    if (!calc || calc->isEmpty())
        return false;
    // The quotes are part of the search so that unit 1 is not found inside "11". For unit 2, a
    // calc text holding "2": "floor" gives true and one holding "2": "count" gives false. The
    // second test needs exactly one blank after the colon, so it depends on how the calc text is
    // written.
    const QString quoted = QStringLiteral("\"%1\"").arg(unit);
    return calc->contains(quoted) && !calc->contains(quoted + QStringLiteral(": \"count\""));
}

QString AiReadTools::holeTypeName(qint64 type)
{
    // The position in this array is the stored type number, so new names belong at the end;
    // reordering would rename the openings of existing projects.
    static const char* const names[] = {"window", "door", "window_door", "ceiling_adjacent", "floor_adjacent",
        "through", "floor_opening", "ceiling_opening", "square_column", "round_column"};
    if (type < 0 || type >= qint64(std::size(names)))
        return QStringLiteral("other");
    return QString::fromLatin1(names[type]);
}

QCoro::Task<AiJson> AiReadTools::execute(AiToolCall call, std::shared_ptr<const AppLocalizations> localizations)
{
    const QStringList unitNames = getMeasurementWork(*localizations);
    try {
        // The handlers must be awaited inside the try block: returning their tasks unawaited would
        // let an AiToolError escape the catch below. Other exceptions pass through to the caller.
        if (call.name == QStringLiteral("list_projects"))
            co_return co_await listProjects(call);
        if (call.name == QStringLiteral("get_project"))
            co_return co_await getProject(call, unitNames);
        if (call.name == QStringLiteral("search_works"))
            co_return co_await searchWorks(call, unitNames);
    } catch (const AiToolError& error) {
        co_return AiJson {{"error", toolUtf8(error.message())}};
    }
    co_return AiJson {{"error", toolUtf8(QStringLiteral("unknown tool ") + call.name)}};
}

QCoro::Task<AiJson> AiReadTools::listProjects(AiToolCall call)
{
    const std::optional<QString> query = call.str("query");
    const qint64 limit = clamped(call.integer("limit"), 10, 1, 30);
    // The limit is applied only in the loop below, so total_found is the size of the whole fetched
    // list: with 25 projects and a limit of 10, ten are listed and total_found is 25.
    const QList<ProjectEntity> projects = co_await m_projects.getAllProjects(query.value_or(QString()), -1);
    AiJson list = AiJson::array();
    for (qsizetype i = 0; i < projects.size() && i < limit; ++i) {
        const ProjectEntity& project = projects[i];
        // Stays null for a project without a creation date; otherwise it holds the first ten
        // characters of the date text.
        AiJson created;
        if (project.dateCreate)
            created = toolUtf8(dateTimeToText(*project.dateCreate).left(10));
        list.push_back(AiJson {{"id", project.id.value_or(0)}, {"title", jsonTextOrNull(project.title)},
            {"address", toolUtf8(address(project))}, {"client_name", jsonTextOrNull(project.clientName)},
            {"sum", round2OrZero(project.projectSum)}, {"created", created}});
    }
    co_return AiJson {{"projects", std::move(list)}, {"total_found", projects.size()}};
}

QCoro::Task<AiJson> AiReadTools::getProject(AiToolCall call, QStringList unitNames)
{
    const std::optional<qint64> id = call.integer("project_id");
    if (!id)
        throw AiToolError(QStringLiteral("project_id is required"));
    const std::optional<ProjectEntity> project = co_await m_projects.getProject(*id);
    if (!project)
        throw AiToolError(QStringLiteral("project %1 not found").arg(*id));
    // Loaded once before the rooms are walked, so that naming the section of each work needs no
    // further query.
    const auto sections = byUuid(co_await m_applicabilities.getAllSettingApplicabilities());

    AiJson result = AiJson::object();
    result["project"] = AiJson {{"id", project->id.value_or(0)}, {"title", jsonTextOrNull(project->title)},
        {"address", toolUtf8(address(*project))}, {"client_name", jsonTextOrNull(project->clientName)},
        {"client_phone", jsonTextOrNull(project->clientPhone)}, {"client_email", jsonTextOrNull(project->clientEmail)},
        {"work_sum", round2OrZero(project->workSum)}, {"material_sum", round2OrZero(project->materialSum)},
        {"total", round2OrZero(project->projectSum)}};
    AiJson rooms = AiJson::array();
    const QList<RoomEntity> roomList = co_await m_rooms.getByProjectId(*id);
    for (const RoomEntity& room : roomList) {
        const qint64 roomId = room.id.value_or(0);
        AiJson holes = AiJson::array();
        const QList<HoleEntity> holeList = co_await m_holes.getListByRoomId(roomId);
        // The entity's length is reported as "depth", and a missing type is treated as 0, which
        // reads "window".
        for (const HoleEntity& hole : holeList)
            holes.push_back(
                AiJson {{"id", hole.id.value_or(0)}, {"type", toolUtf8(holeTypeName(hole.type.value_or(0)))},
                    {"width", round2OrZero(hole.width)}, {"height", round2OrZero(hole.height)},
                    {"depth", round2OrZero(hole.length)}, {"sill", hole.sill.value_or(0) > 0}});
        AiJson works = AiJson::array();
        const QList<WorkEntity> workList = co_await m_works.getListByRoomId(roomId);
        for (const WorkEntity& work : workList) {
            const double count = work.count.value_or(0.0);
            const double price = work.price.value_or(0.0);
            // The sum is taken from the unrounded count and price and rounded once. A count of
            // 1.333 at 10.5 gives 13.9965 and so 14, while multiplying the displayed 1.33 would
            // give 13.97.
            works.push_back(AiJson {{"id", work.id.value_or(0)}, {"title", jsonTextOrNull(work.title)},
                {"applicability", toolUtf8(applicabilityTitle(sections, work.applicability_uuid))},
                {"type", work.type.value_or(0) == 1 ? "demolition" : "installation"},
                {"unit", toolUtf8(unitName(unitNames, work.measurement))}, {"count", round2OrZero(count)},
                {"price", round2OrZero(price)}, {"sum", round2OrZero(count * price)}});
        }
        AiJson entry = AiJson::object();
        entry["id"] = roomId;
        entry["title"] = jsonTextOrNull(room.title);
        entry["shape"] = room.type.value_or(0) == 1 ? "complex" : "rectangle";
        entry["length"] = round2OrZero(room.length);
        entry["width"] = round2OrZero(room.width);
        entry["height"] = round2OrZero(room.height);
        // Both areas are net of the openings: a floor of 20 with 1.5 of floor openings is reported
        // as 18.5. A missing part counts as 0.
        entry["floor_area"] = round2OrZero(room.squareFloor.value_or(0.0) - room.squareFloorHole.value_or(0.0));
        entry["wall_area"] = round2OrZero(room.squareWall.value_or(0.0) - room.squareWallHole.value_or(0.0));
        entry["holes"] = std::move(holes);
        entry["works"] = std::move(works);
        rooms.push_back(std::move(entry));
    }
    result["rooms"] = std::move(rooms);
    co_return result;
}

QCoro::Task<AiJson> AiReadTools::searchWorks(AiToolCall call, QStringList unitNames)
{
    // Only a missing query is an error. One made up of stop words passes, ranks nothing and ends
    // in the note at the bottom.
    const std::optional<QString> query = call.str("query");
    if (!query)
        throw AiToolError(QStringLiteral("query is required"));
    const std::optional<QString> applicabilityUuid = call.str("applicability_uuid");
    // Without a type the search covers type 0, the value getProject labels as installation.
    const qint64 type = call.integer("type").value_or(0);
    const qint64 limit = clamped(call.integer("limit"), 8, 1, 20);

    const QList<SettingWorkEntity> plain = co_await m_settingWorks.getRankingCandidates(type, applicabilityUuid);
    const QList<SettingWorkEntity> ranked = AiWorkMatcher::rank(*query, plain, limit);
    const auto sections = byUuid(co_await m_applicabilities.getAllSettingApplicabilities());

    AiJson works = AiJson::array();
    for (qsizetype i = 0; i < ranked.size() && i < limit; ++i) {
        const SettingWorkEntity& work = ranked[i];
        // Stays unset when the work has no section or the section is not found, and autoCount then
        // answers false.
        std::optional<QString> calc;
        if (work.applicability_uuid)
            if (const auto it = sections.constFind(*work.applicability_uuid); it != sections.constEnd())
                calc = it->calc;
        works.push_back(AiJson {{"setting_work_id", work.id.value_or(0)}, {"title", jsonTextOrNull(work.title)},
            {"applicability", toolUtf8(applicabilityTitle(sections, work.applicability_uuid))},
            {"applicability_uuid", jsonTextOrNull(work.applicability_uuid)},
            {"unit", toolUtf8(unitName(unitNames, work.measurement))}, {"price", round2OrZero(work.price)},
            {"auto_count", autoCount(calc, work.measurement.value_or(0))}});
    }
    AiJson result = AiJson::object();
    // Must be read before the move below, because a moved-from list no longer tells whether
    // anything was found.
    const bool none = works.empty();
    result["works"] = std::move(works);
    if (none)
        result["note"] = "nothing found, try another wording or without applicability_uuid";
    co_return result;
}
