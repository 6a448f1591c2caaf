/*
 * Manages a project's reworks: listing, adding, deleting and renumbering them, opening one with
 * its works, and taking works out of it. Handlers read through the repositories, keep the results
 * in members and emit states copied from those. The list load also fixes the project that new
 * reworks are added to, so adding needs a loaded list. Opening a rework loads its works and
 * sections, which are then kept sorted for display, and rewrites its stored amount. As other
 * events can run while a handler waits, several checks on the members are made again after a
 * co_await.
 */
#include "bloc/rework/rework_bloc.h"

#include "core/documents/document_share_texts.h"
#include "core/services/clock.h"
#include "core/services/interface_texts.h"
#include "data/repository/project_repository.h"
#include "data/repository/rework_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_step_repository.h"
#include "data/repository/work_repository.h"
#include "ground/dev_log.h"
#include "ground/uuid_generator.h"
#include "l10n/app_localizations.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace {

const QString kReworkBlocTag = QStringLiteral("ReworkBloc");

std::runtime_error reworkFailure(const QString& message)
{
    return std::runtime_error(message.toStdString());
}

} // namespace

// One provider serves all repositories. Being defined here, the type is incomplete for users of
// the header, so the destructor is defaulted in this file, where the unique_ptr can delete it.
struct ReworkBloc::Services {
    explicit Services(DatabaseProvider& p)
        : projects(p)
        , rooms(p)
        , steps(p)
        , reworks(p)
        , works(p)
        , applicabilities(p)
    {
    }
    ProjectRepository projects;
    RoomRepository rooms;
    SettingStepRepository steps;
    ReworkRepository reworks;
    WorkRepository works;
    SettingApplicabilityRepository applicabilities;
};

ReworkBloc::ReworkBloc(DatabaseProvider& provider, ExportServices exportServices, QObject* parent)
    : Bloc(ReworkInit {}, parent)
    , m_services(std::make_unique<Services>(provider))
    , m_export(std::move(exportServices))
{
    // Adding a rework asks the clock for the creation time without a null check, so the system
    // clock fills an empty slot.
    if (!m_export.clock)
        m_export.clock = std::make_shared<SystemClock>();
}

ReworkBloc::~ReworkBloc() = default;

QCoro::Task<> ReworkBloc::onEvent(ReworkEvent event)
{
    return dispatchEvent(this, std::move(event));
}

// Uses the price stored in each work, with no project percentages. A missing count or price counts
// as 0: 2 at 150 plus 4 without a price gives 300.
double ReworkBloc::worksSum(const QList<WorkEntity>& works)
{
    double sum = 0.0;
    for (const WorkEntity& work : works)
        sum += work.count.value_or(0.0) * work.price.value_or(0.0);
    return sum;
}

// Orders works by the title of their section, then by their own title. A work with no section, or
// with one not in the list, gets an empty section title and so comes first. Works equal in both
// keep their earlier order.
void ReworkBloc::sortWorks(QList<WorkEntity>& works, const QList<SettingApplicabilityEntity>& sections)
{
    // Titles are looked up by section uuid many times during the sort, so they are hashed once
    // beforehand; sections without a uuid cannot be referred to and are left out.
    QHash<QString, QString> titles;
    for (const SettingApplicabilityEntity& section : sections)
        if (section.uuid)
            titles.insert(*section.uuid, section.title.value_or(QString()));
    auto sectionTitle
        = [&titles](const WorkEntity& work) { return titles.value(work.applicability_uuid.value_or(QString())); };
    // QString compares by UTF-16 code units: no locale collation.
    std::stable_sort(works.begin(), works.end(), [&](const WorkEntity& a, const WorkEntity& b) {
        const QString sa = sectionTitle(a);
        const QString sb = sectionTitle(b);
        if (sa != sb)
            return sa < sb;
        return a.title.value_or(QString()) < b.title.value_or(QString());
    });
}

// Rework number 3 gives "Доработка-3" followed by the labelled address part of the project.
QString ReworkBloc::documentName(const ReworkEntity& rework, const ProjectEntity& project)
{
    return QStringLiteral("Доработка-") + QString::number(rework.number)
        + DocumentShareTexts::labelledAddressPart(project);
}

// Has no effect until a rework has been opened, because works and sections are filled together
// only then.
void ReworkBloc::resort()
{
    if (m_detailLoaded)
        sortWorks(m_works, m_applicabilities);
}

// Stays silent unless both the rework and its project are held, as the state copies both.
void ReworkBloc::emitDetail()
{
    if (!m_project || !m_rework)
        return;
    emitState(ReworkDetailListState {*m_project, *m_rework, m_rooms, m_steps, m_works, m_applicabilities});
}

// The log line and the state carry the same text, the action followed by the reason.
void ReworkBloc::fail(const QString& action, const std::exception& error)
{
    const QString reason = QString::fromUtf8(error.what());
    devLog(kReworkBlocTag, QStringLiteral("%1: %2").arg(action, reason));
    emitState(ReworkErrorState {QStringLiteral("%1: %2").arg(action, reason)});
}

QCoro::Task<> ReworkBloc::on(ReworkInitEvent e)
{
    // The ticket has to be drawn before the first wait; a newer load makes it stale, and this one
    // then ends without storing or announcing anything.
    const RestartTicket ticket = restartTicket(e);
    emitState(ReworkInit {});
    std::optional<ProjectEntity> project;
    QList<ReworkEntity> reworks;
    QString error;
    try {
        project = co_await m_services->projects.getProject(e.projectId);
        if (!project)
            throw reworkFailure(interfaceTexts()->document_project_not_found(QString::number(e.projectId)));
        reworks = co_await m_services->reworks.getListByProjectUUID(project->uuid);
    } catch (const std::exception& ex) {
        // Only noted here, so that the staleness check below comes before any error is shown.
        error = QString::fromUtf8(ex.what());
    }
    if (!isCurrent(ticket))
        co_return;
    // Null means nothing was thrown; even an empty exception text is non-null and leads to the
    // error state.
    if (!error.isNull()) {
        fail(interfaceTexts()->rework_load_failed(), std::runtime_error(error.toStdString()));
        co_return;
    }
    // Project and list are set together, so a rework added next goes to the project whose list is
    // shown.
    m_project = project;
    m_reworks = reworks;
    emitState(ReworkListState {reworks});
    emitState(rework::GetProjectState {*project});
}

// Ignored until a list has been loaded. Creates an empty rework with the next number and reads the
// list again, so the held entry is the stored one.
QCoro::Task<> ReworkBloc::on(ReworkAddEvent)
{
    if (!m_reworks || !m_project)
        co_return;
    // Copied before the waits, so that the rework and both list reads concern the same project
    // even if another one is loaded meanwhile.
    const QString projectUuid = m_project->uuid;
    try {
        // Numbered after the largest number stored now: a list read earlier may be
        // stale, and numbers may have gaps.
        const QList<ReworkEntity> stored = co_await m_services->reworks.getListByProjectUUID(projectUuid);
        // Stored numbers 1, 2 and 5 give 6; with nothing stored the first rework gets 1.
        qint64 largest = 0;
        for (const ReworkEntity& r : stored)
            largest = std::max(largest, r.number);
        ReworkEntity rework;
        rework.projectUUID = projectUuid;
        rework.dateCreate = DateTimeValue::fromQDateTime(m_export.clock->now());
        rework.workCount = 0;
        rework.workSum = 0.0;
        rework.number = largest + 1;
        rework.status = 0;
        rework.uuid = UuidGenerator::v4();
        // Both dates come from a single clock reading and are therefore equal on a new rework.
        rework.dateUpdate = rework.dateCreate;
        rework.save();
        co_await m_services->reworks.createRework(rework);
        m_reworks = co_await m_services->reworks.getListByProjectUUID(projectUuid);
    } catch (const std::exception& ex) {
        fail(interfaceTexts()->rework_add_failed(), ex);
        co_return;
    }
    emitState(ReworkListState {*m_reworks});
}

// Deletes the stored rework first and then drops it from the held list, so a failed delete keeps
// it visible. Without a list, or with an unknown id, the current list is announced and nothing is
// deleted.
QCoro::Task<> ReworkBloc::on(ReworkRemoveEvent e)
{
    if (!m_reworks) {
        emitState(ReworkListState {});
        co_return;
    }
    const qint64 id = e.reworkId;
    const auto found
        = std::find_if(m_reworks->cbegin(), m_reworks->cend(), [id](const ReworkEntity& r) { return r.id == id; });
    if (found == m_reworks->cend()) {
        emitState(ReworkListState {*m_reworks});
        co_return;
    }
    // Copied out because the iterator must not be used after the wait below.
    const ReworkEntity gone = *found;
    try {
        co_await m_services->reworks.deleteRework(gone.uuid.value_or(QString()));
        if (!m_reworks)
            co_return;
        m_reworks->removeIf([id](const ReworkEntity& r) { return r.id == id; });
        // The rest are numbered again without gaps, in list order.
        qint64 number = 1;
        // With reworks 1, 3 and 4 left in this order, they are stored as 1, 2 and 3. The size is
        // read anew each round because the list can change during a write.
        for (qsizetype i = 0; i < m_reworks->size(); ++i) {
            ReworkEntity renumbered = m_reworks->at(i);
            renumbered.number = number++;
            co_await m_services->reworks.updateRework(renumbered);
            // Written back only if the same rework is still at this position after the wait.
            if (i < m_reworks->size() && m_reworks->at(i).id == renumbered.id)
                (*m_reworks)[i] = renumbered;
        }
    } catch (const std::exception& ex) {
        fail(interfaceTexts()->rework_delete_failed(), ex);
        co_return;
    }
    emitState(ReworkListState {*m_reworks});
}

// Collects the rework, its project and the related lists in locals; if a read fails, the rework
// opened before stays held.
QCoro::Task<> ReworkBloc::on(ReworkDetailInitEvent e)
{
    try {
        std::optional<ReworkEntity> rework = co_await m_services->reworks.getReworkById(e.reworkId);
        if (!rework)
            throw reworkFailure(interfaceTexts()->rework_not_found(QString::number(e.reworkId)));
        std::optional<ProjectEntity> project
            = co_await m_services->projects.getByUUID(rework->projectUUID.value_or(QString()));
        if (!project || !project->id)
            throw reworkFailure(interfaceTexts()->rework_project_not_found(QString::number(e.reworkId)));
        QList<RoomEntity> rooms = co_await m_services->rooms.getByProjectId(*project->id);
        QList<SettingStepEntity> steps = co_await m_services->steps.getAllSettingSteps();
        QList<SettingApplicabilityEntity> sections
            = co_await m_services->applicabilities.getAllSettingApplicabilities();
        QList<WorkEntity> works = co_await m_services->works.getListByReworkUUID(rework->uuid.value_or(QString()));

        m_rework = std::move(rework);
        m_project = std::move(project);
        m_rooms = std::move(rooms);
        m_steps = std::move(steps);
        m_applicabilities = std::move(sections);
        m_works = std::move(works);
        // Must be set before resort, which otherwise returns without sorting.
        m_detailLoaded = true;
        resort();
        // The stored amount follows the works' current prices; the count stays.
        m_rework->workSum = worksSum(m_works);
        co_await m_services->reworks.updateRework(*m_rework);
    } catch (const std::exception& ex) {
        fail(interfaceTexts()->rework_open_failed(), ex);
        co_return;
    }
    emitDetail();
}

// Takes a work out of the open rework, then updates count, amount and list. A work that is not
// held, or no open rework, ends it without a state.
QCoro::Task<> ReworkBloc::on(ReworkDetailRemoveWorkEvent e)
{
    const auto found
        = std::find_if(m_works.cbegin(), m_works.cend(), [&e](const WorkEntity& w) { return w.id == e.workId; });
    if (found == m_works.cend() || !m_rework || !m_project)
        co_return;
    // Read now, since the iterator into the works may be invalid after the wait.
    const QString workUuid = found->uuid.value_or(QString());
    try {
        co_await m_services->reworks.removeWorkFromRework(m_rework->uuid.value_or(QString()), workUuid);
        if (!m_rework || !m_project)
            co_return;
        // Runs only once the repository has unlinked the work; count and amount below are taken
        // from what remains.
        m_works.removeIf([&e](const WorkEntity& w) { return w.id == e.workId; });
        m_rework->workCount = m_works.size();
        m_rework->workSum = worksSum(m_works);
        co_await m_services->reworks.updateRework(*m_rework);
        // Comes after the update above, so the list read back holds the new count and amount.
        m_reworks = co_await m_services->reworks.getListByProjectUUID(m_project->uuid);
    } catch (const std::exception& ex) {
        fail(interfaceTexts()->rework_remove_work_failed(), ex);
        co_return;
    }
    resort();
    emitState(ReworkListState {*m_reworks});
    emitDetail();
}

// Sets the deadline on the open rework first and then stores it. A storage failure is logged and
// not passed on, so the caller continues as after a success.
QCoro::Task<> ReworkBloc::storeDeadline(QString deadline)
{
    if (!m_rework)
        co_return;
    m_rework->deadline = deadline;
    // The write works on its own copy, which stays unchanged if another handler alters the open
    // rework during the wait.
    const ReworkEntity rework = *m_rework;
    try {
        co_await m_services->reworks.updateRework(rework);
    } catch (const std::exception& ex) {
        // The export still runs with the typed deadline; only the stored one is old.
        devLog(kReworkBlocTag, QStringLiteral("The deadline was not stored: %1").arg(QString::fromUtf8(ex.what())));
    }
}
