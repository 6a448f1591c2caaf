/*
 * Edits one held room with its holes, outlines, section headings, works and material lines, and
 * keeps their quantities and totals in step. An init event fills the held data, later events
 * change it in place, and the emitted states carry pointers to those same shared lists. Work
 * quantities follow from the room's measures and the catalogue, and the catalogue's norms turn
 * them into material amounts. New work and material lines wait in memory for the save event, which
 * writes one bundle. Hole inserts and deletes reach storage at once and are therefore logged for
 * the discard event to reverse.
 */
#include "bloc/room_edit/room_edit_bloc.h"

#include "core/helpers/room_size_rule.h"

#include "constants/constants_localized.h"
#include "core/helpers/room_geometry.h"
#include "core/services/project_totals.h"
#include "data/repository/applicability_repository.h"
#include "data/repository/complex_repository.h"
#include "data/repository/hole_repository.h"
#include "data/repository/material_repository.h"
#include "data/repository/project_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_material_repository.h"
#include "data/repository/setting_room_repository.h"
#include "data/repository/setting_work_material_repository.h"
#include "data/repository/setting_work_repository.h"
#include "data/repository/work_repository.h"
#include "data/services/setting_material_service.h"
#include "data/services/setting_room_service.h"
#include "data/services/setting_work_service.h"
#include "domain/entities/setting_room_entity.h"
#include "ground/dev_log.h"
#include "ground/uuid_generator.h"
#include "l10n/app_localizations_delegate.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString kRoomEditBlocTag = QStringLiteral("RoomEditBloc");
// The unit a material line falls back to when its measurement number has no entry in the localized
// unit list.
const QString kPieceUnit = QStringLiteral("шт.");

// The bare event name, as the editor's handlers announce themselves.
void traceEvent(const char* name)
{
    // Without noquote() the debug stream would put quotation marks around the QString.
    qInfo().noquote() << QString::fromLatin1(name);
}

// Ends the running handler by exception; onEvent() catches and logs it. The noreturn mark lets
// functions such as workIndex() end on this call without a return value.
[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(what);
}

// List access for indexes that come from events: QList's own operator[] checks the range only in
// debug builds, while this one throws in every build. The reference is good only until the list
// next changes.
template <typename T>
T& at(QList<T>& list, qsizetype index)
{
    if (index < 0 || index >= list.size())
        fail("index out of range");
    return list[index];
}

// Two absent ids do not match, unlike with a plain comparison of optionals. Otherwise a line
// without a catalogue link would be taken for a material that has no id.
bool sameId(const std::optional<qint64>& a, const std::optional<qint64>& b)
{
    return a && b && *a == *b;
}

} // namespace

// Groups the repositories behind one pointer; all of them work on the same database provider,
// which must outlive this struct.
struct RoomEditBloc::Repositories {
    explicit Repositories(DatabaseProvider& p)
        : projectRepository(p)
        , roomRepository(p)
        , holeRepository(p)
        , complexRepository(p)
        , applicabilityRepository(p)
        , settingApplicabilityRepository(p)
        , workRepository(p)
        , materialRepository(p)
        , settingRoomRepository(p)
        , settingWorkRepository(p)
        , settingWorkMaterialRepository(p)
        , settingMaterialRepository(p)
    {
    }
    ProjectRepository projectRepository;
    RoomRepository roomRepository;
    HoleRepository holeRepository;
    ComplexRepository complexRepository;
    ApplicabilityRepository applicabilityRepository;
    SettingApplicabilityRepository settingApplicabilityRepository;
    WorkRepository workRepository;
    MaterialRepository materialRepository;
    SettingRoomRepository settingRoomRepository;
    SettingWorkRepository settingWorkRepository;
    SettingWorkMaterialRepository settingWorkMaterialRepository;
    SettingMaterialRepository settingMaterialRepository;
};

// The five lists are created once and afterwards only their contents are replaced, so a pointer
// handed out in an earlier state keeps showing the current data. The held room is different: each
// init event puts a new object in its place.
RoomEditBloc::RoomEditBloc(DatabaseProvider& provider, QObject* parent)
    : Bloc(RoomEditInitBefore {}, parent)
    , m_repositories(std::make_unique<Repositories>(provider))
    , m_provider(provider)
    , m_editorDao(provider)
    , m_holes(std::make_shared<QList<HoleEntity>>())
    , m_complexes(std::make_shared<QList<ComplexEntity>>())
    , m_applicabilities(std::make_shared<QList<ApplicabilityEntity>>())
    , m_works(std::make_shared<QList<WorkEntity>>())
    , m_materials(std::make_shared<QList<MaterialEntity>>())
{
    // Handlers share the held room and lists; one at a time keeps two quick
    // recalculations from mixing their partial results.
    setOneAtATime(true);
}

// Defined here because the unique_ptr needs the complete Repositories type to delete it.
RoomEditBloc::~RoomEditBloc() = default;

// Each lookup keeps its service in its own frame: the database provider outlives
// the holder, and the holder is not touched once the lookup runs.
QCoro::Task<QList<SettingRoomEntity>> RoomEditBloc::searchRoomPresets(QString text)
{
    SettingRoomService rooms(m_provider);
    QList<SettingRoomEntity> found = co_await rooms.search(std::move(text));
    co_return found;
}

QCoro::Task<QList<SettingMaterialEntity>> RoomEditBloc::searchMaterials(QString text)
{
    SettingMaterialService materials(m_provider);
    QList<SettingMaterialEntity> found = co_await materials.search(std::move(text));
    co_return found;
}

QCoro::Task<QList<SettingWorkEntity>> RoomEditBloc::searchWorks(
    std::optional<QString> applicabilityUuid, qint64 type, std::optional<QString> text, std::optional<qint64> isGroup)
{
    SettingWorkService works(m_provider);
    QList<SettingWorkEntity> found
        = co_await works.search(std::move(applicabilityUuid), type, std::move(text), std::move(isGroup));
    co_return found;
}

QCoro::Task<> RoomEditBloc::onEvent(RoomEditEvent event)
{
    // Taken before the event is moved into the dispatcher, since the log line in the catch block
    // still needs the name.
    const QString name
        = QString::fromLatin1(std::visit([](const auto& e) { return std::decay_t<decltype(e)>::name; }, event));
    // The last stop for handler failures: they are logged and emit no state. What the handler
    // changed before it threw stays changed.
    try {
        co_await dispatchEvent(this, std::move(event));
    } catch (const std::exception& error) {
        devLog(kRoomEditBlocTag, name + QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
    }
}

// Besides giving access, this serves as the guard of handlers that need a room: with none held it
// throws before they emit anything. The method can be const and still return a mutable room
// because the room is reached through a pointer.
RoomEntity& RoomEditBloc::heldRoom() const
{
    if (!m_room)
        fail("No room is held");
    return *m_room;
}

// Empties the lists in place and drops the logs of removed, deleted and inserted records, so a
// discard or save cannot act on the records of the room held before. The room, the project and the
// catalogue sections are left for the caller to set.
void RoomEditBloc::resetLists()
{
    m_hasEdits = false;
    m_unreadableSize.reset();
    m_holes->clear();
    m_complexes->clear();
    m_deletedComplexes.clear();
    m_applicabilities->clear();
    m_works->clear();
    m_materials->clear();
    m_deletedHoles.clear();
    m_insertedHoles.clear();
    m_removedMaterials.clear();
    // Runs parallel to m_removedMaterials, one flag per line, so the two are always cleared,
    // extended and shortened together.
    m_removedByRecalculation.clear();
}

QCoro::Task<> RoomEditBloc::saveProjectAsEdited()
{
    // Every edit of the room passes here.
    m_hasEdits = true;
    // A draft room has no project; its edits set only the flag.
    if (!m_project)
        co_return;
    m_project->save();
    // A named copy lives in the coroutine's frame for the whole wait.
    const ProjectEntity project = *m_project;
    co_await m_repositories->projectRepository.updateProject(project);
}

// ---- initialisation and tab openings

QCoro::Task<RoomPtr> RoomEditBloc::getRoom(ProjectEntity project, std::optional<qint64> roomId)
{
    // An id that is absent, 0 or negative asks for a new room. A positive id that storage does not
    // know gives a null pointer, not a blank room.
    if (roomId && *roomId > 0) {
        const std::optional<RoomEntity> stored = co_await m_repositories->roomRepository.getRoom(*roomId);
        RoomPtr found = stored ? std::make_shared<RoomEntity>(*stored) : nullptr;
        co_return found;
    }
    RoomPtr room = std::make_shared<RoomEntity>();
    room->type = 0;
    room->title = QString();
    room->photo = QString();
    room->uuid = QString();
    room->project = project.id;
    room->projectUUID = project.uuid;
    // Sets these fields to a present 0.0 instead of leaving them absent, so a new room starts with
    // a number in each of them.
    for (std::optional<double>* field : {&room->length, &room->width, &room->height, &room->squareFloor,
             &room->squareWall, &room->squareCeiling, &room->perimeterFloor, &room->perimeterWall,
             &room->perimeterCeiling, &room->squareHole, &room->squareFloorHole, &room->squareWallHole,
             &room->squareCeilingHole, &room->perimeterFloorHole, &room->perimeterCeilingHole, &room->wallThickness,
             &room->ceilingThickness, &room->floorThickness, &room->workCount, &room->workSum, &room->holeDoorJambs,
             &room->holeWindowJambs, &room->holeDoorJambsPerimeter, &room->holeWindowJambsPerimeter, &room->holeSill})
        *field = 0.0;
    room->doorCount = 0;
    room->windowCount = 0;
    room->materialCount = 0;
    room->materialSum = 0;
    co_return room;
}

QCoro::Task<> RoomEditBloc::on(RoomEditInitEvent e)
{
    const std::optional<ProjectEntity> project = co_await m_repositories->projectRepository.getProject(e.projectId);
    if (!project)
        fail("Project not found");
    QList<SettingApplicabilityEntity> sections
        = co_await m_repositories->settingApplicabilityRepository.getAllSettingApplicabilities();
    // Sections without a sort value count as 0, and the stable sort keeps equal ones in the order
    // the repository gave. The headings of a new room are created in this order.
    std::stable_sort(sections.begin(), sections.end(),
        [](const auto& a, const auto& b) { return a.sort.value_or(0) < b.sort.value_or(0); });
    RoomPtr room = co_await getRoom(*project, e.roomId);

    // Held data is replaced only from here on, after the project, the sections and the room have
    // been read; a failure before this point leaves the previous room in place.
    m_project = std::make_shared<ProjectEntity>(*project);
    resetLists();
    m_settingApplicabilities = sections;
    m_room = room;
    // A new room has no id and a missing one is null; in both cases the lists stay empty.
    if (m_room && m_room->id) {
        const qint64 roomId = *m_room->id;
        *m_holes = co_await m_repositories->holeRepository.getListByRoomId(roomId);
        *m_complexes = co_await m_repositories->complexRepository.getListByRoomId(roomId);
        QList<WorkEntity> works = co_await m_repositories->workRepository.getListByRoomId(roomId);
        // workIndex() counts works by their position in this list, so a fixed order by id gives
        // the same positions on every load.
        std::stable_sort(works.begin(), works.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        *m_works = works;
        *m_materials = co_await m_repositories->materialRepository.getListByRoomId(roomId);
        *m_applicabilities = co_await m_repositories->applicabilityRepository.getListByRoomId(roomId);
    }
    if (!m_applicabilities->isEmpty()) {
        // Headings follow their catalogue section by title.
        for (const SettingApplicabilityEntity& section : m_settingApplicabilities) {
            // Chosen outside the inner loop, so that all headings with this title share one uuid
            // even when the section has none and a fresh one is generated.
            const QString sectionUuid = section.uuid && !section.uuid->isEmpty() ? *section.uuid : UuidGenerator::v4();
            for (ApplicabilityEntity& heading : *m_applicabilities)
                if (heading.title && section.title && *heading.title == *section.title)
                    heading.applicability_uuid = sectionUuid;
        }
    } else if (m_room) {
        // A room without stored headings gets one for each catalogue section.
        for (const SettingApplicabilityEntity& section : m_settingApplicabilities)
            m_applicabilities->push_back(section.getApplicabilityEntity());
    }
    // The stored totals may be stale (rooms written elsewhere); the works decide.
    updateApplicabilities();
    // The pointer is null when the requested room is not in storage, so receivers have to expect
    // that.
    emitState(RoomEditRefreshState {m_room});
}

QCoro::Task<> RoomEditBloc::on(RoomEditDraftInitEvent e)
{
    QList<SettingApplicabilityEntity> sections
        = co_await m_repositories->settingApplicabilityRepository.getAllSettingApplicabilities();
    std::stable_sort(sections.begin(), sections.end(),
        [](const auto& a, const auto& b) { return a.sort.value_or(0) < b.sort.value_or(0); });
    // With no project held, saveProjectAsEdited() marks the edit and writes nothing.
    m_project.reset();
    resetLists();
    m_settingApplicabilities = sections;
    const ProjectEntity noProject; // named: no temporaries inside a co_await (g++ 12)
    RoomPtr room = co_await getRoom(noProject, std::nullopt);
    room->type = 1;
    room->project.reset();
    room->projectUUID = QString();
    room->length = e.length;
    room->width = e.width;
    room->height = e.height;
    // Has to follow the three sizes set above, because the room is its only input.
    RoomGeometry::applySimpleDimensions(*room);
    m_room = room;
    if (e.sketch) {
        // The sketch is copied without its id, so the draft's outline does not pass for the stored
        // record it came from.
        ComplexEntity copy = *e.sketch;
        copy.id.reset();
        copy.room = 0;
        m_complexes->push_back(copy);
        // Runs after the room is held, since it does nothing without one, and after the simple
        // dimensions, whose areas and perimeters the outline's own values replace.
        updateComplexMeasures();
    }
    emitState(RoomEditRefreshState {m_room});
}

QCoro::Task<> RoomEditBloc::on(RoomInitEvent)
{
    traceEvent(RoomInitEvent::name);
    // Called only for its check: without a held room it throws and no state goes out.
    heldRoom();
    emitState(RoomInitState {m_room});
    co_return;
}

QCoro::Task<> RoomEditBloc::on(RoomHolesRefreshEvent)
{
    traceEvent(RoomHolesRefreshEvent::name);
    emitState(RoomHolesRefreshState {m_holes});
    co_return;
}

QCoro::Task<> RoomEditBloc::on(RoomEditWorksInitEvent)
{
    heldRoom();
    emitState(RoomEditWorkRefreshState {m_room});
    emitState(RoomApplicabilitiesRefreshState {m_applicabilities});
    emitState(RoomWorksRefreshState {m_works});
    co_return;
}

QCoro::Task<> RoomEditBloc::on(RoomEditMaterialsInitEvent)
{
    heldRoom();
    emitState(RoomEditMaterialRefreshState {m_room});
    emitState(RoomMaterialsRefreshState {m_materials});
    co_return;
}

QCoro::Task<> RoomEditBloc::on(RoomEditTitleEvent e)
{
    traceEvent(RoomEditTitleEvent::name);
    // The field reports the title it was filled with when the room loads: that is no
    // edit, and must not mark the project edited.
    if (heldRoom().title.value_or(QString()) == e.title)
        co_return;
    // Changes only the held room; the new title reaches storage with the save event.
    heldRoom().title = e.title;
    co_await saveProjectAsEdited();
}

QCoro::Task<> RoomEditBloc::on(SaveRoomPhotoEvent e)
{
    // The loop waits for storage on each turn, so it walks a copy of the list. Lines without an id
    // have no stored record to update and are left for the full save.
    const QList<MaterialEntity> lines = *m_materials;
    for (const MaterialEntity& line : lines)
        if (line.id)
            co_await m_repositories->materialRepository.updateMaterial(line);
    // Writes the room the event carries, not the held one, and the refresh state below carries a
    // copy of that same room.
    const RoomEntity room = e.room;
    co_await m_repositories->roomRepository.updateRoom(room);
    emitState(RoomEditSaveState {});
    emitState(RoomEditRefreshState {std::make_shared<RoomEntity>(room)});
}

// ---- measures

void RoomEditBloc::updateHoleMeasures()
{
    // Works from the whole hole list, so callers change the list first and call this afterwards.
    if (m_room)
        RoomGeometry::applyHoles(*m_room, *m_holes);
}

// Sets the room's areas and perimeters to the sums over its outlines: floors of 12 and 8 give 20.
// Sums start from zero on every call, so repeating it is harmless. Without outlines the room's
// measures are left as they are.
void RoomEditBloc::updateComplexMeasures()
{
    if (!m_room || m_complexes->isEmpty())
        return;
    RoomEntity& room = *m_room;
    double floor = 0, wall = 0, ceiling = 0, perimeterFloor = 0, perimeterWall = 0, perimeterCeiling = 0;
    for (const ComplexEntity& complex : *m_complexes) {
        ceiling += complex.squareCeiling.value_or(0);
        wall += complex.squareWall.value_or(0);
        floor += complex.squareFloor.value_or(0);
        perimeterCeiling += complex.perimeterCeiling.value_or(0);
        perimeterWall += complex.perimeterWall.value_or(0);
        perimeterFloor += complex.perimeterFloor.value_or(0);
        // Heights are not added up: the last outline in the list decides, and an absent height
        // counts as 0.
        room.height = complex.height.value_or(0);
    }
    room.squareFloor = floor;
    room.squareWall = wall;
    room.squareCeiling = ceiling;
    room.perimeterFloor = perimeterFloor;
    room.perimeterWall = perimeterWall;
    room.perimeterCeiling = perimeterCeiling;
}

// Takes the sizes and the derived areas as the event gives them, then brings holes, works,
// materials and headings in line with them and announces all of these.
QCoro::Task<> RoomEditBloc::on(RoomEditSimpleMeasuresChangedEvent e)
{
    traceEvent(RoomEditSimpleMeasuresChangedEvent::name);
    RoomEntity& room = heldRoom();
    room.length = e.length;
    room.width = e.width;
    room.height = e.height;
    room.squareFloor = e.squareFloor;
    room.squareWall = e.squareWall;
    room.squareCeiling = e.squareCeiling;
    room.perimeterFloor = e.perimeterFloor;
    room.perimeterCeiling = e.perimeterCeiling;
    room.perimeterWall = e.perimeterWall;
    // Kept for the save event, which passes it to the size check together with the room.
    m_unreadableSize = e.unreadableSize;
    // Comes before calculate(), because the work quantities are read from the room's measures and
    // must see the hole figures already applied.
    updateHoleMeasures();
    co_await calculate();
    co_await saveProjectAsEdited();
    emitState(RoomMeasuresChangedState {m_room});
    emitState(RoomMaterialsRefreshState {m_materials});
    emitState(RoomWorksRefreshState {m_works});
    emitState(RoomApplicabilitiesRefreshState {m_applicabilities});
}

// Stores the thicknesses on the held room without recalculating: works and materials keep their
// amounts, and only the measures are announced.
QCoro::Task<> RoomEditBloc::on(RoomEditThicknessMeasuresChangedEvent e)
{
    traceEvent(RoomEditThicknessMeasuresChangedEvent::name);
    RoomEntity& room = heldRoom();
    room.wallThickness = e.wallThickness;
    room.ceilingThickness = e.ceilingThickness;
    room.floorThickness = e.floorThickness;
    co_await saveProjectAsEdited();
    emitState(RoomMeasuresChangedState {m_room});
}

// ---- quantities

double RoomEditBloc::countByWork(const WorkEntity& work, const RoomCatalogueSlice& catalogue) const
{
    // The answer wherever the room cannot decide: a work without a catalogue link, one the slice
    // does not contain, or one whose section is not found or has no calculation. Works entered by
    // hand keep their count this way.
    const double own = work.count.value_or(0.0);
    if (!work.settingWork || *work.settingWork <= 0)
        return own;
    const auto found = catalogue.works.constFind(*work.settingWork);
    if (found == catalogue.works.cend())
        return own;
    const SettingWorkEntity& settingWork = *found;
    const SettingApplicabilityEntity* section = nullptr;
    for (const SettingApplicabilityEntity& candidate : m_settingApplicabilities) {
        // Both uuids must be present, so a work without a section never matches a section without
        // a uuid. The first match wins.
        if (candidate.uuid && settingWork.applicability_uuid && *candidate.uuid == *settingWork.applicability_uuid) {
            section = &candidate;
            break;
        }
    }
    if (!section || !section->calc)
        return own;
    QString failure;
    const double count
        = RoomGeometry::workQuantity(section, settingWork.measurement, m_room.get(), settingWork.sill, own, failure);
    // A calculation that fails is logged but does not stop the caller; whatever count came back is
    // used.
    if (!failure.isEmpty())
        devLog(kRoomEditBlocTag, QStringLiteral("Error parsing calculations in getCountByWork: ") + failure);
    return count;
}

// The single-work form of countByWork(), which reads its own small catalogue slice. A work without
// a catalogue link asks for no ids and gets its own count back.
QCoro::Task<double> RoomEditBloc::getCountByWork(WorkEntity work)
{
    QList<qint64> ids;
    if (work.settingWork && *work.settingWork > 0)
        ids << *work.settingWork;
    const RoomCatalogueSlice catalogue = co_await readCatalogue(ids);
    const double count = countByWork(work, catalogue);
    co_return count;
}

// For a catalogue work that is not yet a line of the room: having no count of its own, it passes
// 1.0 where countByWork() passes the line's count.
double RoomEditBloc::getCount(const SettingApplicabilityEntity& applicability, const SettingWorkEntity& work) const
{
    QString failure;
    const double count
        = RoomGeometry::workQuantity(&applicability, work.measurement, m_room.get(), work.sill, 1.0, failure);
    if (!failure.isEmpty())
        devLog(kRoomEditBlocTag, QStringLiteral("Error parsing calculations in getCount: ") + failure);
    return count;
}

// Returns the reader's task directly. One slice holds the works, norms and materials for all given
// ids, so callers wait once and then calculate without further reads.
QCoro::Task<RoomCatalogueSlice> RoomEditBloc::readCatalogue(QList<qint64> settingWorkIds)
{
    return m_editorDao.readCatalogueSlice(std::move(settingWorkIds));
}

QCoro::Task<std::optional<SettingMaterialEntity>> RoomEditBloc::catalogueMaterialOf(MaterialEntity line)
{
    return m_repositories->materialRepository.getFutureSettingMaterial(std::move(line));
}

// Quantity times consumption divided by the norm's unit: for a quantity of 25, a consumption of 3
// and a unit of 10 the amount is 7.5. An absent consumption counts as 0.
std::optional<double> RoomEditBloc::normAmount(const SettingWorkMaterialEntity& norm, double quantity)
{
    // A norm per nothing (unit 0 or less) or one giving no finite amount is skipped.
    const double unit = norm.unit.value_or(0.0);
    // Written as a negation so that a unit that is not a number is turned away as well.
    if (!(unit > 0))
        return std::nullopt;
    const double amount = quantity * norm.consumption.value_or(0.0) / unit;
    if (!std::isfinite(amount))
        return std::nullopt;
    return amount;
}

// Looks for a place in a fixed order: the first held line of the material, then a line an earlier
// recalculation removed, and only then a new line. An amount of 2 on a line holding 5 makes 7.
void RoomEditBloc::addNormAmount(const SettingMaterialEntity& material, double amount)
{
    for (MaterialEntity& line : *m_materials) {
        if (sameId(line.settingMaterial, material.id)) {
            line.count = line.count.value_or(0.0) + amount;
            return;
        }
    }
    // A line a recalculation removed comes back as itself (id, uuid, invoice link).
    for (qsizetype i = 0; i < m_removedMaterials.size(); ++i) {
        // Lines the user removed are passed over here, so they are not revived.
        if (m_removedByRecalculation[static_cast<std::size_t>(i)]
            && sameId(m_removedMaterials[i].settingMaterial, material.id)) {
            MaterialEntity line = m_removedMaterials.takeAt(i);
            // Same position as in the list above; taking one without the other would attach the
            // flags to the wrong lines.
            m_removedByRecalculation.erase(m_removedByRecalculation.begin() + i);
            // Replaced, not added to: the old count belongs to the calculation that removed the
            // line.
            line.count = amount;
            m_materials->push_back(line);
            return;
        }
    }
    // A new line starts without an id of its own and takes one when the room is saved. Title, unit
    // and price are copied from the catalogue material.
    MaterialFields f;
    f.room = m_room ? m_room->id : std::nullopt;
    f.project = m_room ? m_room->project : std::nullopt;
    f.account = 0;
    f.accountUUID = QString();
    f.title = material.title;
    f.measurement = material.measurement;
    f.unit = material.unit;
    f.price = material.price;
    f.count = amount;
    f.settingMaterial = material.id;
    f.uuid = QString();
    m_materials->push_back(MaterialEntity(f));
}

// Takes a line out of the held list but remembers it: saveRoom() needs its id to delete the stored
// record, and the flag tells addNormAmount() whether it may bring the line back. A bad index
// throws before either list changes.
void RoomEditBloc::removeMaterialAt(int index, bool byRecalculation)
{
    m_removedMaterials.push_back(at(*m_materials, index));
    m_removedByRecalculation.push_back(byRecalculation);
    m_materials->removeAt(index);
}

// Recalculates each work's quantity from the room and rebuilds the material lines that norms feed.
// Those lines are set to 0, filled again work by work, and removed if nothing arrives. With one
// norm of 0.5 per unit, a work going from 10 to 12 takes its material line from 5 to 6.
QCoro::Task<> RoomEditBloc::calculate()
{
    if (!m_room)
        co_return;
    // Each catalogue id is asked for once, however many works use it.
    QList<qint64> ids;
    for (const WorkEntity& work : *m_works)
        if (work.settingWork && *work.settingWork > 0 && !ids.contains(*work.settingWork))
            ids << *work.settingWork;
    const RoomCatalogueSlice catalogue = co_await readCatalogue(ids);
    // Checked again because the catalogue read is a wait.
    if (!m_room)
        co_return;
    // Only the lines that norms feed are rebuilt: the first line of every material a
    // norm of a found catalogue work names. Any other line (one the user added by hand,
    // a second line of a material) keeps its count and stays.
    QSet<qint64> normMaterials;
    // A norm without a positive unit claims no line, since normAmount() gives nothing for it: the
    // line would be zeroed, never refilled and then removed.
    for (const WorkEntity& work : *m_works)
        if (work.settingWork && catalogue.works.contains(*work.settingWork))
            for (const SettingWorkMaterialEntity& norm : catalogue.norms.value(*work.settingWork))
                if (norm.unit.value_or(0.0) > 0 && catalogue.materials.contains(norm.settingMaterial.value_or(0)))
                    normMaterials.insert(norm.settingMaterial.value_or(0));
    QList<double> before;
    QList<bool> fed;
    QSet<qint64> firstSeen;
    // Notes each line's old count and whether norms feed it, by position. For lines of materials
    // A, A and B with norms naming only A, `fed` becomes true, false, false.
    for (MaterialEntity& line : *m_materials) {
        const bool first = line.settingMaterial && !firstSeen.contains(*line.settingMaterial);
        if (line.settingMaterial)
            firstSeen.insert(*line.settingMaterial);
        fed << (first && normMaterials.contains(*line.settingMaterial));
        before << line.count.value_or(0.0);
        // Starts at 0 because addNormAmount() adds to what the line holds.
        if (fed.back())
            line.count = 0.0;
    }
    // What the norms found now gave at the works' previous quantities, per material.
    QHash<qint64, double> explained;
    QStringList unlinked;
    for (WorkEntity& work : *m_works) {
        // Calculated from the new measures while work.count still holds the previous quantity,
        // which is needed further down in this turn.
        const double quantity = countByWork(work, catalogue);
        if (work.settingWork && catalogue.works.contains(*work.settingWork)) {
            for (const SettingWorkMaterialEntity& norm : catalogue.norms.value(*work.settingWork)) {
                const auto material = catalogue.materials.constFind(norm.settingMaterial.value_or(0));
                if (material == catalogue.materials.cend())
                    continue;
                if (const std::optional<double> amount = normAmount(norm, quantity))
                    addNormAmount(*material, *amount);
                // The same norm at the previous quantity. With a norm of 0.5, a previous quantity
                // of 10 and a new one of 12, the line receives 6 and 5 is noted as explained.
                if (const std::optional<double> amount = normAmount(norm, work.count.value_or(0.0)))
                    explained[*material->id] += *amount;
            }
        } else if (work.settingWork && *work.settingWork > 0) {
            // The work points to a catalogue entry that was not found, so its norms are unknown;
            // it is collected for the log and for the rescue of amounts below.
            unlinked << QStringLiteral("%1 \"%2\"").arg(*work.settingWork).arg(work.title.value_or(QString()));
        }
        // Overwritten last, once every norm has used the old value.
        work.count = quantity;
    }
    // Has to run before lines are removed: `before` and `fed` go by position, which still fits
    // because new lines were only appended. Run later, it could not save a line already dropped at
    // 0.
    if (!unlinked.isEmpty())
        keepUnexplainedAmounts(before, fed, explained, unlinked);
    // Lines the norms feed and that came out at 0 or less go; a line that was not held
    // before (a norm's new line) has no entry in `fed` and is fed by definition.
    for (int i = 0, held = 0; i < m_materials->size(); ++held) {
        const bool normLine = held >= fed.size() || fed[held];
        const std::optional<double> count = (*m_materials)[i].count;
        // A line with an absent count is left alone, and the removal is marked as a
        // recalculation's so that a later one can restore the line.
        if (normLine && count && *count <= 0)
            removeMaterialAt(i, true);
        else
            ++i;
    }
    // Last, because the heading totals are taken from the work counts that were just replaced.
    updateApplicabilities();
}

// Gives fed lines back the part of their old amount that known norms did not account for. If a
// line held 15, known norms explain 10 of it and the recalculation gave 12, the remaining 5 is
// added and the line ends at 17. `explained` is a copy, so removing entries does not touch the
// caller's map.
void RoomEditBloc::keepUnexplainedAmounts(
    const QList<double>& before, const QList<bool>& fed, QHash<qint64, double> explained, const QStringList& unlinked)
{
    // The norms of a work whose catalogue work is gone cannot be read, so the part of
    // a line's amount that the remaining norms do not explain may be theirs: it stays.
    // Lines no norm feeds kept their whole count already.
    int kept = 0;
    // Lines appended by the recalculation lie beyond `before`; they had no earlier amount to keep.
    for (qsizetype i = 0; i < before.size() && i < m_materials->size(); ++i) {
        if (!fed[i])
            continue;
        MaterialEntity& line = (*m_materials)[i];
        double share = before[i];
        if (line.settingMaterial) {
            share -= explained.value(*line.settingMaterial, 0.0);
            explained.remove(*line.settingMaterial); // only the first line of a material takes norm amounts
        }
        // Drops negative shares and rounding remains. The limit grows with the line: at an old
        // amount of 200 a share up to 0.0000002 is ignored.
        if (share <= 1e-9 * std::max(1.0, std::abs(before[i])))
            continue;
        line.count = line.count.value_or(0.0) + share;
        ++kept;
    }
    devLog(kRoomEditBlocTag,
        QStringLiteral("calculate: catalogue works not found for work lines %1; %2 material lines keep their amounts")
            .arg(unlinked.join(QStringLiteral(", ")))
            .arg(kept));
}

// Derives the heading totals from the full work list. It must follow every change to the works,
// because saveRoom() adds up the headings, not the works.
void RoomEditBloc::updateApplicabilities()
{
    ProjectTotals::applyHeadingTotals(*m_applicabilities, *m_works);
}

QCoro::Task<> RoomEditBloc::on(RoomEditCalculateEvent)
{
    // Sets the flag directly: a recalculation counts as an edit of the room, but the project
    // record is not written here.
    m_hasEdits = true;
    co_await calculate();
    emitState(RoomMaterialsRefreshState {m_materials});
    emitState(RoomWorksRefreshState {m_works});
    emitState(RoomWorksEditRefreshState {});
    emitState(RoomEditWorkRefreshState {m_room});
    emitState(RoomApplicabilitiesRefreshState {m_applicabilities});
}

// ---- works and materials

QCoro::Task<> RoomEditBloc::addWorkNorms(SettingWorkEntity work, double quantity)
{
    // Norms are looked up by the catalogue id, so a work without one has nothing to add.
    if (!work.id)
        co_return;
    const qint64 workId = *work.id;
    const QList<qint64> oneWork(1, workId);
    const RoomCatalogueSlice catalogue = co_await readCatalogue(oneWork);
    for (const SettingWorkMaterialEntity& norm : catalogue.norms.value(workId)) {
        const auto material = catalogue.materials.constFind(norm.settingMaterial.value_or(0));
        if (material == catalogue.materials.cend())
            continue;
        // A stored line the user removed stays removed.
        bool userRemoved = false;
        // Only a line that has an id blocks its material; one the user removed before it was ever
        // stored does not.
        for (qsizetype i = 0; i < m_removedMaterials.size(); ++i)
            if (!m_removedByRecalculation[static_cast<std::size_t>(i)] && m_removedMaterials[i].id
                && sameId(m_removedMaterials[i].settingMaterial, material->id))
                userRemoved = true;
        if (userRemoved)
            continue;
        if (const std::optional<double> amount = normAmount(norm, quantity))
            addNormAmount(*material, *amount);
    }
}

// Translates an index within one section and type into a position in the full list. If the works
// belong to sections S, T and S and share a type, index 1 of section S is position 2. An absent
// uuid compares as an empty string and an absent type as -1.
int RoomEditBloc::workIndex(const QString& applicabilityUuid, qint64 type, int index) const
{
    int seen = 0;
    for (int i = 0; i < m_works->size(); ++i) {
        const WorkEntity& work = (*m_works)[i];
        if (work.applicability_uuid.value_or(QString()) == applicabilityUuid && work.type.value_or(-1) == type) {
            if (seen == index)
                return i;
            ++seen;
        }
    }
    fail("work index out of range");
}

QCoro::Task<> RoomEditBloc::on(RoomEditWorkAddEvent e)
{
    // An event without a catalogue work adds no line but still marks the edit and announces the
    // lists.
    if (e.settingWork) {
        const SettingWorkEntity& settingWork = *e.settingWork;
        WorkFields f;
        f.title = settingWork.title;
        f.type = settingWork.type;
        f.step = settingWork.step;
        f.applicability = settingWork.applicability;
        f.applicability_uuid = settingWork.applicability_uuid;
        f.settingWork = settingWork.id;
        // Measurement, price and count are those of the event, which may differ from the
        // catalogue's; the other fields come from the catalogue work.
        f.measurement = e.measurement;
        f.price = e.price;
        f.priceExec = settingWork.priceExec;
        f.count = e.count;
        f.report = 0;
        f.reportUUID = f.reportUUIDExec = f.uuid = f.roomUUID = f.projectUUID = QString();
        const WorkEntity line(f);
        // The norms go first: if reading them fails, the exception leaves the work list without
        // the new line.
        co_await addWorkNorms(settingWork, e.count);
        m_works->push_back(line);
        updateApplicabilities();
    }
    co_await saveProjectAsEdited();
    emitState(RoomMaterialsRefreshState {m_materials});
    emitState(RoomWorksRefreshState {m_works});
    emitState(RoomEditWorkRefreshState {m_room});
    emitState(RoomApplicabilitiesRefreshState {m_applicabilities});
}

// Adds every work of a catalogue group as its own line, each with its own quantity and norms.
// Members that use the same material add up on one line, because addNormAmount() looks for a held
// line first.
QCoro::Task<> RoomEditBloc::on(RoomEditWorkGroupAddEvent e)
{
    const QList<SettingWorkEntity> members
        = co_await m_repositories->settingWorkRepository.getChildrenSettingWorks(e.group);
    for (const SettingWorkEntity& member : members) {
        const std::optional<SettingApplicabilityEntity> section
            = co_await m_repositories->settingApplicabilityRepository.getByUUID(
                member.applicability_uuid.value_or(QString()));
        // The entered count holds only for members measured like the group. For a count of 30, a
        // member with the same measurement gets 30, another gets what the room's measures give,
        // and one whose section is not found stays at 1.
        double quantity = 1.0;
        if (member.measurement == e.measurement)
            quantity = e.count;
        else if (section)
            quantity = getCount(*section, member);
        WorkFields f;
        f.title = member.title;
        f.type = member.type;
        f.step = member.step;
        f.applicability = member.applicability;
        f.applicability_uuid = member.applicability_uuid;
        f.settingWork = member.id;
        f.measurement = member.measurement;
        f.price = member.price;
        f.priceExec = member.priceExec;
        f.count = quantity;
        f.report = 0;
        f.reportExec = 0;
        f.room = 0;
        f.reportUUID = f.reportUUIDExec = f.uuid = f.roomUUID = f.projectUUID = QString();
        m_works->push_back(WorkEntity(f));
        co_await addWorkNorms(member, quantity);
    }
    // Once after the loop is enough, as the totals are built from the whole list.
    updateApplicabilities();
    co_await saveProjectAsEdited();
    emitState(RoomMaterialsRefreshState {m_materials});
    emitState(RoomEditWorkRefreshState {m_room});
    emitState(RoomWorksRefreshState {m_works});
    emitState(RoomApplicabilitiesRefreshState {m_applicabilities});
}

// Creates a catalogue work and a room line that points to it. The catalogue entry is stored at
// once and stays even if the room's edits are discarded. No norms are created with it, so the
// materials do not change.
QCoro::Task<> RoomEditBloc::on(RoomEditWorkAddNewEvent e)
{
    SettingWorkFields s;
    s.isGroup = 0;
    s.title = e.title;
    s.type = e.type;
    s.measurement = e.measurement;
    s.price = e.price;
    s.priceExec = e.price;
    s.applicability = 0;
    s.applicability_uuid = e.applicabilityUuid;
    s.isTop = 0;
    s.sill = 0;
    s.isDefault = 0;
    s.uuid = QString();
    // Stored as every catalogue change: a uuid, the edit mark and version 1.
    SettingWorkEntity fresh(s);
    const SettingWorkEntity settingWork
        = co_await m_repositories->settingWorkRepository.saveSettingWork(std::move(fresh));
    // The line needs the id storage has given, which is why the catalogue work is saved first. A 0
    // counts as no link, since the quantity code asks for ids above 0.
    const qint64 settingWorkId = settingWork.id.value_or(0);
    WorkFields f;
    f.title = e.title;
    f.type = e.type;
    f.applicability = 0;
    f.applicability_uuid = e.applicabilityUuid;
    f.settingWork = settingWorkId;
    f.measurement = e.measurement;
    f.price = e.price;
    f.count = e.count;
    f.report = 0;
    f.reportUUID = f.reportUUIDExec = f.uuid = f.roomUUID = f.projectUUID = QString();
    m_works->push_back(WorkEntity(f));
    updateApplicabilities();
    co_await saveProjectAsEdited();
    emitState(RoomMaterialsRefreshState {m_materials});
    emitState(RoomApplicabilitiesRefreshState {m_applicabilities});
    emitState(RoomWorksRefreshState {m_works});
    emitState(RoomWorksEditRefreshState {});
}

// Changes price and count of one work and moves the material lines by the difference only. At a
// rate of 0.5 and a count going from 10 to 14, a line of 9 becomes 9 - 5 + 7 = 11, so an extra
// amount the user put on it survives.
QCoro::Task<> RoomEditBloc::on(RoomEditWorkEditEvent e)
{
    int index = workIndex(e.applicabilityUuid, e.type, e.index);
    // A copy, because the old count is still needed after the catalogue read.
    const WorkEntity work = (*m_works)[index];
    const double oldCount = work.count.value_or(0.0);
    const double newCount = e.count;
    if (work.settingWork && *work.settingWork > 0) {
        const qint64 workId = *work.settingWork;
        const QList<qint64> oneWork(1, workId);
        const RoomCatalogueSlice catalogue = co_await readCatalogue(oneWork);
        for (const SettingWorkMaterialEntity& norm : catalogue.norms.value(workId)) {
            const auto material = catalogue.materials.constFind(norm.settingMaterial.value_or(0));
            if (material == catalogue.materials.cend())
                continue;
            // The amount for a quantity of 1, which can then be multiplied by the old and the new
            // count.
            const std::optional<double> rate = normAmount(norm, 1.0);
            if (!rate)
                continue;
            auto line = std::find_if(m_materials->begin(), m_materials->end(),
                [&](const MaterialEntity& m) { return sameId(m.settingMaterial, material->id); });
            // A held line is adjusted even down to 0 and is not removed here. Without a line, one
            // is added for the full new amount, but only if the new count is above 0.
            if (line != m_materials->end())
                line->count = line->count.value_or(0.0) - oldCount * *rate + newCount * *rate;
            else if (newCount > 0)
                addNormAmount(*material, newCount * *rate);
        }
        // Found again from the event's own numbering, as the earlier position was taken before the
        // wait.
        index = workIndex(e.applicabilityUuid, e.type, e.index);
    }
    WorkEntity& held = (*m_works)[index];
    held.price = e.price;
    held.count = e.count;
    updateApplicabilities();
    co_await saveProjectAsEdited();
    emitState(RoomMaterialsRefreshState {m_materials});
    emitState(RoomWorksRefreshState {m_works});
    emitState(RoomWorksEditRefreshState {});
    emitState(RoomEditWorkRefreshState {m_room});
    emitState(RoomApplicabilitiesRefreshState {m_applicabilities});
}

QCoro::Task<> RoomEditBloc::on(RoomEditWorkDelete e)
{
    // Copied before the catalogue read; a bad index throws here, while nothing has changed yet.
    const WorkEntity work = (*m_works)[workIndex(e.applicabilityUuid, e.type, e.index)];
    if (work.settingWork && *work.settingWork > 0) {
        const qint64 workId = *work.settingWork;
        const QList<qint64> oneWork(1, workId);
        const RoomCatalogueSlice catalogue = co_await readCatalogue(oneWork);
        if (catalogue.works.contains(workId)) {
            for (const SettingWorkMaterialEntity& norm : catalogue.norms.value(workId)) {
                const auto material = catalogue.materials.constFind(norm.settingMaterial.value_or(0));
                if (material == catalogue.materials.cend())
                    continue;
                // The position moves on only when nothing was removed, because the next line
                // slides into the gap. The removals carry the user's mark, so addWorkNorms() does
                // not bring a stored line back.
                for (int i = 0; i < m_materials->size();) {
                    if (sameId((*m_materials)[i].settingMaterial, material->id))
                        removeMaterialAt(i, false);
                    else
                        ++i;
                }
            }
        }
    }
    // The position is worked out again after the wait, and the work goes only after its norms have
    // been dealt with.
    m_works->removeAt(workIndex(e.applicabilityUuid, e.type, e.index));
    updateApplicabilities();
    co_await saveProjectAsEdited();
    emitState(RoomMaterialsRefreshState {m_materials});
    emitState(RoomApplicabilitiesRefreshState {m_applicabilities});
    emitState(RoomWorksRefreshState {m_works});
}

// The position in this list is the measurement number. Without localizations the list is empty,
// and callers then fall back to the piece unit.
QStringList RoomEditBloc::materialUnits() const
{
    const std::shared_ptr<AppLocalizations> localizations = loadSystemAppLocalizations();
    return localizations ? getMeasurementMaterialByL10n(*localizations) : QStringList();
}

QCoro::Task<> RoomEditBloc::on(RoomEditMaterialAddEvent e)
{
    MaterialFields f;
    f.account = 0;
    f.accountUUID = QString();
    f.title = e.settingMaterial.title;
    f.measurement = e.measurement;
    f.unit = e.unit;
    f.count = e.count;
    f.price = e.price;
    f.settingMaterial = e.settingMaterial.id;
    f.uuid = QString();
    // Appended even when the material already has a line. calculate() then lets norms feed only
    // the first of them, so the amount entered here is not overwritten if it stands second.
    m_materials->push_back(MaterialEntity(f));
    co_await saveProjectAsEdited();
    emitState(RoomMaterialsRefreshState {m_materials});
}

QCoro::Task<> RoomEditBloc::on(RoomEditMaterialAddNewEvent e)
{
    const QStringList units = materialUnits();
    // The number must lie between 0 and 10 and inside the list; a measurement of 12, for example,
    // gives the piece unit.
    const QString unit = e.measurement >= 0 && e.measurement <= 10 && e.measurement < units.size()
        ? units.at(static_cast<qsizetype>(e.measurement))
        : kPieceUnit;
    SettingMaterialFields s;
    s.title = e.title;
    s.measurement = e.measurement;
    s.price = e.price;
    s.unit = unit;
    s.code = s.uri = s.brand = s.breadcrumbs = s.uuid = QString();
    // Stored as every catalogue change, so that it reaches the server and the other
    // devices: a uuid, the edit mark and version 1.
    SettingMaterialEntity fresh(s);
    // Saved before the line is built, because the line takes the new catalogue id. Like a new
    // catalogue work, the entry outlives a discarded edit.
    const SettingMaterialEntity settingMaterial
        = co_await m_repositories->settingMaterialRepository.saveSettingMaterial(std::move(fresh));
    const qint64 settingMaterialId = settingMaterial.id.value_or(0);
    MaterialFields f;
    f.accountUUID = QString();
    f.title = e.title;
    f.measurement = e.measurement;
    f.count = e.count;
    f.price = e.price;
    f.unit = unit;
    f.settingMaterial = settingMaterialId;
    f.uuid = QString();
    m_materials->push_back(MaterialEntity(f));
    co_await saveProjectAsEdited();
    emitState(RoomMaterialsRefreshState {m_materials});
}

QCoro::Task<> RoomEditBloc::on(RoomEditMaterialEditEvent e)
{
    // Set before the lookup, so the catalogue search sees the line with its new measurement. The
    // checked access also rejects a bad index before anything is written.
    at(*m_materials, e.index).measurement = e.measurement;
    const MaterialEntity before = (*m_materials)[e.index];
    const std::optional<SettingMaterialEntity> catalogue
        = co_await m_repositories->materialRepository.getFutureSettingMaterial(before);
    const QStringList units = materialUnits();
    // The reference is taken only after the wait, so that it points into the list as it is now.
    MaterialEntity& line = at(*m_materials, e.index);
    // The catalogue's unit wins only if it is one of the localized units; otherwise the
    // measurement number picks the unit.
    if (catalogue && catalogue->unit && !catalogue->unit->isEmpty() && units.contains(*catalogue->unit))
        line.unit = catalogue->unit;
    else
        line.unit = e.measurement >= 0 && e.measurement < units.size() ? units.at(static_cast<qsizetype>(e.measurement))
                                                                       : kPieceUnit;
    line.price = e.price;
    line.count = e.count;
    const MaterialEntity written = line;
    // A line already in storage is updated at once, while one without an id waits for the room to
    // be saved.
    if (written.id)
        co_await m_repositories->materialRepository.updateMaterial(written);
    co_await saveProjectAsEdited();
    emitState(RoomMaterialsRefreshState {m_materials});
}

QCoro::Task<> RoomEditBloc::on(RoomEditMaterialDeleteEvent e)
{
    // Marked as the user's removal, so a recalculation does not restore this line; its stored
    // record goes when the room is saved.
    removeMaterialAt(e.index, false);
    co_await saveProjectAsEdited();
    emitState(RoomMaterialsRefreshState {m_materials});
}

QCoro::Task<> RoomEditBloc::on(RoomEditMaterialDeleteAllEvent)
{
    // Index 0 each time, since the remaining lines move up after every removal.
    while (!m_materials->isEmpty())
        removeMaterialAt(0, false);
    co_await saveProjectAsEdited();
    emitState(RoomMaterialsRefreshState {m_materials});
}

// ---- openings and outlines

QCoro::Task<> RoomEditBloc::on(RoomEditComplexInitEvent e)
{
    traceEvent(RoomEditComplexInitEvent::name);
    if (e.index) {
        // Hands out a copy, so the held outline stays unchanged until the save event brings the
        // edited one back.
        emitState(RoomEditComplexInitState {std::make_shared<ComplexEntity>(at(*m_complexes, *e.index))});
        co_return;
    }
    ComplexFields f;
    f.data = QStringLiteral("{}");
    f.room = 0;
    f.aX = 0.0;
    f.aY = 0.0;
    // A new outline starts at the room's height, or at 0 when there is none. It joins the held
    // list only through the save event.
    f.height = m_room ? m_room->height.value_or(0.0) : 0.0;
    f.squareFloor = f.squareWall = f.squareCeiling = f.perimeterFloor = f.perimeterWall = f.perimeterCeiling = 0.0;
    f.uuid = QString();
    emitState(RoomEditComplexInitState {std::make_shared<ComplexEntity>(f)});
}

QCoro::Task<> RoomEditBloc::on(RoomEditComplexSaveEvent e)
{
    traceEvent(RoomEditComplexSaveEvent::name);
    // With an index the outline replaces the held one, without it the outline is appended.
    if (e.index)
        at(*m_complexes, *e.index) = e.complex;
    else
        m_complexes->push_back(e.complex);
    if (e.isComplex && m_room)
        m_room->type = 1;
    // Refreshes the room's measures only; works and materials keep their amounts until a
    // calculation is requested.
    updateComplexMeasures();
    co_await saveProjectAsEdited();
    emitState(RoomMeasuresChangedState {m_room});
    emitState(RoomComplexRefreshState {});
}

QCoro::Task<> RoomEditBloc::on(RoomComplexDeleteEvent e)
{
    const ComplexEntity complex = at(*m_complexes, e.index);
    // Remembered for the discard event, because the stored record is deleted right away and not at
    // the save.
    m_deletedComplexes.push_back(complex);
    if (complex.id)
        co_await m_repositories->complexRepository.deleteComplexById(*complex.id);
    // Only after storage has answered, so a failed delete leaves the outline in the list.
    m_complexes->removeAt(e.index);
    updateComplexMeasures();
    co_await saveProjectAsEdited();
    emitState(RoomMeasuresChangedState {m_room});
    emitState(RoomComplexRefreshState {});
}

QCoro::Task<> RoomEditBloc::on(ComplexDoNotSaveExitEvent)
{
    traceEvent(ComplexDoNotSaveExitEvent::name);
    // Nothing has to be taken back, as the outline was edited as a copy.
    emitState(ComplexDoNotSaveExitState {});
    co_return;
}

QCoro::Task<> RoomEditBloc::on(RoomHolesDeleteEvent e)
{
    traceEvent(RoomHolesDeleteEvent::name);
    const HoleEntity hole = at(*m_holes, e.index);
    // Kept whole, so that the discard event can insert the hole again.
    m_deletedHoles.push_back(hole);
    co_await m_repositories->holeRepository.deleteHoleById(hole.id.value_or(0));
    m_holes->removeAt(e.index);
    // After the removal, so the hole's area no longer counts in the room's measures.
    updateHoleMeasures();
    co_await saveProjectAsEdited();
    emitState(RoomMeasuresChangedState {m_room});
    emitState(RoomHolesRefreshState {m_holes});
    emitState(RoomComplexRefreshState {});
}

QCoro::Task<> RoomEditBloc::on(RoomHolesCopyEvent e)
{
    traceEvent(RoomHolesCopyEvent::name);
    HoleEntity copy = at(*m_holes, e.index);
    // Without id and uuid the copy is inserted as a record of its own instead of standing for the
    // original.
    copy.id.reset();
    copy.uuid.reset();
    copy.save();
    m_hasEdits = true;
    // The id from storage is put on the copy before it enters both lists; the discard event
    // deletes inserted holes by that id.
    copy.id = co_await m_repositories->holeRepository.insertHole(copy);
    m_holes->push_back(copy);
    m_insertedHoles.push_back(copy);
    updateHoleMeasures();
    emitState(RoomMeasuresChangedState {m_room});
    emitState(RoomHolesRefreshState {m_holes});
    emitState(RoomComplexRefreshState {});
}

QCoro::Task<> RoomEditBloc::on(RoomHolesEditSaveEvent e)
{
    traceEvent(RoomHolesEditSaveEvent::name);
    HoleEntity hole = e.hole;
    // A new hole is tied to the held room, inserted at once and logged for the discard event. An
    // existing one is replaced in the list and updated in storage.
    if (!e.index) {
        hole.room = m_room ? m_room->id : std::nullopt;
        hole.id = co_await m_repositories->holeRepository.insertHole(hole);
        m_holes->push_back(hole);
        m_insertedHoles.push_back(hole);
    } else {
        // Checked access first: a bad index throws before the stored record is changed.
        at(*m_holes, *e.index) = hole;
        co_await m_repositories->holeRepository.updateHole(hole);
    }
    updateHoleMeasures();
    co_await saveProjectAsEdited();
    emitState(RoomMeasuresChangedState {m_room});
    emitState(RoomHolesRefreshState {m_holes});
    emitState(RoomComplexRefreshState {});
}

// Reverses the hole and outline changes that went straight to storage. The held lists are not
// restored here; the next init event fills them anew.
QCoro::Task<> RoomEditBloc::on(RoomDoNotSaveEvent)
{
    traceEvent(RoomDoNotSaveEvent::name);
    // Deleted holes go back before inserted ones are deleted. A hole that was both added and
    // deleted during this edit is in both lists, and the opposite order would leave it in storage.
    const QList<HoleEntity> deletedHoles = m_deletedHoles;
    for (HoleEntity hole : deletedHoles)
        co_await m_repositories->holeRepository.insertHole(hole);
    const QList<ComplexEntity> deletedComplexes = m_deletedComplexes;
    for (ComplexEntity complex : deletedComplexes)
        if (complex.id)
            co_await m_repositories->complexRepository.insertComplex(complex);
    const QList<HoleEntity> insertedHoles = m_insertedHoles;
    for (const HoleEntity& hole : insertedHoles)
        if (hole.id)
            co_await m_repositories->holeRepository.deleteHoleById(*hole.id);
    emitState(RoomDoNotSaveState {});
}

// ---- save

QCoro::Task<RoomPtr> RoomEditBloc::saveRoom()
{
    if (!m_room)
        co_return RoomPtr {};
    // Everything is gathered in a copy, totals included, so a save that fails leaves the held room
    // and lists as they were.
    RoomEditorDao::RoomSave bundle;
    bundle.room = *m_room;
    double workCount = 0;
    double workSum = 0;
    // The work totals are the sums over the headings: counts of 2 and 1 with sums of 300 and 50
    // give 3 and 350. They are right only if updateApplicabilities() ran after the last change to
    // the works.
    for (const ApplicabilityEntity& heading : *m_applicabilities) {
        workCount += static_cast<double>(heading.count.value_or(0));
        workSum += heading.sum.value_or(0.0);
    }
    bundle.room.workCount = workCount;
    bundle.room.workSum = workSum;
    // The number of material lines, not the sum of their amounts.
    bundle.room.materialCount = static_cast<double>(m_materials->size());
    bundle.room.materialSum = MaterialEntity::totalCost(*m_materials);
    bundle.holes = *m_holes;
    bundle.complexes = *m_complexes;
    bundle.applicabilities = *m_applicabilities;
    bundle.works = *m_works;
    bundle.materials = *m_materials;
    for (const MaterialEntity& line : m_removedMaterials)
        if (line.id)
            bundle.removedMaterialIds << *line.id;
    const RoomEditorDao::RoomSave written = co_await m_editorDao.saveRoom(std::move(bundle));
    // Stored: the held records take their ids, uuids and links.
    *m_room = written.room;
    *m_holes = written.holes;
    *m_complexes = written.complexes;
    *m_applicabilities = written.applicabilities;
    *m_works = written.works;
    *m_materials = written.materials;
    RoomPtr room = m_room;
    co_return room;
}

// Keeps the title of a saved room as a preset for later searches, unless it is empty or the prefix
// lookup already finds a preset for it.
QCoro::Task<> RoomEditBloc::saveSettingRoom(RoomPtr room)
{
    if (!room || !room->title || room->title->isEmpty())
        co_return;
    const bool known = co_await m_editorDao.hasRoomPresetStartingWith(*room->title);
    if (known)
        co_return;
    SettingRoomFields f;
    f.title = room->title;
    f.uuid = room->uuid;
    f.dateUpdate = room->dateUpdate;
    const SettingRoomEntity preset(f);
    co_await m_repositories->settingRoomRepository.insertSettingRoom(preset);
}

QCoro::Task<> RoomEditBloc::on(RoomEditSaveEvent)
{
    traceEvent(RoomEditSaveEvent::name);
    // A title of nothing but spaces counts as empty. Without a held room the same state is
    // emitted.
    if (!m_room || m_room->title.value_or(QString()).trimmed().isEmpty()) {
        emitState(RoomEditValidationErrorState {QStringLiteral("title_empty"), std::nullopt});
        co_return;
    }
    // A size that is no positive number within the plausible range never reaches storage.
    if (const std::optional<RoomSizeRule::Fault> fault = RoomSizeRule::firstFault(*m_room, m_unreadableSize)) {
        emitState(RoomEditValidationErrorState {QStringLiteral("size_invalid"), *fault});
        co_return;
    }
    // Comes after both checks, so a rejected save does not take the screen back to its starting
    // state.
    emitState(RoomEditInitBefore {});
    QString error;
    // Caught here and not left to onEvent(), which would only log the failure: the screen would
    // then wait in the starting state without an answer. The edit flag stays set after a failure,
    // so the changes still count as unsaved.
    try {
        co_await saveRoom();
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    }
    if (!error.isEmpty()) {
        devLog(kRoomEditBlocTag, QStringLiteral("RoomEditSaveEvent failed: ") + error);
        emitState(RoomEditSaveErrorState {error});
        co_return;
    }
    // The preset is a convenience: its failure never fails the save.
    try {
        co_await saveSettingRoom(m_room);
    } catch (const std::exception& failure) {
        devLog(kRoomEditBlocTag, QStringLiteral("room preset not stored: ") + QString::fromUtf8(failure.what()));
    }
    // Cleared only once the room is stored; a preset that could not be stored does not prevent
    // this.
    m_hasEdits = false;
    // The refreshed room, now with its stored ids, goes out before the notice that the save is
    // done.
    emitState(RoomEditRefreshState {m_room});
    emitState(RoomEditSaveState {});
}
