/*
 * Carries out the assistant's tool calls on an in-memory session and then either describes the
 * result or stores it. build runs the calls in order, each changing shared project, room, hole and
 * work objects, and finalize then derives measures and quantities. preview turns the session into
 * display lines; apply writes it through one database job and answers each call with the new ids.
 * A failing call leaves an error under its id and the calls after it still run. Lists and outcomes
 * hold shared pointers to the same objects, so an id assigned while storing is visible wherever
 * the object is referenced.
 */
#include "core/ai/ai_estimate_executor.h"

#include "constants/constants_localized.h"
#include "core/helpers/room_geometry.h"
#include "core/services/project_totals.h"
#include "ground/rounding.h"
#include "l10n/app_localizations.h"

#include <QDebug>
#include <QHash>

#include <map>
#include <set>

namespace {

using ProjectPtr = std::shared_ptr<struct ProjectState>;
using RoomPtr = std::shared_ptr<struct RoomState>;
using HolePtr = std::shared_ptr<HoleEntity>;
using WorkPtr = std::shared_ptr<WorkEntity>;

// A created project has no id until persist inserts it; until then later calls reach it by its ref
// or as the plan's single new project.
struct ProjectState {
    ProjectEntity project;
    bool created = false;
};

// A work as it was read: its catalogue work and its count (0 when absent).
struct WorkSnapshot {
    std::optional<qint64> settingWork;
    double count = 0;
};

template <typename T>
bool listHolds(const QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item)
{
    // Compares pointers, not contents: two works with equal fields are different items, and
    // objects without an id can still be told apart.
    return std::find(list.cbegin(), list.cend(), item) != list.cend();
}

template <typename T>
void appendOnce(QList<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item)
{
    if (!listHolds(list, item))
        list.append(item);
}

// A room with its contents and what the plan did to them. The holes and works lists give the state
// after the calls so far; the added and updated lists share their pointers, while deleted items
// are taken out and kept only in the deleted lists. A tool has to keep these lists in agreement,
// because preview and storing work from them without comparing against the database.
struct RoomState {
    RoomEntity room;
    ProjectPtr project;
    bool isNew = false;
    QList<HolePtr> holes;
    QList<WorkPtr> works;
    // Taken when the room is loaded and left alone afterwards; for a new room it stays empty.
    // syncMaterials needs it to tell materials that came from works from those that did not.
    QList<WorkSnapshot> baseline;
    QList<HolePtr> addedHoles;
    QList<HolePtr> updatedHoles;
    QList<HolePtr> deletedHoles;
    std::map<const HoleEntity*, QList<AiPreviewChange>> holeChanges;
    QList<WorkPtr> addedWorks;
    QList<WorkPtr> updatedWorks;
    // Works whose count a call stated. finalize leaves these alone, so a stated count survives a
    // later change of the room's size.
    std::set<const WorkEntity*> manualCountWorks;
    QList<WorkPtr> deletedWorks;
    std::map<const WorkEntity*, QList<AiPreviewChange>> workChanges;
    QList<AiPreviewChange> changes;
    // Makes finalize measure the room again and derive the quantities of its works.
    bool geometryChanged = false;
    // Set for changes to the room's own title or sizes; a change to holes or works does not set
    // it, and the preview then shows the room as context.
    bool updated = false;

    bool worksChanged() const
    {
        // New measures count as a change of works because finalize may give the works other
        // quantities, and their materials then have to follow.
        return geometryChanged || !addedWorks.isEmpty() || !updatedWorks.isEmpty() || !deletedWorks.isEmpty();
    }
    bool hasChanges() const
    {
        // Decides whether a room is shown and stored at all. A room that was merely loaded to look
        // something up is skipped.
        return isNew || updated || worksChanged() || !addedHoles.isEmpty() || !updatedHoles.isEmpty()
            || !deletedHoles.isEmpty();
    }
};

// What a call produced, kept until after storing so that answer can read the ids the database
// assigned.
struct CallOutcome {
    ProjectPtr project;
    RoomPtr room;
    QList<HolePtr> holes;
    QList<WorkPtr> works;
};

struct SendRequest {
    ProjectPtr project;
    QString format;
    bool byRooms = true;
    bool withMaterials = false;
};

// Upper bounds in metres for sizes, followed by those for counts and prices. The bounds themselves
// are allowed values.
constexpr double kRoomSizeMax = 100.0;
constexpr double kHoleSizeMax = 20.0;
constexpr double kDepthMax = 2.0;
constexpr double kCountMax = 100000.0;
constexpr double kEstimatePriceMax = 100000000.0;
const QString kDefaultRoomTitle = QStringLiteral("Помещение");

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

double round2(double x)
{
    return Rounding::roundTo(x, 2);
}

} // namespace

// State of one run. Refs are names given within the plan, ids are database keys; a created project
// or room is registered by ref, a loaded one by id. The rooms list holds both kinds in the order
// they were first touched, and that order is also the order of preview and storing.
struct AiEstimateExecutor::Session {
    QHash<QString, ProjectPtr> projectsByRef;
    QHash<qint64, ProjectPtr> projectsById;
    QList<ProjectPtr> createdProjects;
    QHash<QString, RoomPtr> roomsByRef;
    QHash<qint64, RoomPtr> roomsById;
    QList<RoomPtr> rooms;
    QList<SendRequest> sends;
    AiActionPlan errors; // only its error list is used: call id -> message, in order
    std::map<QString, CallOutcome> outcomes;
    // Holds failed lookups too, as nullopt, so an unknown id is not queried twice.
    QHash<qint64, std::optional<SettingWorkEntity>> settingWorkCache;
    QHash<QString, SettingApplicabilityEntity> applicabilitiesByUuid;
    QList<SettingApplicabilityEntity> applicabilities;

    QList<ProjectPtr> touchedProjects() const
    {
        // Created projects come first and are included even without rooms. An existing project
        // counts as touched only through a room with changes, so one that is just being sent is
        // not recalculated.
        QList<ProjectPtr> touched = createdProjects;
        for (const RoomPtr& room : rooms) {
            if (room->hasChanges())
                appendOnce(touched, room->project);
        }
        return touched;
    }
};

namespace {

using EstimateSession = AiEstimateExecutor::Session;

// The repositories the session reads through.
struct Reader {
    // The struct is passed by value into coroutines, but its members are references: a suspended
    // coroutine has its own copy of the references, while the repositories and the session have to
    // outlive it.
    ProjectRepository& projects;
    RoomRepository& rooms;
    HoleRepository& holes;
    WorkRepository& works;
    SettingWorkRepository& settingWorks;
    EstimateSession& s;
};

std::optional<double> readSize(
    const AiToolCall& call, const char* name, double max, bool allowZero = false, bool isRequired = false)
{
    const std::optional<double> value = call.number(name);
    if (!value) {
        if (isRequired)
            throw AiToolError(QString::fromLatin1(name) + QStringLiteral(" is required"));
        return std::nullopt;
    }
    // Zero is refused unless the caller allows it, as for a hole's depth. With a maximum of 20,
    // the value 20 passes, and 20.5 fails with "width must be between 0 and 20.0 m".
    const bool low = allowZero ? *value < 0 : *value <= 0;
    if (low || *value > max)
        throw AiToolError(QString::fromLatin1(name) + QStringLiteral(" must be between 0 and ")
            + QString::number(max, 'f', 1) + QStringLiteral(" m"));
    return value;
}

QString refOf(const AiToolCall& call)
{
    // Without an explicit ref the call's own id serves as the name, so later calls can still point
    // at what this one created.
    return call.str("ref").value_or(call.id);
}

QCoro::Task<ProjectPtr> loadProject(Reader r, qint64 id)
{
    // Returning the object already in the session is essential: a second copy of the same project
    // would split the changes between two objects.
    if (const auto found = r.s.projectsById.constFind(id); found != r.s.projectsById.constEnd())
        co_return ProjectPtr(*found);
    auto reading = r.projects.getProject(id);
    std::optional<ProjectEntity> project = co_await std::move(reading);
    if (!project)
        throw AiToolError(QStringLiteral("project %1 not found").arg(id));
    auto state = std::make_shared<ProjectState>();
    state->project = std::move(*project);
    state->created = false;
    r.s.projectsById.insert(id, state);
    co_return state;
}

QCoro::Task<ProjectPtr> resolveProject(Reader r, const AiToolCall& call)
{
    // The order is ref, then id, then the only project created in this plan. An unknown ref fails
    // at once even if an id was given too, and with two created projects the call has to name one.
    if (const std::optional<QString> ref = call.str("project_ref")) {
        const auto found = r.s.projectsByRef.constFind(*ref);
        if (found == r.s.projectsByRef.constEnd())
            throw AiToolError(QStringLiteral("project_ref ") + quoted(*ref) + QStringLiteral(" not found"));
        co_return ProjectPtr(*found);
    }
    if (const std::optional<qint64> id = call.integer("project_id")) {
        auto loading = loadProject(r, *id);
        co_return co_await std::move(loading);
    }
    if (r.s.createdProjects.size() == 1)
        co_return ProjectPtr(r.s.createdProjects.front());
    throw AiToolError(QStringLiteral("project_id or project_ref is required"));
}

void ensureRoomNumbers(RoomEntity& room)
{
    // Absent measures become 0 and present ones are kept, so the room's geometry starts from
    // numbers.
    for (std::optional<double>* field : {&room.length, &room.width, &room.height, &room.squareFloor, &room.squareWall,
             &room.squareCeiling, &room.perimeterFloor, &room.perimeterWall, &room.perimeterCeiling, &room.squareHole,
             &room.squareFloorHole, &room.squareWallHole, &room.squareCeilingHole, &room.perimeterFloorHole,
             &room.perimeterCeilingHole, &room.wallThickness, &room.ceilingThickness, &room.floorThickness}) {
        if (!*field)
            *field = 0.0;
    }
}

QCoro::Task<RoomPtr> loadRoom(Reader r, qint64 id)
{
    // A cached room is returned with the changes of earlier calls in it, which is what later calls
    // are meant to build on.
    if (const auto found = r.s.roomsById.constFind(id); found != r.s.roomsById.constEnd())
        co_return RoomPtr(*found);
    auto reading = r.rooms.getRoom(id);
    std::optional<RoomEntity> room = co_await std::move(reading);
    if (!room)
        throw AiToolError(QStringLiteral("room %1 not found").arg(id));
    auto projectLoading = loadProject(r, room->project.value_or(0));
    ProjectPtr project = co_await std::move(projectLoading);
    auto holesReading = r.holes.getListByRoomId(id);
    const QList<HoleEntity> holes = co_await std::move(holesReading);
    auto worksReading = r.works.getListByRoomId(id);
    const QList<WorkEntity> works = co_await std::move(worksReading);
    auto state = std::make_shared<RoomState>();
    state->room = std::move(*room);
    ensureRoomNumbers(state->room);
    state->project = project;
    state->isNew = false;
    for (const HoleEntity& hole : holes)
        state->holes.append(std::make_shared<HoleEntity>(hole));
    for (const WorkEntity& work : works) {
        state->works.append(std::make_shared<WorkEntity>(work));
        // The snapshot copies the count because the work object itself may be changed by later
        // calls.
        state->baseline.append(WorkSnapshot {work.settingWork, work.count.value_or(0.0)});
    }
    // Registered only after the project, holes and works were read: if one of those reads throws,
    // the session keeps no half-loaded room.
    r.s.roomsById.insert(id, state);
    r.s.rooms.append(state);
    co_return state;
}

QCoro::Task<RoomPtr> resolveRoom(Reader r, const AiToolCall& call)
{
    if (const std::optional<QString> ref = call.str("room_ref")) {
        const auto found = r.s.roomsByRef.constFind(*ref);
        if (found == r.s.roomsByRef.constEnd())
            throw AiToolError(QStringLiteral("room_ref ") + quoted(*ref) + QStringLiteral(" not found"));
        co_return RoomPtr(*found);
    }
    if (const std::optional<qint64> id = call.integer("room_id")) {
        auto loading = loadRoom(r, *id);
        co_return co_await std::move(loading);
    }
    // With neither ref nor id, the call means the plan's new room, provided there is exactly one.
    // Loaded rooms do not take part in this fallback.
    RoomPtr only;
    int newRooms = 0;
    for (const RoomPtr& room : r.s.rooms) {
        if (room->isNew) {
            only = room;
            ++newRooms;
        }
    }
    if (newRooms == 1)
        co_return only;
    throw AiToolError(QStringLiteral("room_id or room_ref is required"));
}

QCoro::Task<std::pair<RoomPtr, WorkPtr>> findWork(Reader r, const AiToolCall& call)
{
    const std::optional<qint64> id = call.integer("work_id");
    if (!id)
        throw AiToolError(QStringLiteral("work_id is required"));
    // The session is searched first, then the database is asked which room the work belongs to.
    // After loading that room the search is repeated in its list, because the caller has to change
    // the session's object and not the separate copy just read. A work deleted earlier in the plan
    // is still in the database but no longer in the list, and so ends in "not found".
    for (const RoomPtr& room : r.s.rooms) {
        for (const WorkPtr& work : room->works) {
            if (work->id == *id)
                co_return std::make_pair(room, work);
        }
    }
    auto reading = r.works.getById(*id);
    const std::optional<WorkEntity> stored = co_await std::move(reading);
    if (stored && stored->room) {
        auto loading = loadRoom(r, *stored->room);
        RoomPtr room = co_await std::move(loading);
        for (const WorkPtr& work : room->works) {
            if (work->id == *id)
                co_return std::make_pair(room, work);
        }
    }
    throw AiToolError(QStringLiteral("work %1 not found").arg(*id));
}

QCoro::Task<std::pair<RoomPtr, HolePtr>> findHole(Reader r, const AiToolCall& call)
{
    const std::optional<qint64> id = call.integer("hole_id");
    if (!id)
        throw AiToolError(QStringLiteral("hole_id is required"));
    // The same two-stage search as findWork: what is returned is the hole object held by the
    // session, and a hole removed earlier in the plan is reported as not found.
    for (const RoomPtr& room : r.s.rooms) {
        for (const HolePtr& hole : room->holes) {
            if (hole->id == *id)
                co_return std::make_pair(room, hole);
        }
    }
    auto reading = r.holes.getById(*id);
    const std::optional<HoleEntity> stored = co_await std::move(reading);
    if (stored && stored->room) {
        auto loading = loadRoom(r, *stored->room);
        RoomPtr room = co_await std::move(loading);
        for (const HolePtr& hole : room->holes) {
            if (hole->id == *id)
                co_return std::make_pair(room, hole);
        }
    }
    throw AiToolError(QStringLiteral("hole %1 not found").arg(*id));
}

QCoro::Task<std::optional<SettingWorkEntity>> settingWork(Reader r, std::optional<qint64> id)
{
    if (!id)
        co_return std::nullopt;
    if (const auto found = r.s.settingWorkCache.constFind(*id); found != r.s.settingWorkCache.constEnd())
        co_return std::optional<SettingWorkEntity>(*found);
    auto reading = r.settingWorks.getById(*id);
    std::optional<SettingWorkEntity> work = co_await std::move(reading);
    // Stored even when nothing was found. addWorks and finalize share this cache, so a catalogue
    // work checked by the one is not read again by the other.
    r.s.settingWorkCache.insert(*id, work);
    co_return work;
}

// ---- the tools ----

QCoro::Task<> createProject(Reader r, const AiToolCall& call, CallOutcome& outcome)
{
    const std::optional<QString> title = call.str("title");
    if (!title)
        throw AiToolError(QStringLiteral("title is required"));
    const QString ref = refOf(call);
    // A duplicate ref is refused because it would redirect calls that mean the first project.
    if (r.s.projectsByRef.contains(ref))
        throw AiToolError(QStringLiteral("project ref ") + quoted(ref) + QStringLiteral(" already used"));
    ProjectEntity p;
    p.title = *title;
    p.street = call.str("street").value_or(QString());
    p.house = call.str("house").value_or(QString());
    p.flat = call.str("flat").value_or(QString());
    p.clientName = call.str("client_name").value_or(QString());
    p.clientPhone = call.str("client_phone").value_or(QString());
    p.clientEmail = call.str("client_email").value_or(QString());
    // Fields the tool does not take are filled with empty texts and zeros, so the new record does
    // not carry them as absent values.
    p.housing = QString();
    p.passportSeries = QString();
    p.passportNumber = QString();
    p.passportIssued = QString();
    p.passportDate = QString();
    p.passportCode = QString();
    p.dateCreate = DateTimeValue::now();
    p.isDemo = 0;
    p.entrance = 0;
    p.floor = 0;
    p.lift = 0;
    p.hasContract = 0;
    p.percent = 0;
    p.percentExec = 0;
    p.percentMaterial = 0;
    p.boostCoefficient = 0;
    p.workCount = 0;
    p.materialCount = 0;
    p.status = 0;
    p.workSum = 0;
    p.materialSum = 0;
    p.projectSquare = 0;
    p.projectSum = 0;
    p.contractNum = QStringLiteral("0");
    p.contractDate = QStringLiteral("0");
    p.photo = QString();
    p.uuid = QString();
    p.version = 1;
    p.isEdited = 1;
    auto state = std::make_shared<ProjectState>();
    state->project = std::move(p);
    state->created = true;
    // Reached only after the checks, so a refused call leaves no trace in the session. The project
    // is entered by ref alone, as it has no id yet.
    r.s.projectsByRef.insert(ref, state);
    r.s.createdProjects.append(state);
    outcome.project = state;
    // Nothing is awaited in this function, so this statement is what makes it a coroutine.
    co_return;
}

QCoro::Task<> addRoom(Reader r, const AiToolCall& call, CallOutcome& outcome)
{
    auto resolving = resolveProject(r, call);
    ProjectPtr project = co_await std::move(resolving);
    const QString ref = refOf(call);
    if (r.s.roomsByRef.contains(ref))
        throw AiToolError(QStringLiteral("room ref ") + quoted(ref) + QStringLiteral(" already used"));
    const std::optional<double> length = readSize(call, "length", kRoomSizeMax, false, true);
    const std::optional<double> width = readSize(call, "width", kRoomSizeMax, false, true);
    // The height may be left out and is then 2.7 m, while length and width are required. All three
    // are refused at zero or below and above 100 m.
    const double height = readSize(call, "height", kRoomSizeMax).value_or(2.7);
    RoomEntity room;
    // Type 0 is the shape measured from length, width and height; finalize and updateRoom treat
    // type 1 differently.
    room.type = 0;
    room.title = call.str("title").value_or(kDefaultRoomTitle);
    room.length = *length;
    room.width = *width;
    room.height = height;
    // Derived measures start at zero. The geometryChanged flag set below makes finalize calculate
    // the ones that follow from the sizes.
    for (std::optional<double>* field : {&room.squareFloor, &room.squareWall, &room.squareCeiling, &room.perimeterFloor,
             &room.perimeterWall, &room.perimeterCeiling, &room.squareHole, &room.squareFloorHole, &room.squareWallHole,
             &room.squareCeilingHole, &room.perimeterFloorHole, &room.perimeterCeilingHole, &room.wallThickness,
             &room.ceilingThickness, &room.floorThickness, &room.workCount, &room.workSum, &room.holeDoorJambs,
             &room.holeWindowJambs, &room.holeDoorJambsPerimeter, &room.holeWindowJambsPerimeter, &room.holeSill,
             &room.sum})
        *field = 0.0;
    room.materialCount = 0;
    room.materialSum = 0;
    room.doorCount = 0;
    room.windowCount = 0;
    room.photo = QString();
    room.uuid = QString();
    room.projectUUID = QString();
    auto state = std::make_shared<RoomState>();
    state->room = std::move(room);
    state->project = project;
    state->isNew = true;
    state->geometryChanged = true;
    r.s.roomsByRef.insert(ref, state);
    r.s.rooms.append(state);
    outcome.room = state;
}

void appendSizeChange(QList<AiPreviewChange>& changes, const QString& field, std::optional<double>& value,
    const std::optional<double>& given)
{
    // A size that was not given, or equals the present one, adds no entry. Going from 3 to 3.5
    // adds the pair "3" and "3.5".
    if (!given || value == given)
        return;
    // The entry has to be made before the assignment below, since it reads the old value from the
    // same variable.
    changes.append(
        AiPreviewChange {field, AiEstimateExecutor::fmt(value.value_or(0.0)), AiEstimateExecutor::fmt(*given)});
    value = *given;
}

QCoro::Task<> updateRoom(Reader r, const AiToolCall& call)
{
    auto resolving = resolveRoom(r, call);
    RoomPtr room = co_await std::move(resolving);
    const std::optional<QString> title = call.str("title");
    // Every check comes before the first change: a call that fails changes nothing.
    const std::optional<double> length = readSize(call, "length", kRoomSizeMax);
    const std::optional<double> width = readSize(call, "width", kRoomSizeMax);
    const std::optional<double> height = readSize(call, "height", kRoomSizeMax);
    const bool anySize = length || width || height;
    if (!anySize && !title)
        throw AiToolError(QStringLiteral("nothing to update"));
    // Type 1 is a room whose outline is not given by length and width. Its height may still be
    // changed.
    if (anySize && room->room.type == 1 && (length || width))
        throw AiToolError(
            QStringLiteral("room has a complex shape, its length and width can be changed only manually in the app"));
    // The current title given again is accepted without an entry and without marking the room as
    // updated.
    if (title && *title != room->room.title.value_or(QString())) {
        room->changes.append(AiPreviewChange {QStringLiteral("title"), room->room.title, *title});
        room->room.title = *title;
        room->updated = true;
    }
    if (!anySize)
        co_return;
    appendSizeChange(room->changes, QStringLiteral("length"), room->room.length, length);
    appendSizeChange(room->changes, QStringLiteral("width"), room->room.width, width);
    appendSizeChange(room->changes, QStringLiteral("height"), room->room.height, height);
    room->updated = true;
    // Set whenever a size was given, even an unchanged one; the room is then simply measured
    // again.
    room->geometryChanged = true;
}

QCoro::Task<> addHole(Reader r, const AiToolCall& call, CallOutcome& outcome)
{
    auto resolving = resolveRoom(r, call);
    RoomPtr room = co_await std::move(resolving);
    const std::optional<QString> typeText = call.str("type");
    qint64 type = 0;
    // The numbers are positions in getHoleTypes, from which the preview takes the title.
    if (typeText == QStringLiteral("window"))
        type = 0;
    else if (typeText == QStringLiteral("door"))
        type = 1;
    else
        throw AiToolError(QStringLiteral("type must be window or door"));
    const std::optional<double> width = readSize(call, "width", kHoleSizeMax, false, true);
    const std::optional<double> height = readSize(call, "height", kHoleSizeMax, false, true);
    const double depth = readSize(call, "depth", kDepthMax, true).value_or(0.0);
    // A sill is kept for windows only; for a door the argument is ignored.
    const qint64 sill = type == 0 && call.boolean("sill").value_or(false) ? 1 : 0;
    // The count is brought into range instead of being refused: 0 gives one hole and 50 gives
    // twenty.
    const qint64 count = std::clamp<qint64>(call.integer("count").value_or(1), 1, 20);
    for (qint64 i = 0; i < count; ++i) {
        auto hole = std::make_shared<HoleEntity>();
        // 0 stands in while the room is new and has no id; persistRoom writes the real one before
        // the insert. Each repetition gets an object of its own, as each becomes a row with its
        // own id.
        hole->room = room->room.id.value_or(0);
        hole->type = type;
        hole->doorType = 0;
        // The depth given by the call is kept in the length field, and updateHole reports changes
        // to that field as "depth".
        hole->length = depth;
        hole->width = *width;
        hole->height = *height;
        hole->doorWidth = 0.0;
        hole->doorHeight = 0.0;
        hole->sill = sill;
        hole->uuid = QString();
        room->holes.append(hole);
        room->addedHoles.append(hole);
        outcome.holes.append(hole);
    }
    room->geometryChanged = true;
}

QCoro::Task<> updateHole(Reader r, const AiToolCall& call)
{
    auto finding = findHole(r, call);
    auto [room, hole] = co_await std::move(finding);
    const std::optional<double> width = readSize(call, "width", kHoleSizeMax);
    const std::optional<double> height = readSize(call, "height", kHoleSizeMax);
    const std::optional<double> depth = readSize(call, "depth", kDepthMax, true);
    const std::optional<bool> sillGiven = call.boolean("sill");
    QList<AiPreviewChange> changes = room->holeChanges[hole.get()];
    // The edits go to copies of the hole and of its change list. If a check throws, the session's
    // hole is still as it was; both copies are written back together at the end.
    HoleEntity changed = *hole;
    appendSizeChange(changes, QStringLiteral("width"), changed.width, width);
    appendSizeChange(changes, QStringLiteral("height"), changed.height, height);
    appendSizeChange(changes, QStringLiteral("depth"), changed.length, depth);
    // The sill argument is ignored for openings other than windows, so by itself it is no change
    // for a door.
    if (sillGiven && changed.type == 0) {
        const qint64 sill = *sillGiven ? 1 : 0;
        if (changed.sill != sill) {
            changes.append(AiPreviewChange {
                QStringLiteral("sill"), QString::number(changed.sill.value_or(0)), QString::number(sill)});
            changed.sill = sill;
        }
    }
    if (changes.isEmpty())
        throw AiToolError(QStringLiteral("nothing to update"));
    *hole = changed;
    room->holeChanges[hole.get()] = changes;
    // Only a stored hole needs an update. One without an id is still waiting for its insert, which
    // writes the values it has by then.
    if (hole->id)
        appendOnce(room->updatedHoles, hole);
    room->geometryChanged = true;
}

QCoro::Task<> deleteHole(Reader r, const AiToolCall& call)
{
    auto finding = findHole(r, call);
    auto [room, hole] = co_await std::move(finding);
    // Removed from the working lists so that finalize measures the walls without it and storing
    // does not write it. The deletion is queued only for a hole that exists in the database.
    room->holes.removeAll(hole);
    room->addedHoles.removeAll(hole);
    room->updatedHoles.removeAll(hole);
    if (hole->id)
        room->deletedHoles.append(hole);
    room->geometryChanged = true;
}

QCoro::Task<> addWorks(Reader r, const AiToolCall& call, CallOutcome& outcome)
{
    auto resolving = resolveRoom(r, call);
    RoomPtr room = co_await std::move(resolving);
    const auto items = call.arguments.find("items");
    if (items == call.arguments.end() || !items->is_array() || items->empty())
        throw AiToolError(QStringLiteral("items is required"));
    struct Item {
        SettingWorkEntity work;
        std::optional<double> count;
        std::optional<double> price;
    };
    QList<Item> accepted;
    // Problems are collected over the whole list before anything is added, so the call succeeds or
    // fails as a whole. The message names each refused item, for example "invalid items: 12: not
    // found; 15: invalid count".
    QStringList problems;
    for (const AiJson& element : *items) {
        if (!element.is_object())
            continue;
        // Wrapping the element as a call gives it the same typed argument readers the tools use.
        AiToolCall item;
        item.arguments = element;
        const std::optional<qint64> id = item.integer("setting_work_id");
        const std::optional<double> count = item.number("count");
        const std::optional<double> price = item.number("price");
        auto reading = settingWork(r, id);
        const std::optional<SettingWorkEntity> work = co_await std::move(reading);
        const QString name = id ? QString::number(*id) : QStringLiteral("null");
        if (!work)
            problems << name + QStringLiteral(": not found");
        else if (work->isGroup == 1)
            problems << name + QStringLiteral(": is a group, choose a specific work");
        else if (count && (*count <= 0 || *count > kCountMax))
            problems << name + QStringLiteral(": invalid count");
        else if (price && (*price < 0 || *price > kEstimatePriceMax))
            problems << name + QStringLiteral(": invalid price");
        else
            accepted.append(Item {*work, count, price});
    }
    if (!problems.isEmpty())
        throw AiToolError(QStringLiteral("invalid items: ") + problems.join(QStringLiteral("; ")));
    for (const Item& item : accepted) {
        WorkFields f;
        f.room = room->room.id;
        f.report = 0;
        f.reportExec = 0;
        f.reportUUID = QString();
        f.reportUUIDExec = QString();
        f.step = item.work.step;
        f.settingWork = item.work.id;
        f.title = item.work.title;
        f.type = item.work.type;
        f.applicability = item.work.applicability;
        f.applicability_uuid = item.work.applicability_uuid;
        f.measurement = item.work.measurement;
        // Zero marks a quantity still to be found: finalize derives it from the room, or puts 1
        // where no measure applies.
        f.count = item.count.value_or(0.0);
        // The price comes from the item, then from the catalogue, then is 0. The second price
        // comes from the catalogue and falls back to the price just chosen: with 500 given and
        // none in the catalogue, both are 500.
        const double price = item.price ? *item.price : item.work.price.value_or(0.0);
        f.price = price;
        f.priceExec = item.work.priceExec.value_or(price);
        f.uuid = QString();
        f.roomUUID = room->room.uuid.value_or(QString());
        f.projectUUID = room->project->project.uuid;
        auto work = std::make_shared<WorkEntity>(std::move(f));
        room->works.append(work);
        room->addedWorks.append(work);
        // Only a stated count is protected from being derived. A stated price has no influence on
        // the quantity.
        if (item.count)
            room->manualCountWorks.insert(work.get());
        outcome.works.append(work);
    }
}

QCoro::Task<> updateWork(Reader r, const AiToolCall& call)
{
    auto finding = findWork(r, call);
    auto [room, work] = co_await std::move(finding);
    const std::optional<double> count = call.number("count");
    const std::optional<double> price = call.number("price");
    if (!count && !price)
        throw AiToolError(QStringLiteral("nothing to update"));
    // The checks for both values precede the first change, so a valid count is not applied when
    // the price beside it is refused. Zero is allowed as a price but not as a count.
    if (count && (*count <= 0 || *count > kCountMax))
        throw AiToolError(QStringLiteral("invalid count"));
    if (price && (*price < 0 || *price > kEstimatePriceMax))
        throw AiToolError(QStringLiteral("invalid price"));
    QList<AiPreviewChange>& changes = room->workChanges[work.get()];
    if (count) {
        changes.append(AiPreviewChange {QStringLiteral("count"), AiEstimateExecutor::fmt(work->count.value_or(0.0)),
            AiEstimateExecutor::fmt(*count)});
        work->count = *count;
        // From here on the count is fixed, even if another call of the plan resizes the room.
        room->manualCountWorks.insert(work.get());
    }
    if (price) {
        changes.append(AiPreviewChange {QStringLiteral("price"), AiEstimateExecutor::fmt(work->price.value_or(0.0)),
            AiEstimateExecutor::fmt(*price)});
        work->price = *price;
    }
    appendOnce(room->updatedWorks, work);
}

QCoro::Task<> deleteWork(Reader r, const AiToolCall& call)
{
    auto finding = findWork(r, call);
    auto [room, work] = co_await std::move(finding);
    // The room's measures do not depend on its works, so geometryChanged is left alone. The entry
    // in deletedWorks is enough for worksChanged to have the materials recalculated.
    room->works.removeAll(work);
    room->addedWorks.removeAll(work);
    room->updatedWorks.removeAll(work);
    if (work->id)
        room->deletedWorks.append(work);
}

QCoro::Task<> sendEstimate(Reader r, const AiToolCall& call, CallOutcome& outcome)
{
    auto resolving = resolveProject(r, call);
    ProjectPtr project = co_await std::move(resolving);
    outcome.project = project;
    SendRequest request;
    request.project = project;
    // Anything other than "excel", including a missing format, means PDF. Likewise the grouping is
    // by rooms unless "steps" is asked for.
    request.format = call.str("format") == QStringLiteral("excel") ? QStringLiteral("excel") : QStringLiteral("pdf");
    request.byRooms = call.str("by") != QStringLiteral("steps");
    request.withMaterials = call.boolean("with_materials").value_or(false);
    // Nothing is sent here. The request is recorded, and apply hands it to the caller after
    // storing, when a new project has its id.
    r.s.sends.append(request);
}

QCoro::Task<> runTool(Reader r, const AiToolCall& call, CallOutcome& outcome)
{
    // This is an ordinary function that returns the chosen tool's task, so the reference
    // parameters have to stay valid until that task is finished; runChecked awaits it before
    // returning.
    const QString& name = call.name;
    if (name == QStringLiteral("create_project"))
        return createProject(r, call, outcome);
    if (name == QStringLiteral("add_room"))
        return addRoom(r, call, outcome);
    if (name == QStringLiteral("update_room"))
        return updateRoom(r, call);
    if (name == QStringLiteral("add_hole"))
        return addHole(r, call, outcome);
    if (name == QStringLiteral("update_hole"))
        return updateHole(r, call);
    if (name == QStringLiteral("delete_hole"))
        return deleteHole(r, call);
    if (name == QStringLiteral("add_works"))
        return addWorks(r, call, outcome);
    if (name == QStringLiteral("update_work"))
        return updateWork(r, call);
    if (name == QStringLiteral("delete_work"))
        return deleteWork(r, call);
    if (name == QStringLiteral("send_estimate"))
        return sendEstimate(r, call, outcome);
    throw AiToolError(QStringLiteral("unknown tool ") + name);
}

// Rejects a tool call outside the coroutine machinery, so unknown names fail like
// any other check.
QCoro::Task<> runChecked(Reader r, const AiToolCall& call, CallOutcome& outcome)
{
    auto task = runTool(r, call, outcome);
    co_await std::move(task);
}

// The quantity completion: a room whose measures changed is measured again, and the
// quantities of its works (and of every new work) are derived from the measures,
// except where a call set the count.
QCoro::Task<> finalize(Reader r)
{
    for (const RoomPtr& state : r.s.rooms) {
        RoomEntity& room = state->room;
        if (state->geometryChanged) {
            // A type 1 room keeps its stored outer measures. Holes are applied in both cases,
            // after the outer measures have been set.
            if (room.type != 1)
                RoomGeometry::applySimpleDimensions(room);
            QList<HoleEntity> holes;
            for (const HolePtr& hole : state->holes)
                holes.append(*hole);
            RoomGeometry::applyHoles(room, holes);
        }
        for (const WorkPtr& work : state->works) {
            if (state->manualCountWorks.contains(work.get()))
                continue;
            const bool isNew = listHolds(state->addedWorks, work);
            // Works that were there before are left alone while the measures are unchanged, so
            // adding one work does not disturb the quantities of the others.
            if (!isNew && !state->geometryChanged)
                continue;
            auto reading = settingWork(r, work->settingWork);
            const std::optional<SettingWorkEntity> catalogue = co_await std::move(reading);
            const auto section = r.s.applicabilitiesByUuid.constFind(work->applicability_uuid.value_or(QString()));
            // Null when the work has no applicability or one the catalogue does not list. The
            // pointer leads into the session's hash, which is filled before the first call and not
            // changed later.
            const SettingApplicabilityEntity* sectionPtr
                = work->applicability_uuid && section != r.s.applicabilitiesByUuid.constEnd() ? &*section : nullptr;
            const std::optional<QString> key = RoomGeometry::calcKey(sectionPtr, work->measurement);
            std::optional<double> quantity
                = RoomGeometry::autoCount(key, room, catalogue ? catalogue->sill : std::nullopt);
            if (quantity) {
                // Holes can take more area than a surface has; the quantity then stops at 0
                // instead of going negative.
                const double value = std::max(0.0, *quantity);
                const double old = work->count.value_or(0.0);
                // Differences up to 0.0001 are treated as rounding noise: going from 12 to
                // 12.00005 adds no entry and does not queue the work for an update.
                if (!isNew && std::abs(value - old) > 0.0001) {
                    state->workChanges[work.get()].append(AiPreviewChange {
                        QStringLiteral("count"), AiEstimateExecutor::fmt(old), AiEstimateExecutor::fmt(value)});
                    appendOnce(state->updatedWorks, work);
                }
                work->count = value;
            } else if (isNew && work->count.value_or(0.0) <= 0) {
                // Reached by a new work for which no measure gives a quantity. It starts at 1 so
                // that its price shows in the sum.
                work->count = 1.0;
            }
        }
    }
}

// ---- preview ----

QString roomSummary(const RoomEntity& room, const AppLocalizations& loc)
{
    using E = AiEstimateExecutor;
    // Both areas are net of the openings: a floor of 20 with 1.5 cut out is shown as 18.5.
    return loc.ai_room_summary(E::fmt(room.length.value_or(0)), E::fmt(room.width.value_or(0)),
        E::fmt(room.height.value_or(0)), E::fmt(room.squareFloor.value_or(0) - room.squareFloorHole.value_or(0)),
        E::fmt(room.squareWall.value_or(0) - room.squareWallHole.value_or(0)));
}

QString entryAt(const QStringList& list, std::optional<qint64> index)
{
    // An absent or unknown code gives an empty title, so a record with an unexpected number can
    // still be shown.
    if (!index || *index < 0 || *index >= list.size())
        return QString();
    return list[static_cast<qsizetype>(*index)];
}

AiPreviewItem holeItem(const HoleEntity& hole, AiPreviewAction action, const QStringList& holeTypes,
    const AppLocalizations& loc, QList<AiPreviewChange> changes = {})
{
    AiPreviewItem item;
    item.kind = AiPreviewKind::hole;
    item.action = action;
    item.title = entryAt(holeTypes, hole.type);
    item.subtitle = loc.ai_hole_size(
        AiEstimateExecutor::fmt(hole.width.value_or(0)), AiEstimateExecutor::fmt(hole.height.value_or(0)));
    item.level = 2;
    item.changes = std::move(changes);
    return item;
}

AiPreviewItem workItem(
    const WorkEntity& work, AiPreviewAction action, const QStringList& units, QList<AiPreviewChange> changes = {})
{
    AiPreviewItem item;
    item.kind = AiPreviewKind::work;
    item.action = action;
    item.title = work.title.value_or(QString());
    item.level = 2;
    item.quantity = work.count;
    item.unit = entryAt(units, work.measurement);
    item.price = work.price;
    item.changes = std::move(changes);
    return item;
}

QList<AiPreviewItem> previewItems(const EstimateSession& s, const AppLocalizations& loc)
{
    const QStringList holeTypes = getHoleTypes(loc);
    const QStringList units = getMeasurementWork(loc);
    // Created projects come first, then projects with changed rooms, then those that are only to
    // be sent. appendOnce keeps a project that qualifies several times from being listed twice.
    QList<ProjectPtr> shown = s.createdProjects;
    for (const RoomPtr& room : s.rooms) {
        if (room->hasChanges())
            appendOnce(shown, room->project);
    }
    for (const SendRequest& send : s.sends)
        appendOnce(shown, send.project);

    QList<AiPreviewItem> items;
    for (const ProjectPtr& project : shown) {
        AiPreviewItem head;
        head.kind = AiPreviewKind::project;
        // An existing project appears as context, a heading for the lines below it. Level 0 is the
        // project, level 1 a room or a sending, level 2 a hole or a work.
        head.action = project->created ? AiPreviewAction::create : AiPreviewAction::context;
        head.title = project->project.title.value_or(QString());
        QStringList client;
        for (const std::optional<QString>& part :
            {project->project.clientName, project->project.clientPhone, project->project.clientEmail}) {
            if (part && !part->isEmpty())
                client << *part;
        }
        if (!client.isEmpty())
            head.subtitle = client.join(QStringLiteral(" · "));
        head.level = 0;
        items.append(head);
        for (const RoomPtr& room : s.rooms) {
            if (room->project != project || !room->hasChanges())
                continue;
            AiPreviewItem line;
            line.kind = AiPreviewKind::room;
            // A room whose own fields are unchanged is shown as context when only its holes or
            // works changed.
            line.action = room->isNew ? AiPreviewAction::create
                : room->updated       ? AiPreviewAction::update
                                      : AiPreviewAction::context;
            line.title = room->room.title.value_or(QString());
            // A type 1 room gets no size line, since length and width do not describe its shape.
            if (room->room.type != 1)
                line.subtitle = roomSummary(room->room, loc);
            line.level = 1;
            line.changes = room->changes;
            items.append(line);
            for (const HolePtr& hole : room->addedHoles)
                items.append(holeItem(*hole, AiPreviewAction::create, holeTypes, loc));
            for (const HolePtr& hole : room->updatedHoles) {
                const auto changes = room->holeChanges.find(hole.get());
                items.append(holeItem(*hole, AiPreviewAction::update, holeTypes, loc,
                    changes == room->holeChanges.end() ? QList<AiPreviewChange>() : changes->second));
            }
            for (const HolePtr& hole : room->deletedHoles)
                items.append(holeItem(*hole, AiPreviewAction::delete_, holeTypes, loc));
            for (const WorkPtr& work : room->addedWorks)
                items.append(workItem(*work, AiPreviewAction::create, units));
            for (const WorkPtr& work : room->updatedWorks) {
                // A work both added and changed in the plan was already listed as created with its
                // final values.
                if (listHolds(room->addedWorks, work))
                    continue;
                const auto changes = room->workChanges.find(work.get());
                items.append(workItem(*work, AiPreviewAction::update, units,
                    changes == room->workChanges.end() ? QList<AiPreviewChange>() : changes->second));
            }
            for (const WorkPtr& work : room->deletedWorks)
                items.append(workItem(*work, AiPreviewAction::delete_, units));
        }
        for (const SendRequest& send : s.sends) {
            if (send.project != project)
                continue;
            AiPreviewItem line;
            line.kind = AiPreviewKind::send;
            line.action = AiPreviewAction::send;
            line.title = project->project.title.value_or(QString());
            line.subtitle = send.format.toUpper();
            line.level = 1;
            items.append(line);
        }
    }
    // Errors come last and outside the project tree, as a failed call may belong to no project.
    for (const auto& [id, message] : s.errors.errors) {
        AiPreviewItem line;
        line.kind = AiPreviewKind::error;
        line.action = AiPreviewAction::error;
        line.title = message;
        items.append(line);
    }
    return items;
}

// ---- storing (runs on the database worker, inside the plan's transaction) ----

// Catalogue material id -> amount, in the order first needed.
struct Amounts {
    QList<QPair<qint64, double>> entries;
    void add(qint64 material, double amount)
    {
        // A linear search keeps the order in which materials were first needed, which is also the
        // order in which syncMaterials inserts them.
        for (auto& entry : entries) {
            if (entry.first == material) {
                entry.second += amount;
                return;
            }
        }
        entries.append({material, amount});
    }
    std::optional<double> find(qint64 material) const
    {
        for (const auto& entry : entries) {
            if (entry.first == material)
                return entry.second;
        }
        return std::nullopt;
    }
};

Amounts expectedMaterials(const QList<WorkSnapshot>& works, const RoomCatalogueSlice& catalogue)
{
    Amounts amounts;
    for (const WorkSnapshot& work : works) {
        if (!work.settingWork || *work.settingWork < 1)
            continue;
        for (const SettingWorkMaterialEntity& norm : catalogue.norms.value(*work.settingWork)) {
            if (!norm.settingMaterial)
                continue;
            // A missing or zero unit counts as 1, which avoids a division by zero. For a count of
            // 10, a consumption of 0.5 and a unit of 25 the amount is 10 * 0.5 / 25 = 0.2.
            const double unit = norm.unit && *norm.unit != 0 ? *norm.unit : 1.0;
            amounts.add(*norm.settingMaterial, work.count * norm.consumption.value_or(0.0) / unit);
        }
    }
    return amounts;
}

QList<WorkSnapshot> currentSnapshots(const RoomState& room)
{
    QList<WorkSnapshot> snapshots;
    for (const WorkPtr& work : room.works)
        snapshots.append(WorkSnapshot {work->settingWork, work->count.value_or(0.0)});
    return snapshots;
}

// Brings the room's stored materials in line with its works by comparing what the works needed at
// loading with what they need now. A row still needed gets the new amount, a row needed only
// before is deleted, and a needed material without a row is inserted. Rows without a catalogue
// link, and rows the works did not call for before or now, were not derived from the works and
// stay as they are.
void syncMaterials(AiPlanWriter& w, RoomState& room, const RoomCatalogueSlice& catalogue)
{
    const Amounts before = expectedMaterials(room.baseline, catalogue);
    Amounts after;
    for (const auto& entry : expectedMaterials(currentSnapshots(room), catalogue).entries) {
        // An amount of zero counts as not needed, so the material's row is removed and not kept
        // with a zero.
        if (entry.second > 0)
            after.entries.append(entry);
    }
    const qint64 roomId = room.room.id.value_or(0);
    const QList<MaterialEntity> stored = room.isNew ? QList<MaterialEntity>() : w.roomMaterials(roomId);
    QSet<qint64> matched;
    for (MaterialEntity material : stored) {
        if (!material.settingMaterial)
            continue;
        const qint64 catalogueId = *material.settingMaterial;
        const std::optional<double> amount = after.find(catalogueId);
        // The first row of a catalogue material takes the whole amount. Further rows of the same
        // material fall to the branch below and are deleted, or the amount would be counted twice.
        if (amount && !matched.contains(catalogueId)) {
            matched.insert(catalogueId);
            material.count = *amount;
            material.save();
            w.update(material);
        } else if (amount || before.find(catalogueId)) {
            w.deleteMaterial(material.id.value_or(0));
        }
    }
    for (const auto& [catalogueId, amount] : after.entries) {
        if (matched.contains(catalogueId))
            continue;
        const auto source = catalogue.materials.constFind(catalogueId);
        // A material the catalogue slice does not hold has no title or price to copy, so no row is
        // made for it.
        if (source == catalogue.materials.constEnd())
            continue;
        MaterialEntity material;
        material.room = roomId;
        material.project = room.project->project.id;
        material.account = 0;
        material.accountUUID = QString();
        material.title = source->title;
        material.measurement = source->measurement;
        material.unit = source->unit;
        material.price = source->price;
        material.count = amount;
        material.settingMaterial = catalogueId;
        material.save();
        material.id = w.insert(material);
    }
}

ApplicabilityEntity newHeading(const SettingApplicabilityEntity& section, const RoomEntity& room)
{
    ApplicabilityEntity heading = section.getApplicabilityEntity();
    // The heading is tied to the room by id, so the room has to be inserted before this is called.
    heading.room = room.id;
    heading.roomUUID = room.uuid;
    heading.save();
    return heading;
}

void updateRoomApplicabilities(AiPlanWriter& w, RoomState& room, const EstimateSession& s)
{
    QList<ApplicabilityEntity> indexed;
    QHash<QString, qsizetype> byUuid;
    for (const ApplicabilityEntity& heading : w.roomHeadings(room.room.id.value_or(0))) {
        const QString key = heading.applicability_uuid.value_or(QString());
        if (const auto found = byUuid.constFind(key); found != byUuid.constEnd()) {
            // When several headings share an applicability, the last one read takes the place of
            // the first, so totals go to one heading per applicability.
            indexed[*found] = heading;
        } else {
            byUuid.insert(key, indexed.size());
            indexed.append(heading);
        }
    }
    QList<WorkEntity> works;
    for (const WorkPtr& work : room.works) {
        works.append(*work);
        // A heading is made when a work has an applicability that the room has none for yet. It is
        // registered at once, so the next work of that applicability finds it and no second one is
        // inserted.
        if (!work->applicability_uuid || byUuid.contains(*work->applicability_uuid))
            continue;
        const auto section = s.applicabilitiesByUuid.constFind(*work->applicability_uuid);
        if (section == s.applicabilitiesByUuid.constEnd())
            continue;
        ApplicabilityEntity heading = newHeading(*section, room.room);
        heading.id = w.insert(heading);
        // The size before the append is the index the heading is about to get.
        byUuid.insert(*work->applicability_uuid, indexed.size());
        indexed.append(heading);
    }
    ProjectTotals::applyHeadingTotals(indexed, works);
    for (const ApplicabilityEntity& heading : indexed)
        w.update(heading);
}

// Stores one room in an order the ids depend on: the room first, then its holes and works, which
// carry its id, then the materials derived from the works. The totals come last, because they
// count what the earlier steps wrote. The project must already have its id.
void persistRoom(AiPlanWriter& w, RoomState& room, const EstimateSession& s, const RoomCatalogueSlice& catalogue)
{
    ProjectEntity& project = room.project->project;
    if (room.isNew) {
        room.room.project = project.id;
        room.room.projectUUID = project.uuid;
        room.room.save();
        room.room.id = w.insert(room.room);
        // A new room gets a heading for each applicability of the catalogue, including those none
        // of its works uses yet.
        for (const SettingApplicabilityEntity& section : s.applicabilities) {
            ApplicabilityEntity heading = newHeading(section, room.room);
            heading.id = w.insert(heading);
        }
    } else {
        room.room.save();
    }
    const qint64 roomId = *room.room.id;
    for (const HolePtr& hole : room.deletedHoles)
        w.deleteHole(hole->id.value_or(0));
    for (const HolePtr& hole : room.addedHoles) {
        hole->room = roomId;
        hole->save();
        hole->id = w.insert(*hole);
    }
    for (const HolePtr& hole : room.updatedHoles) {
        hole->save();
        w.update(*hole);
    }
    for (const WorkPtr& work : room.deletedWorks)
        w.deleteWork(work->id.value_or(0));
    for (const WorkPtr& work : room.works) {
        work->room = roomId;
        work->roomUUID = room.room.uuid;
        work->projectUUID = project.uuid;
        // Being added is tested before being updated, so a work that is in both lists is inserted
        // once with its final values. Works in neither list get their links set in memory but are
        // not written.
        if (listHolds(room.addedWorks, work)) {
            work->save();
            work->id = w.insert(*work);
        } else if (listHolds(room.updatedWorks, work)) {
            work->save();
            w.update(*work);
        }
    }
    // Without a change that affects works the materials are left alone, so renaming a room does
    // not reset their amounts.
    if (room.worksChanged())
        syncMaterials(w, room, catalogue);
    double workSum = 0;
    for (const WorkPtr& work : room.works)
        workSum += work->count.value_or(0.0) * work->price.value_or(0.0);
    room.room.workCount = static_cast<double>(room.works.size());
    room.room.workSum = workSum;
    // Read back after the synchronisation, so that rows just inserted or deleted are reflected in
    // the count and the sum.
    const QList<MaterialEntity> materials = w.roomMaterials(roomId);
    room.room.materialCount = static_cast<double>(materials.size());
    room.room.materialSum = MaterialEntity::totalCost(materials);
    w.update(room.room);
    updateRoomApplicabilities(w, room, s);
}

void recalculateProject(AiPlanWriter& w, ProjectEntity& project)
{
    if (!project.id)
        return;
    // The totals are computed from what the database holds, including rooms this plan did not
    // load. This therefore has to run after the rooms are written.
    const ProjectTreeDao::TotalsInput input = w.totalsInput(*project.id);
    QList<ProjectTotals::RoomWorks> rooms;
    // The two lists are parallel: the works at a position belong to the room at the same position.
    for (qsizetype i = 0; i < input.rooms.size(); ++i)
        rooms.append(ProjectTotals::RoomWorks {input.rooms[i], input.works[i]});
    ProjectTotals::apply(ProjectTotals::compute(rooms, input.materials), project);
    project.save();
    w.update(project);
}

void persist(AiPlanWriter& w, EstimateSession& s)
{
    QList<qint64> catalogueIds;
    for (const RoomPtr& room : s.rooms) {
        if (!room->hasChanges() || !room->worksChanged())
            continue;
        // Works from before the plan are included as well: the material norms of a deleted work
        // are needed to recognise the rows it had brought in.
        for (const WorkSnapshot& work : room->baseline) {
            if (work.settingWork && !catalogueIds.contains(*work.settingWork))
                catalogueIds.append(*work.settingWork);
        }
        for (const WorkPtr& work : room->works) {
            if (work->settingWork && !catalogueIds.contains(*work->settingWork))
                catalogueIds.append(*work->settingWork);
        }
    }
    // One read covers the rooms of the plan; with no catalogue works involved there is nothing to
    // ask for.
    const RoomCatalogueSlice catalogue = catalogueIds.isEmpty() ? RoomCatalogueSlice() : w.catalogueSlice(catalogueIds);
    for (const ProjectPtr& project : s.createdProjects) {
        project->project.save();
        // Projects go first because the new rooms take their project's id from here.
        project->project.id = w.insert(project->project);
    }
    for (const RoomPtr& room : s.rooms) {
        if (room->hasChanges())
            persistRoom(w, *room, s, catalogue);
    }
    // Runs after the last room, since a project may have several rooms in the plan and its totals
    // have to include them together.
    for (const ProjectPtr& project : s.touchedProjects())
        recalculateProject(w, project->project);
}

AiJson answer(const AiToolCall& call, const CallOutcome& outcome)
{
    // Tools that create nothing, such as updates and deletions, answer with this status alone. The
    // others add the ids that storing assigned.
    AiJson result {{"status", "applied"}};
    const QString& name = call.name;
    if (name == QStringLiteral("create_project") && outcome.project) {
        result["project_id"] = outcome.project->project.id.value_or(0);
    } else if (name == QStringLiteral("add_room") && outcome.room) {
        const RoomEntity& room = outcome.room->room;
        result["room_id"] = room.id.value_or(0);
        result["floor_area"] = round2(room.squareFloor.value_or(0) - room.squareFloorHole.value_or(0));
        result["wall_area"] = round2(room.squareWall.value_or(0) - room.squareWallHole.value_or(0));
    } else if (name == QStringLiteral("add_hole")) {
        AiJson ids = AiJson::array();
        for (const HolePtr& hole : outcome.holes)
            ids.push_back(hole->id.value_or(0));
        result["hole_ids"] = ids;
    } else if (name == QStringLiteral("add_works")) {
        AiJson works = AiJson::array();
        for (const WorkPtr& work : outcome.works) {
            const double count = work->count.value_or(0.0);
            // Count and sum are rounded separately, so they need not multiply out exactly: a count
            // of 12.346 at a price of 100 is answered as 12.35 and 1234.6.
            works.push_back(
                AiJson {{"work_id", work->id.value_or(0)}, {"title", work->title.value_or(QString()).toStdString()},
                    {"count", round2(count)}, {"sum", round2(count * work->price.value_or(0.0))}});
        }
        result["works"] = works;
    } else if (name == QStringLiteral("send_estimate") && outcome.project) {
        result["status"] = "opened_for_sending";
        result["project_id"] = outcome.project->project.id.value_or(0);
    }
    return result;
}

} // namespace

AiEstimateExecutor::AiEstimateExecutor(DatabaseProvider& db)
    : m_db(db)
    , m_projects(db)
    , m_rooms(db)
    , m_holes(db)
    , m_works(db)
    , m_materials(db)
    , m_headings(db)
    , m_settingApplicabilities(db)
    , m_settingWorks(db)
    , m_settingWorkMaterials(db)
    , m_settingMaterials(db)
    , m_planDao(db)
{
}

QString AiEstimateExecutor::fmt(double x)
{
    // 12.3456 becomes "12.35", 2.50 becomes "2.5" and 3.0 becomes "3".
    double rounded = round2(x);
    if (rounded == 0)
        rounded = 0; // no "-0"
    // The limit keeps the conversion to a 64-bit integer in range and stops large whole numbers
    // from being written with an exponent.
    if (std::abs(rounded) < 1e15 && rounded == std::trunc(rounded))
        return QString::number(static_cast<qint64>(rounded));
    return QString::number(rounded, 'g', QLocale::FloatingPointShortest);
}

QCoro::Task<> AiEstimateExecutor::build(QList<AiToolCall> calls, std::shared_ptr<EstimateSession> session)
{
    EstimateSession& s = *session;
    auto reading = m_settingApplicabilities.getAllSettingApplicabilities();
    // Loaded before the first call because finalize looks up the works' applicabilities here and
    // persistRoom creates headings from the list.
    s.applicabilities = co_await std::move(reading);
    for (const SettingApplicabilityEntity& section : s.applicabilities) {
        if (section.uuid)
            s.applicabilitiesByUuid.insert(*section.uuid, section);
    }
    const Reader r {m_projects, m_rooms, m_holes, m_works, m_settingWorks, s};
    for (const AiToolCall& call : calls) {
        s.outcomes[call.id] = CallOutcome {};
        // The entry exists before the tool runs, and a reference into a std::map stays valid when
        // other entries are added.
        CallOutcome& outcome = s.outcomes[call.id];
        try {
            auto running = runChecked(r, call, outcome);
            co_await std::move(running);
        } catch (const AiToolError& e) {
            s.errors.setError(call.id, e.message());
        } catch (const std::exception& e) {
            // Any other failure is also written to the log and marked as internal, then the loop
            // goes on with the next call.
            qWarning().noquote() << QStringLiteral("AiEstimateExecutor ") + call.name + QStringLiteral(": ")
                    + QString::fromUtf8(e.what());
            s.errors.setError(call.id, QStringLiteral("internal error: ") + QString::fromUtf8(e.what()));
        }
    }
    // Runs once after the last call, so quantities follow from the final sizes and not from those
    // between calls. It lies outside the try block: a failure here reaches the caller and nothing
    // is stored.
    auto completing = finalize(r);
    co_await std::move(completing);
}

QCoro::Task<AiActionPlan> AiEstimateExecutor::preview(
    QList<AiToolCall> calls, std::shared_ptr<const AppLocalizations> localizations)
{
    // The session is dropped with this coroutine and not written to the database, so a preview has
    // no lasting effect.
    auto session = std::make_shared<EstimateSession>();
    auto building = build(calls, session);
    co_await std::move(building);
    AiActionPlan plan;
    plan.calls = calls;
    plan.items = previewItems(*session, *localizations);
    plan.errors = session->errors.errors;
    co_return plan;
}

QCoro::Task<AiApplyResult> AiEstimateExecutor::apply(QList<AiToolCall> calls)
{
    auto session = std::make_shared<EstimateSession>();
    // The calls are run again on fresh data and not taken from an earlier preview, so changes made
    // to the database in between are taken into account. Calls that failed are left out of the
    // result, while those that succeeded are still stored.
    auto building = build(calls, session);
    co_await std::move(building);

    EstimateSession* s = session.get();
    // The job captures a plain pointer. That holds because the shared pointer in this coroutine's
    // frame keeps the session alive until the storing has been awaited.
    AiPlanDao::Job job = [s](AiPlanWriter& w) { persist(w, *s); };
    auto storing = m_planDao.store(std::move(job));
    co_await std::move(storing);
    // The plan is already stored at this point, so a failure to refresh the usage counts is logged
    // and does not turn the result into an error.
    try {
        auto recounting = m_headings.updateCounts();
        co_await std::move(recounting);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("AiEstimateExecutor applicability counts: ")
                + QString::fromUtf8(e.what());
    }

    AiApplyResult result;
    for (const AiToolCall& call : calls) {
        if (const std::optional<QString> error = session->errors.errorFor(call.id)) {
            // Each call gets an answer under its own id, either its error or the data from answer.
            result.results[call.id] = AiJson {{"status", "error"}, {"message", error->toStdString()}};
            continue;
        }
        result.results[call.id] = answer(call, session->outcomes[call.id]);
    }
    for (const SendRequest& send : session->sends) {
        // A request can be opened only for a project that has an id, which a created one got while
        // being stored.
        if (!send.project->project.id)
            continue;
        result.postActions.append(
            AiOpenEstimateSend {*send.project->project.id, send.format, send.byRooms, send.withMaterials});
    }
    for (const ProjectPtr& project : session->touchedProjects()) {
        if (project->project.id)
            result.changedProjects.insert(*project->project.id);
    }
    co_return result;
}
