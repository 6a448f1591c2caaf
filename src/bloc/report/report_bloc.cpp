/*
 * Handles the events of the act screens by reading and writing through the repositories, holding
 * the result in members and emitting states copied from them. Opening an act fills the project,
 * works, rooms, stages and sections together, and the handlers that change a work or a status
 * build on that held data or on the act list. Handlers suspend at each co_await, so another event
 * may change the members meanwhile, and some checks are repeated after a wait. Sums are recomputed
 * from the held works before an act is written back. Exceptions from the repositories end in an
 * error state instead of leaving the handler.
 */
#include "bloc/report/report_bloc.h"

#include "core/services/clock.h"
#include "core/services/interface_texts.h"
#include "data/repository/project_repository.h"
#include "data/repository/report_repository.h"
#include "data/repository/room_repository.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_step_repository.h"
#include "data/repository/work_repository.h"
#include "domain/entities/work_price.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

#include <QSet>

#include <stdexcept>

namespace {

const QString kReportBlocTag = QStringLiteral("ReportBloc");

// The text travels as UTF-8 inside the exception and is turned back with fromUtf8 where it is
// caught, so translated messages survive the trip.
std::runtime_error reportFailure(const QString& message)
{
    return std::runtime_error(message.toStdString());
}

// Only a stored 1 marks an executor act; an absent value or any other number counts as a client
// act.
bool isExecAct(const ReportEntity& report)
{
    return report.isExec.value_or(0) == 1;
}

// The repository list is split here by kind, keeping its order, so the held list has one kind
// only.
QList<ReportEntity> ofKind(const QList<ReportEntity>& all, bool isExec)
{
    QList<ReportEntity> kept;
    for (const ReportEntity& report : all)
        if (isExecAct(report) == isExec)
            kept << report;
    return kept;
}

} // namespace

// All repositories share one database provider, which is held by reference on the way in. The type
// is complete only in this file, which is why the destructor is defaulted below and not in the
// header.
struct ReportBloc::Services {
    explicit Services(DatabaseProvider& p)
        : projects(p)
        , rooms(p)
        , steps(p)
        , reports(p)
        , works(p)
        , applicabilities(p)
    {
    }
    ProjectRepository projects;
    RoomRepository rooms;
    SettingStepRepository steps;
    ReportRepository reports;
    WorkRepository works;
    SettingApplicabilityRepository applicabilities;
};

ReportBloc::ReportBloc(DatabaseProvider& provider, ExportServices exportServices, QObject* parent)
    : Bloc(ReportInit {}, parent)
    , m_services(std::make_unique<Services>(provider))
    , m_export(std::move(exportServices))
{
    if (!m_export.clock)
        m_export.clock = std::make_shared<SystemClock>();
}

ReportBloc::~ReportBloc() = default;

QCoro::Task<> ReportBloc::onEvent(ReportEvent event)
{
    return dispatchEvent(this, std::move(event));
}

// Without an open project there are no percentages to apply and the price is 0. The leading ::
// picks the free function; without it the name would find this method again.
double ReportBloc::getWorkPrice(const WorkEntity& work, bool isExec) const
{
    return m_project ? ::getWorkPrice(work, *m_project, isExec) : 0.0;
}

// Adds count times unit price for the open act's kind; a work without a count adds nothing. Counts
// 2 and 3 at prices 100 and 50 give 350.
double ReportBloc::worksSum() const
{
    double sum = 0.0;
    for (const WorkEntity& work : m_works)
        sum += work.count.value_or(0.0) * getWorkPrice(work, m_isExec);
    return sum;
}

// Collects the distinct room and stage ids of the held works, then drops the rest. Works in rooms
// 3, 3 and 5 leave rooms 3 and 5; a room without an id goes too. It only narrows, so dropped rooms
// return when an act is opened again and the full lists are read.
void ReportBloc::resort()
{
    QList<qint64> roomIds;
    QList<qint64> stepIds;
    for (const WorkEntity& work : m_works) {
        if (work.room && !roomIds.contains(*work.room))
            roomIds << *work.room;
        if (work.step && !stepIds.contains(*work.step))
            stepIds << *work.step;
    }
    m_rooms.removeIf([&](const RoomEntity& room) { return !room.id || !roomIds.contains(*room.id); });
    m_steps.removeIf([&](const SettingStepEntity& step) { return !step.id || !stepIds.contains(*step.id); });
}

// Needs both the act and its project; with either absent nothing is announced.
void ReportBloc::emitDetail()
{
    if (!m_project || !m_report)
        return;
    emitState(ReportDetailListState {*m_project, *m_report, m_rooms, m_steps, m_works, m_applicabilities});
}

void ReportBloc::fail(const QString& action, const std::exception& error)
{
    const QString reason = QString::fromUtf8(error.what());
    devLog(kReportBlocTag, QStringLiteral("%1: %2").arg(action, reason));
    emitState(ReportErrorState {QStringLiteral("%1: %2").arg(action, reason)});
}

// Reads the project and then its acts into locals, and touches the held list only if no newer load
// has started meanwhile. The project is announced but not held: m_project stays that of the open
// act.
QCoro::Task<> ReportBloc::on(ReportInitEvent e)
{
    // Taken before the first wait, so that isCurrent can later tell whether another load has
    // replaced this one.
    const RestartTicket ticket = restartTicket(e);
    emitState(ReportInit {});
    std::optional<ProjectEntity> project;
    QList<ReportEntity> reports;
    QString error;
    try {
        project = co_await m_services->projects.getProject(e.projectId);
        if (!project)
            throw reportFailure(interfaceTexts()->document_project_not_found(QString::number(e.projectId)));
        const QList<ReportEntity> all = co_await m_services->reports.getListByProjectUUID(project->uuid);
        reports = ofKind(all, e.isExec);
    } catch (const std::exception& ex) {
        // Kept rather than reported at once, because a superseded load must stay silent about its
        // failure too.
        error = QString::fromUtf8(ex.what());
    }
    if (!isCurrent(ticket))
        co_return;
    // A null string means no exception; an exception with an empty text still gives a non-null
    // string and counts as a failure.
    if (!error.isNull()) {
        fail(interfaceTexts()->act_load_failed(), std::runtime_error(error.toStdString()));
        co_return;
    }
    m_reports = reports;
    emitState(ReportListState {reports});
    emitState(report::GetProjectState {*project});
}

QCoro::Task<> ReportBloc::on(ReportRemoveEvent e)
{
    return remove(e.id, false);
}

QCoro::Task<> ReportBloc::on(ReportExecRemoveEvent e)
{
    return remove(e.id, true);
}

// Shared path of both remove events; isExec selects the repository call and whether the rest are
// renumbered. The stored act is deleted first and the held list follows, so a failed delete leaves
// the list as it was.
QCoro::Task<> ReportBloc::remove(qint64 id, bool isExec)
{
    if (!m_reports) {
        emitState(ReportListState {});
        co_return;
    }
    const auto found
        = std::find_if(m_reports->cbegin(), m_reports->cend(), [id](const ReportEntity& r) { return r.id == id; });
    // An unknown id deletes nothing, but the list is still announced so the sender gets an answer.
    if (found == m_reports->cend()) {
        emitState(ReportListState {*m_reports});
        co_return;
    }
    // A copy, because the iterator may no longer be valid once the handler has waited.
    const ReportEntity gone = *found;
    try {
        const QString uuid = gone.uuid.value_or(QString());
        if (isExec)
            co_await m_services->reports.deleteReportExecByUUID(uuid);
        else
            co_await m_services->reports.deleteReportByUUID(uuid);
        if (!m_reports)
            co_return;
        m_reports->removeIf([id](const ReportEntity& r) { return r.id == id; });
        if (!isExec) {
            // Client acts are numbered without gaps; executor acts keep their numbers.
            qint64 number = 1;
            // Goes by position in the list: if the acts left are numbered 1, 3 and 4 in that
            // order, they become 1, 2 and 3, each written in turn.
            for (qsizetype i = 0; i < m_reports->size(); ++i) {
                ReportEntity renumbered = m_reports->at(i);
                renumbered.number = number++;
                co_await m_services->reports.updateReport(renumbered);
                // The list may have changed during the write, so the entry is replaced only if the
                // same act still stands at this position.
                if (i < m_reports->size() && m_reports->at(i).id == renumbered.id)
                    (*m_reports)[i] = renumbered;
            }
        }
    } catch (const std::exception& ex) {
        fail(interfaceTexts()->act_delete_failed(), ex);
        co_return;
    }
    emitState(ReportListState {*m_reports});
}

// Everything is read into locals first, so a failed read leaves the act opened before untouched.
QCoro::Task<> ReportBloc::on(ReportDetailInitEvent e)
{
    try {
        std::optional<ReportEntity> report = co_await m_services->reports.getReportById(e.reportId);
        if (!report)
            throw reportFailure(interfaceTexts()->act_not_found(QString::number(e.reportId)));
        std::optional<ProjectEntity> project
            = co_await m_services->projects.getByUUID(report->projectUUID.value_or(QString()));
        if (!project || !project->id)
            throw reportFailure(interfaceTexts()->act_project_not_found(QString::number(e.reportId)));
        QList<RoomEntity> rooms = co_await m_services->rooms.getByProjectId(*project->id);
        QList<SettingStepEntity> steps = co_await m_services->steps.getAllSettingSteps();
        QList<SettingApplicabilityEntity> sections
            = co_await m_services->applicabilities.getAllSettingApplicabilities();
        const QString uuid = report->uuid.value_or(QString());
        QList<WorkEntity> works;
        if (e.isExec)
            works = co_await m_services->works.getListByReportUUIDExec(uuid);
        else
            works = co_await m_services->works.getListByReportUUID(uuid);

        // No wait falls between these assignments and the end of resort, so no other handler sees
        // a mix of two acts. The kind must be set before the sum, which is priced by it.
        m_isExec = e.isExec;
        m_report = std::move(report);
        m_project = std::move(project);
        m_rooms = std::move(rooms);
        m_steps = std::move(steps);
        m_applicabilities = std::move(sections);
        m_works = std::move(works);
        resort();
        // The stored sum follows the project's current percentages and prices.
        m_report->workSum = worksSum();
        co_await m_services->reports.updateReport(*m_report);
    } catch (const std::exception& ex) {
        fail(interfaceTexts()->act_open_failed(), ex);
        co_return;
    }
    emitDetail();
}

QCoro::Task<> ReportBloc::on(ReportDetailRemoveWorkEvent e)
{
    const auto found
        = std::find_if(m_works.cbegin(), m_works.cend(), [&e](const WorkEntity& w) { return w.id == e.id; });
    if (found == m_works.cend() || !m_report || !m_project)
        co_return;
    // Changed as a copy; the held work is removed only after the database has taken the change.
    WorkEntity work = *found;
    // Unlinked works hold 0 and "", as the act delete leaves them.
    if (m_isExec) {
        work.reportExec = 0;
        work.reportUUIDExec = QStringLiteral("");
    } else {
        work.report = 0;
        work.reportUUID = QStringLiteral("");
    }
    try {
        co_await m_services->works.updateWork(work);
        m_works.removeIf([&e](const WorkEntity& w) { return w.id == e.id; });
        m_report->workCount = m_works.size();
        m_report->workSum = worksSum();
        co_await m_services->reports.updateReport(*m_report);
        // Read after the act was written, so the list carries the new count and sum.
        const QList<ReportEntity> all = co_await m_services->reports.getListByProjectUUID(m_project->uuid);
        m_reports = ofKind(all, m_isExec);
    } catch (const std::exception& ex) {
        fail(interfaceTexts()->act_remove_work_failed(), ex);
        co_return;
    }
    resort();
    emitState(ReportListState {*m_reports});
    emitDetail();
}

// Does nothing until an act list has been loaded. The change is made on a copy and reaches the
// list and the open act only after it is stored.
QCoro::Task<> ReportBloc::on(ReportUpdateStatusEvent e)
{
    if (!m_reports)
        co_return;
    std::optional<ReportEntity> act;
    for (const ReportEntity& r : *m_reports)
        if (r.id == e.id) {
            act = r;
            break;
        }
    // Only the act asked for changes: the open act stands in when the list lacks it.
    if (!act && m_report && m_report->id == e.id)
        act = m_report;
    if (!act)
        co_return;
    act->status = e.status;
    act->save();
    try {
        co_await m_services->reports.updateReport(*act);
    } catch (const std::exception& ex) {
        fail(interfaceTexts()->act_status_failed(), ex);
        co_return;
    }
    if (m_reports)
        for (ReportEntity& r : *m_reports)
            if (r.id == act->id)
                r = *act;
    emitState(ReportListState {m_reports.value_or(QList<ReportEntity>())});
    // The open act is replaced only if it is the one changed; the detail is then announced after
    // the list.
    if (m_report && m_report->id == act->id) {
        m_report = act;
        emitDetail();
    }
}
