/*
 * Collects room measures, holes and picked works step by step in one immutable state, prices them
 * for the summary, and turns them into a stored project. Each setter copies the part it changes
 * and emits a new state, so listeners never see a half-made edit. Summary and commit both take
 * their quantities from computeCountFor, which rests on roomGeometry, so the shown and the stored
 * work sums follow the same arithmetic. Committing builds the records in memory from a snapshot,
 * hands them to the writer, and then refreshes heading counts and the wizard-shown preference.
 */
#include "cubit/wizard/wizard_cubit.h"

#include "core/services/interface_texts.h"
#include "l10n/app_localizations.h"

#include "core/helpers/room_geometry.h"
#include "core/services/project_totals.h"
#include "data/services/setting_room_service.h"
#include "data/services/setting_work_service.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/date_time_value.h"
#include "ground/dev_log.h"

#include <QHash>

#include <cmath>

namespace {

const QString kWizardCubitTag = QStringLiteral("WizardCubit");
const QString kDefaultRoomTitle = QStringLiteral("Помещение 1");

// An unset figure counts as 0, so sums over incomplete entities still give a number.
double orZero(const std::optional<double>& v)
{
    return v.value_or(0.0);
}

// Type 0 is a window and 1 a door, as addWindow and addDoor pass them; the depth goes into the
// hole's length field. Id and uuid stay blank until buildRecords makes its own copies.
HoleEntity wizardHole(qint64 type, double width, double height, double depth, bool sill)
{
    HoleEntity hole;
    hole.room = 0;
    hole.type = type;
    hole.doorType = 0;
    hole.length = depth;
    hole.width = width;
    hole.height = height;
    hole.doorWidth = 0.0;
    hole.doorHeight = 0.0;
    hole.sill = sill ? 1 : 0;
    hole.uuid = QString();
    return hole;
}

// Counts rounded up after the noise of double sums is snapped away.
qint64 roundUpCount(double value)
{
    // Without the inner rounding, 3.0000000001 would become 4; here it is first rounded to 3 and
    // stays 3, while 2.2 still goes up to 3. The cast needs a finite value within the range of
    // qint64.
    return static_cast<qint64>(std::ceil(std::round(value * 1e9) / 1e9));
}

ProjectEntity newProject(const RoomEntity& room)
{
    // Only the title, creation date and floor area carry real content at this point. buildRecords
    // overwrites the counts and sums once works and materials are known.
    ProjectEntity p;
    // Titled in the interface language in use.
    p.title = interfaceTexts()->wizard_project_title();
    p.isDemo = 0;
    p.hasContract = 0;
    p.entrance = 0;
    p.floor = 0;
    p.lift = 0;
    p.status = 0;
    const QString empty;
    p.street = empty;
    p.house = empty;
    p.housing = empty;
    p.flat = empty;
    p.passportSeries = empty;
    p.passportNumber = empty;
    p.passportIssued = empty;
    p.passportDate = empty;
    p.passportCode = empty;
    p.clientName = empty;
    p.clientPhone = empty;
    p.clientEmail = empty;
    p.contractNum = QStringLiteral("0");
    p.contractDate = QStringLiteral("0");
    p.percent = 0;
    p.percentExec = 0;
    p.percentMaterial = 0;
    p.boostCoefficient = 0;
    p.workCount = 0;
    p.materialCount = 0;
    p.photo = empty;
    p.uuid = empty;
    p.dateCreate = DateTimeValue::now();
    p.version = 1;
    p.isEdited = 1;
    p.projectSquare = orZero(room.squareFloor);
    return p;
}

// Marks a running commit as a handler of the holder, so that closing the wizard
// while it runs deletes the holder only after it ends.
struct RunningHandler {
    // Runs from the destructor, so an early co_return or an exception reaches it too. It must hold
    // a callable, because an empty std::function would throw inside the destructor, and the guard
    // must not be copied, or it would run twice.
    std::function<void()> finish;
    ~RunningHandler() { finish(); }
};

} // namespace

// The preference storage may be null; runCommit tests it before use. The state starts without
// sections until initialize has run.
WizardCubit::WizardCubit(DatabaseProvider& provider, std::shared_ptr<PreferenceStorage> preferences)
    : Cubit<WizardState>(WizardState {})
    , m_provider(provider)
    , m_sections(provider)
    , m_norms(provider)
    , m_materials(provider)
    , m_headings(provider)
    , m_writer(provider)
    , m_preferences(std::move(preferences))
{
}

// Each lookup keeps its service in its own frame: the database provider outlives
// the holder, and the holder is not touched once the lookup runs.
QCoro::Task<QList<SettingRoomEntity>> WizardCubit::searchRoomPresets(QString text)
{
    SettingRoomService rooms(m_provider);
    QList<SettingRoomEntity> found = co_await rooms.search(std::move(text));
    co_return found;
}

// The arguments are taken by value because a coroutine keeps its parameters in its own frame;
// references could dangle once the lookup suspends and the caller has gone on.
QCoro::Task<QList<SettingWorkEntity>> WizardCubit::searchWorks(
    std::optional<QString> applicabilityUuid, qint64 type, std::optional<QString> text, std::optional<qint64> isGroup)
{
    SettingWorkService works(m_provider);
    QList<SettingWorkEntity> found
        = co_await works.search(std::move(applicabilityUuid), type, std::move(text), std::move(isGroup));
    co_return found;
}

QCoro::Task<> WizardCubit::initialize()
{
    // Paired with the guard on the next line, and both come before the first co_await, so the
    // holder is marked busy before control can return to the caller.
    handlerStarted();
    RunningHandler running {[this] { handlerFinished(); }};
    QList<SettingApplicabilityEntity> sections;
    try {
        sections = co_await m_sections.getAllSettingApplicabilities();
    } catch (const std::exception& e) {
        // A failed read emits nothing, so listeners keep the state they had.
        devLog(kWizardCubitTag, QStringLiteral("sections not read: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // Starts from a blank state rather than copyWith: calling initialize again drops the step,
    // measures, holes and picks along with the old sections.
    WizardState fresh;
    fresh.applicabilities = sections;
    emitState(fresh);
}

void WizardCubit::next()
{
    // Steps run from 0 to 4. At the last one nothing is emitted, so an error on display stays; a
    // real move clears it.
    if (state().step < 4)
        emitState(state().copyWith({.step = state().step + 1, .error = std::nullopt}));
}

void WizardCubit::back()
{
    if (state().step > 0)
        emitState(state().copyWith({.step = state().step - 1, .error = std::nullopt}));
}

void WizardCubit::setRoomTitle(std::optional<QString> title)
{
    // A title of blanks only counts as no title, and buildRecords then falls back to
    // kDefaultRoomTitle. "  Hall " is kept as "Hall".
    std::optional<QString> trimmed;
    if (title) {
        const QString t = title->trimmed();
        if (!t.isEmpty())
            trimmed = t;
    }
    emitState(state().copyWith({.roomTitle = trimmed}));
}

void WizardCubit::setMeasures(double length, double width, double height)
{
    // roomGeometry prefers an outline whenever the state holds one, so plain measures are passed
    // together with an empty complex.
    emitState(state().copyWith({.length = length, .width = width, .height = height, .complex = std::nullopt}));
}

void WizardCubit::setComplex(const ComplexEntity& complex)
{
    // Length and width are zeroed because the outline brings its own areas and perimeters. An
    // outline without a height keeps the height entered before.
    emitState(state().copyWith(
        {.length = 0.0, .width = 0.0, .height = complex.height.value_or(state().height), .complex = complex}));
}

void WizardCubit::clearComplex()
{
    // Length and width are not restored: after setComplex they remain 0 until setMeasures supplies
    // new ones.
    emitState(state().copyWith({.complex = std::nullopt}));
}

void WizardCubit::addWindow(double width, double height, double depth, bool sill)
{
    QList<HoleEntity> holes = state().holes;
    holes.append(wizardHole(0, width, height, depth, sill));
    emitState(state().copyWith({.holes = holes}));
}

void WizardCubit::addDoor(double width, double height, double depth)
{
    QList<HoleEntity> holes = state().holes;
    holes.append(wizardHole(1, width, height, depth, false));
    emitState(state().copyWith({.holes = holes}));
}

void WizardCubit::removeHoleAt(int index)
{
    if (index < 0 || index >= state().holes.size())
        return;
    // The list is a copy that detaches when changed, so the current state stays intact until the
    // new one is emitted.
    QList<HoleEntity> holes = state().holes;
    holes.removeAt(index);
    emitState(state().copyWith({.holes = holes}));
}

void WizardCubit::addWorkPick(const QString& applicabilityUuid, const SettingWorkEntity& work)
{
    QMap<QString, QList<WizardWorkPick>> picks = state().picksByApplicability;
    QList<WizardWorkPick> list = picks.value(applicabilityUuid);
    const WizardWorkPick pick {work};
    // A pick equal to one already in this section is ignored without an emission. The same work
    // may still be picked under another section.
    if (list.contains(pick))
        return;
    list.append(pick);
    picks.insert(applicabilityUuid, list);
    emitState(state().copyWith({.picksByApplicability = picks}));
}

void WizardCubit::removeWorkPick(const QString& applicabilityUuid, const SettingWorkEntity& work)
{
    // The iterator points into the map held by the current state, so it must not be used after
    // emitState replaces that state.
    const auto it = state().picksByApplicability.constFind(applicabilityUuid);
    if (it == state().picksByApplicability.cend())
        return;
    const WizardWorkPick gone {work};
    QList<WizardWorkPick> list;
    for (const WizardWorkPick& pick : *it) {
        if (!(pick == gone))
            list.append(pick);
    }
    // Equal sizes mean no pick matched, so there is nothing to announce.
    if (list.size() == it->size())
        return;
    QMap<QString, QList<WizardWorkPick>> picks = state().picksByApplicability;
    // A section that loses its last pick loses its key as well, so removals leave no empty lists
    // in the map.
    if (list.isEmpty())
        picks.remove(applicabilityUuid);
    else
        picks.insert(applicabilityUuid, list);
    emitState(state().copyWith({.picksByApplicability = picks}));
}

RoomEntity WizardCubit::roomGeometry(const WizardState& state)
{
    RoomEntity room;
    room.length = state.length;
    room.width = state.width;
    room.height = state.height;
    // An outline supplies its areas and perimeters ready-made; otherwise they are derived from
    // length, width and height. Holes are applied last because they adjust figures that must
    // already be set.
    if (state.complex) {
        const ComplexEntity& c = *state.complex;
        room.squareFloor = orZero(c.squareFloor);
        room.squareWall = orZero(c.squareWall);
        room.squareCeiling = orZero(c.squareCeiling);
        room.perimeterFloor = orZero(c.perimeterFloor);
        room.perimeterWall = orZero(c.perimeterWall);
        room.perimeterCeiling = orZero(c.perimeterCeiling);
    } else {
        RoomGeometry::applySimpleDimensions(room);
    }
    RoomGeometry::applyHoles(room, state.holes);
    return room;
}

double WizardCubit::computeCountFor(
    const WizardState& state, const SettingApplicabilityEntity& applicability, const SettingWorkEntity& work)
{
    // The wizard has no layer thicknesses.
    QString failure;
    // The failure text is not read after the call, so callers get only the returned quantity.
    const RoomEntity room = roomGeometry(state);
    return RoomGeometry::workQuantity(&applicability, work.measurement, &room, work.sill, 1.0, failure, false);
}

WizardSummary WizardCubit::buildSummary(const WizardState& state)
{
    WizardSummary summary;
    for (const SettingApplicabilityEntity& section : state.applicabilities) {
        // Sections are walked in state order, and those without picks get no line. Quantities of
        // 12 and 5 at prices 300 and 100 give 3600 + 500 = 4100 for the section. A missing price
        // counts as 0.
        const QList<WizardWorkPick> picks = state.picksByApplicability.value(section.uuid.value_or(QString()));
        if (picks.isEmpty())
            continue;
        double sum = 0.0;
        for (const WizardWorkPick& pick : picks)
            sum += computeCountFor(state, section, pick.work) * pick.work.price.value_or(0.0);
        summary.sums.append({section, sum});
        summary.total += sum;
    }
    summary.floorArea = orZero(roomGeometry(state).squareFloor);
    return summary;
}

QCoro::Task<WizardProjectRecords> WizardCubit::buildRecords(WizardState s)
{
    // The state came in by value, so edits made while this coroutine is suspended cannot change
    // the records being built.
    WizardProjectRecords r;
    const RoomEntity geometry = roomGeometry(s);

    r.project = newProject(geometry);
    // Saved before the room is filled in, because the room takes its projectUUID from the project;
    // likewise the room is saved before headings and works read its uuid.
    r.project.save();

    // A reference into the result: the totals written to it near the end land directly in the
    // returned record.
    RoomEntity& room = r.room;
    room = geometry;
    room.projectUUID = r.project.uuid;
    room.title = s.roomTitle && !s.roomTitle->isEmpty() ? *s.roomTitle : kDefaultRoomTitle;
    room.type = s.complex ? 1 : 0;
    room.squareFloorHole = 0.0;
    room.squareCeilingHole = 0.0;
    room.perimeterCeilingHole = 0.0;
    room.wallThickness = 0.0;
    room.ceilingThickness = 0.0;
    room.floorThickness = 0.0;
    room.workCount = 0.0;
    room.workSum = 0.0;
    room.materialCount = 0.0;
    room.materialSum = 0.0;
    room.sum = 0.0;
    room.photo = QString();
    room.uuid = QString();
    room.save();

    if (s.complex) {
        ComplexEntity outline = *s.complex;
        // Id and uuid are cleared on a copy, so the record counts as new and the wizard's state
        // keeps its own entity. The holes below are treated the same way.
        outline.id.reset();
        outline.uuid = QString();
        outline.save();
        r.complex = outline;
    }
    for (const HoleEntity& source : s.holes) {
        HoleEntity hole = source;
        hole.id.reset();
        hole.uuid = QString();
        hole.save();
        r.holes.append(hole);
    }
    for (const SettingApplicabilityEntity& section : s.applicabilities) {
        // Each section gets a heading, even one without picks.
        ApplicabilityEntity heading = section.getApplicabilityEntity();
        heading.roomUUID = room.uuid;
        heading.save();
        r.headings.append(heading);
    }

    QHash<qint64, int> materialLine; // catalogue material id -> index in r.materials
    // Failed lookups are cached too, as an empty optional, so each material id is read at most
    // once per commit.
    QHash<qint64, std::optional<SettingMaterialEntity>> catalogue;
    double workSum = 0.0;
    qint64 workCounter = 0;
    for (const SettingApplicabilityEntity& section : s.applicabilities) {
        const QList<WizardWorkPick> picks = s.picksByApplicability.value(section.uuid.value_or(QString()));
        for (const WizardWorkPick& pick : picks) {
            const SettingWorkEntity& source = pick.work;
            const double q = computeCountFor(s, section, source);
            const double p = source.price.value_or(0.0);
            WorkFields fields;
            fields.roomUUID = room.uuid;
            fields.projectUUID = room.projectUUID;
            fields.settingWork = source.id;
            fields.title = source.title;
            fields.type = source.type;
            fields.step = source.step;
            fields.applicability = source.applicability;
            fields.applicability_uuid = source.applicability_uuid;
            fields.measurement = source.measurement;
            fields.count = q;
            fields.price = p;
            // A work without its own executor price uses the customer price, which is itself 0
            // when unset.
            fields.priceExec = source.priceExec.value_or(p);
            fields.report = 0;
            fields.reportExec = 0;
            fields.reportUUID = QString();
            fields.reportUUIDExec = QString();
            fields.uuid = QString();
            WorkEntity work(fields);
            work.save();
            r.works.append(work);

            // Norms are looked up by the catalogue work, so a pick without an id is stored as a
            // work but adds no materials.
            if (source.id) {
                const QList<SettingWorkMaterialEntity> norms = co_await m_norms.getBySettingWork(source);
                for (const SettingWorkMaterialEntity& norm : norms) {
                    if (!norm.settingMaterial)
                        continue;
                    const qint64 materialId = *norm.settingMaterial;
                    if (!catalogue.contains(materialId)) {
                        std::optional<SettingMaterialEntity> found = co_await m_materials.getById(materialId);
                        catalogue.insert(materialId, found);
                    }
                    const std::optional<SettingMaterialEntity>& material = catalogue[materialId];
                    if (!material)
                        continue;
                    // A missing or zero unit becomes 1, which avoids dividing by zero. For 20
                    // units of work, consumption 0.5 and unit 25, the amount is 20 × 0.5 / 25 =
                    // 0.4; it is not rounded here.
                    const double unit = norm.unit && *norm.unit != 0.0 ? *norm.unit : 1.0;
                    const double amount = q * norm.consumption.value_or(0.0) / unit;
                    if (amount <= 0.0)
                        continue;
                    const auto line = materialLine.constFind(materialId);
                    // One material used by several works becomes a single line: 0.4 from one work
                    // and 0.6 from another add up to 1.0.
                    if (line != materialLine.cend()) {
                        MaterialEntity& m = r.materials[*line];
                        m.count = m.count.value_or(0.0) + amount;
                        continue;
                    }
                    MaterialEntity m;
                    m.account = 0;
                    m.accountUUID = QString();
                    m.title = material->title;
                    m.measurement = material->measurement;
                    m.unit = material->unit;
                    m.price = material->price;
                    m.settingMaterial = material->id;
                    m.count = amount;
                    m.uuid = QString();
                    // The index is taken before the append, so it is the position the new line
                    // will get. An index stays valid when the list reallocates, which a pointer
                    // would not.
                    materialLine.insert(materialId, static_cast<int>(r.materials.size()));
                    r.materials.append(m);
                }
            }
            workSum += p * q;
            workCounter += 1;
        }
    }

    // Needs the complete list of works, so it runs after the loop.
    ProjectTotals::applyHeadingTotals(r.headings, r.works);

    qint64 materialCounter = 0;
    for (MaterialEntity& m : r.materials) {
        // Materials are saved only now, since later works could still raise their counts.
        m.save();
        materialCounter += 1;
    }

    // These counts are numbers of lines, not quantities: three works of 20 units each count as 3.
    room.workCount = static_cast<double>(workCounter);
    room.workSum = workSum;
    room.materialCount = static_cast<double>(materialCounter);
    room.materialSum = MaterialEntity::totalCost(r.materials);
    room.save();

    r.project.workCount = roundUpCount(static_cast<double>(workCounter));
    r.project.materialCount = roundUpCount(static_cast<double>(materialCounter));
    r.project.workSum = workSum;
    r.project.materialSum = ProjectTotals::materialSum(r.materials);
    r.project.projectSquare = orZero(geometry.squareFloor);
    r.project.projectSum = workSum + r.project.materialSum;
    // A second save, because the sums were not known when the project was first saved for its
    // uuid.
    r.project.save();

    co_return r;
}

QCoro::Task<std::optional<qint64>> WizardCubit::commit()
{
    if (state().isSaving) {
        const std::optional<qint64> running = state().createdProjectId;
        // The id is passed as a parameter, not captured: parameters are copied into the coroutine
        // frame, while captures would die with the temporary lambda. During a first save the id is
        // still empty, so a repeated call answers with no value.
        return [](std::optional<qint64> id) -> QCoro::Task<std::optional<qint64>> { co_return id; }(running);
    }
    return runCommit();
}

QCoro::Task<std::optional<qint64>> WizardCubit::runCommit()
{
    handlerStarted();
    RunningHandler running {[this] { handlerFinished(); }};
    // Set before the first co_await, so a second commit call made while this one is suspended
    // takes the early branch in commit.
    emitState(state().copyWith({.isSaving = true, .error = std::nullopt}));
    const WizardState snapshot = state();

    std::optional<qint64> projectId;
    QString failure;
    try {
        WizardProjectRecords records = co_await buildRecords(snapshot);
        projectId = co_await m_writer.insertProjectTree(std::move(records));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!projectId) {
        devLog(kWizardCubitTag, QStringLiteral("WizardCubit.commit failed: ") + failure);
        // Built on the current state rather than the snapshot, so edits made during the save
        // survive. Clearing isSaving lets the user try again.
        emitState(state().copyWith({.isSaving = false, .error = failure}));
        co_return std::nullopt;
    }

    try {
        co_await m_headings.updateCounts();
    } catch (const std::exception& e) {
        // Only logged: the project tree is already stored, so failed counts must not turn the
        // result into an error.
        devLog(kWizardCubitTag, QStringLiteral("Wizard.commit applicability counts: ") + QString::fromUtf8(e.what()));
    }
    // The project is stored by now: a preference that cannot be written must not
    // make the user store it a second time.
    try {
        if (m_preferences)
            co_await m_preferences->setWizardShown();
    } catch (const std::exception& e) {
        devLog(kWizardCubitTag, QStringLiteral("Wizard.commit wizardShown: ") + QString::fromUtf8(e.what()));
    }

    // The id and the end of saving go out in one state, so listeners never see saving finished
    // without the new id.
    emitState(state().copyWith({.isSaving = false, .createdProjectId = *projectId}));
    const std::optional<qint64> result = projectId;
    co_return result;
}
