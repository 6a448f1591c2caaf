/*
 * Runs the project events against the storage and one shared project object. The handlers that
 * save change a copy, mark it with save(), await the write and only then bring the change to the
 * shared object, so a failed write leaves memory as it was. No handler catches its exceptions;
 * they end in onError, which makes the error state. Status, form and contract saves go through
 * requireCurrent, so they need a project opened by an init first.
 */
#include "bloc/project/project_bloc.h"

#include "core/services/interface_texts.h"
#include "core/services/project_totals.h"
#include "l10n/app_localizations.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The change mark of `from` (after its save) carried onto `to`.
void takeMark(ProjectEntity& to, const ProjectEntity& from)
{
    // Later saves start from the shared object; without these fields they would begin from the
    // version and uuid held before this write.
    to.version = from.version;
    to.isEdited = from.isEdited;
    to.uuid = from.uuid;
    to.dateUpdate = from.dateUpdate;
}

} // namespace

ProjectGone::ProjectGone()
    : std::runtime_error(interfaceTexts()->project_deleted_elsewhere().toStdString())
{
}

ProjectBloc::ProjectBloc(DatabaseProvider& provider, QObject* parent)
    : Bloc(ProjectUninitialisedState {}, parent)
    , m_provider(provider)
    , m_projects(provider)
    , m_tree(provider)
{
}

// The id is not set here: a missing id is what SaveProjectEvent later takes as the sign of a new
// project.
ProjectEntity ProjectBloc::blankProject()
{
    ProjectEntity p;
    p.isDemo = 0;
    p.title = p.street = p.house = p.housing = p.flat = QString();
    p.entrance = p.floor = p.lift = 0;
    p.hasContract = 0;
    p.passportSeries = p.passportNumber = p.passportIssued = p.passportDate = p.passportCode = QString();
    p.clientName = p.clientPhone = p.clientEmail = QString();
    p.dateCreate = DateTimeValue::now();
    p.percent = p.percentExec = p.percentMaterial = p.boostCoefficient = 0;
    p.contractNum = p.contractDate = QStringLiteral("0");
    p.workCount = p.materialCount = 0;
    p.workSum = p.materialSum = p.projectSquare = p.projectSum = 0.0;
    p.status = 0;
    p.photo = QString();
    p.uuid = QString();
    p.version = 1;
    p.isEdited = 1;
    return p;
}

// The client's name, phone, email and passport start empty and the contract flag is 0, yet the
// contract number and date are carried over. The id is not copied, so saving makes a new row
// instead of overwriting the source.
ProjectEntity ProjectBloc::copyOf(const ProjectEntity& source)
{
    ProjectEntity p;
    p.isDemo = source.isDemo;
    p.title = source.title;
    p.street = source.street;
    p.house = source.house;
    p.housing = source.housing;
    p.flat = source.flat;
    p.entrance = source.entrance;
    p.floor = source.floor;
    p.lift = source.lift;
    p.hasContract = 0;
    p.passportSeries = p.passportNumber = p.passportIssued = p.passportDate = p.passportCode = QString();
    p.clientName = p.clientPhone = p.clientEmail = QString();
    p.dateCreate = DateTimeValue::now();
    p.percent = source.percent;
    p.percentExec = source.percentExec;
    p.percentMaterial = source.percentMaterial;
    p.boostCoefficient = source.boostCoefficient;
    p.contractNum = source.contractNum;
    p.contractDate = source.contractDate;
    p.workCount = source.workCount;
    p.materialCount = source.materialCount;
    p.workSum = source.workSum;
    p.materialSum = source.materialSum;
    p.projectSquare = source.projectSquare;
    p.projectSum = source.projectSum;
    p.status = source.status;
    p.photo = source.photo; // the copy names the same photo file
    p.uuid = QString();
    p.version = 1;
    p.isEdited = 1;
    return p;
}

// The event is moved into the handler's by-value parameter, which lives in its coroutine frame.
// The parameter here is gone once onEvent returns, while the handler may still be suspended, so a
// handler must not take it by reference.
QCoro::Task<> ProjectBloc::onEvent(ProjectEvent event)
{
    return std::visit([this](auto& e) { return on(std::move(e)); }, event);
}

void ProjectBloc::onError(const std::exception& error)
{
    Bloc::onError(error);
    emitState(ProjectErrorState {QString::fromUtf8(error.what()), dynamic_cast<const ProjectGone*>(&error) != nullptr});
}

bool ProjectBloc::equalStates(const ProjectState& current, const ProjectState& next) const
{
    // States of one kind count as equal whatever they carry; an error is always news.
    return sameStateKind(current, next);
}

// Returns a shared pointer by value, so a handler keeps the object alive across its awaits even if
// clearCurrentProject drops m_project meanwhile.
std::shared_ptr<ProjectEntity> ProjectBloc::requireCurrent() const
{
    if (!m_project)
        throw std::runtime_error("no project is open");
    return m_project;
}

QCoro::Task<ProjectEntity> ProjectBloc::getProject(std::optional<qint64> id)
{
    if (!id || *id < 1)
        co_return blankProject();
    auto reading = m_projects.getProject(*id);
    std::optional<ProjectEntity> found = co_await std::move(reading);
    if (!found)
        throw ProjectGone();
    ProjectEntity project = std::move(*found);
    co_return project;
}

// A copySourceId of 1 or more wins over projectId. If the read fails, m_project still holds the
// earlier project.
QCoro::Task<> ProjectBloc::on(ProjectInitEvent e)
{
    emitState(ProjectFetchingState {});
    if (e.copySourceId < 1) {
        auto reading = getProject(e.projectId);
        ProjectEntity read = co_await std::move(reading);
        auto project = std::make_shared<ProjectEntity>(std::move(read));
        m_project = project;
        // A sum below 1, such as 0 or 0.4, is worked out before the screens get the project; from
        // 1.0 up the stored sum is shown. A blank project has the sum 0 and passes through here
        // too.
        if (project->projectSum < 1.0) {
            // Stores only what differs, so reopening an empty project keeps its version.
            auto totals = ProjectTotals::recalculate(m_provider, project, ProjectTotals::Store::WhenChanged);
            co_await std::move(totals);
        }
    } else {
        auto reading = getProject(e.copySourceId);
        const ProjectEntity source = co_await std::move(reading);
        auto copy = std::make_shared<ProjectEntity>(copyOf(source));
        // The copy is only in memory so far; its row and rooms are stored when SaveProjectEvent
        // arrives with the source's id.
        copy->save();
        m_project = copy;
    }
    std::shared_ptr<ProjectEntity> current = m_project;
    emitState(ProjectFetchedState {current});
}

QCoro::Task<> ProjectBloc::on(ProjectStatusChangedEvent e)
{
    const std::shared_ptr<ProjectEntity> project = requireCurrent();
    ProjectEntity updated = *project;
    updated.status = e.status;
    updated.save();
    auto storing = m_projects.updateProject(updated);
    co_await std::move(storing);
    // Only the status and the change mark are written back, so other fields changed on the shared
    // object during the await are kept.
    project->status = e.status;
    takeMark(*project, updated);
    std::shared_ptr<ProjectEntity> current = m_project;
    // A state of the current kind is not delivered. After an earlier refresh, this fetched state
    // in between lets the next refresh count as new; after a fetched state, this one is dropped
    // and the refresh still gets through.
    emitState(ProjectFetchedState {current});
    emitState(ProjectRefreshState {});
}

QCoro::Task<> ProjectBloc::on(ProjectRecalculateEvent e)
{
    std::shared_ptr<ProjectEntity> target = m_project;
    // Another project is read into a separate object, so its totals leave m_project untouched. The
    // fetched state below carries the current project in either case.
    if (!target || !target->id || *target->id != e.projectId) {
        auto reading = getProject(e.projectId);
        ProjectEntity read = co_await std::move(reading);
        target = std::make_shared<ProjectEntity>(std::move(read));
    }
    auto totals = ProjectTotals::recalculate(m_provider, target, ProjectTotals::Store::Always);
    co_await std::move(totals);
    std::shared_ptr<ProjectEntity> current = m_project;
    emitState(ProjectFetchedState {current});
    emitState(ProjectRefreshState {});
}

QCoro::Task<> ProjectBloc::on(SaveProjectEvent e)
{
    emitState(ProjectFetchingState {});
    const std::shared_ptr<ProjectEntity> project = requireCurrent();
    ProjectEntity updated = *project;
    if (e.asNew) {
        // Without an id the project is stored as a new row, the check for an existing row is
        // skipped and a new creation date is set below.
        updated.id.reset();
        updated.uuid = QString();
        updated.version = 1;
        updated.isEdited = 1;
        updated.workCount = updated.materialCount = 0;
        updated.workSum = updated.materialSum = updated.projectSquare = updated.projectSum = 0.0;
    } else if (updated.id) {
        // A row another device's delete removed takes no update: the edit would be lost.
        auto reading = m_projects.getProject(*updated.id);
        // The row is read only to see that it exists. Its values are not merged: fields the form
        // does not have are written as the shared object holds them.
        const std::optional<ProjectEntity> stored = co_await std::move(reading);
        if (!stored)
            throw ProjectGone();
    }
    updated.title = e.title;
    updated.street = e.street;
    updated.house = e.house;
    updated.housing = e.housing;
    updated.flat = e.flat;
    updated.clientName = e.clientName;
    updated.clientPhone = e.clientPhone;
    updated.clientEmail = e.clientEmail;
    updated.passportSeries = e.passportSeries;
    updated.passportNumber = e.passportNumber;
    updated.passportIssued = e.passportIssued;
    updated.passportDate = e.passportDate;
    updated.passportCode = e.passportCode;
    updated.clientInn = e.clientInn;
    updated.clientKpp = e.clientKpp;
    updated.clientOgrn = e.clientOgrn;
    updated.clientAddress = e.clientAddress;
    updated.clientBank = e.clientBank;
    updated.clientPayment = e.clientPayment;
    updated.clientCorr = e.clientCorr;
    updated.clientBik = e.clientBik;
    updated.clientResponsiblePerson = e.clientResponsiblePerson;
    updated.entrance = e.entrance;
    updated.floor = e.floor;
    updated.lift = e.lift;
    updated.hasContract = e.hasContract;
    updated.save();
    if (!updated.id)
        updated.dateCreate = DateTimeValue::now();
    // The project, and a copy's rooms with all their rows, in one transaction.
    auto storing = m_tree.storeProjectCopy(updated, e.copySourceId);
    const qint64 id = co_await std::move(storing);
    // The id must be set before the shared object is overwritten, or the next save would find none
    // and store a second project. Assigning into the existing object lets screens that hold the
    // pointer see the new values.
    updated.id = id;
    *project = updated;
    emitState(ProjectSavedState {});
}

QCoro::Task<> ProjectBloc::on(SaveContractEvent e)
{
    const std::shared_ptr<ProjectEntity> project = requireCurrent();
    ProjectEntity updated = *project;
    // A project without an id has no row yet: the contract fields then go only onto the shared
    // object, and a later SaveProjectEvent, which starts from that object, stores them.
    if (project->id) {
        // The contract fields go onto the stored row; its version never goes back.
        auto reading = m_projects.getProject(*project->id);
        std::optional<ProjectEntity> stored = co_await std::move(reading);
        if (!stored)
            throw std::runtime_error("no project with id " + std::to_string(*project->id));
        updated = std::move(*stored);
        // With version 4 in the row and 6 on the shared object, save() starts from 6; with 8 and 6
        // it starts from 8.
        updated.version = std::max(updated.version, project->version);
    }
    updated.contractNum = e.contractNum;
    updated.contractDate = e.contractDate;
    updated.save();
    if (updated.id) {
        auto storing = m_projects.updateProject(updated);
        co_await std::move(storing);
    }
    project->contractNum = e.contractNum;
    project->contractDate = e.contractDate;
    takeMark(*project, updated);
    emitState(ProjectRefreshState {});
}

QCoro::Task<> ProjectBloc::on(SaveProjectPhotoEvent e)
{
    ProjectEntity updated = e.project;
    const std::shared_ptr<ProjectEntity> project = m_project;
    if (project)
        updated.version = std::max(updated.version, project->version);
    updated.save();
    auto storing = m_projects.updateProject(updated);
    co_await std::move(storing);
    if (project) {
        project->photo = updated.photo;
        takeMark(*project, updated);
    }
    emitState(ProjectRefreshState {});
}

// Serves both the stored row and the shared object, so the two get the same fields. With a flag
// on, an absent optional is assigned as well and clears the earlier value.
void SaveContractDetailsEvent::applyTo(ProjectEntity& project) const
{
    project.contractType = contractType;
    if (storesTerm)
        project.contractTerm = contractTerm;
    project.contractDayType = contractDayType;
    project.contractPrepayment1 = contractPrepayment1;
    project.contractPrepayment2 = contractPrepayment2;
    project.contractPrepayment3 = contractPrepayment3;
    project.contractAdditionalInfo = contractAdditionalInfo;
    if (storesTerminationDate)
        project.contractTerminationDate = contractTerminationDate;
}

QCoro::Task<> ProjectBloc::on(SaveContractDetailsEvent e)
{
    // The fields go onto the stored row, marked as changed so the next sync uploads
    // them; the version never goes back.
    auto reading = m_projects.getProject(e.projectId);
    std::optional<ProjectEntity> stored = co_await std::move(reading);
    if (!stored)
        throw std::runtime_error("no project with id " + std::to_string(e.projectId));
    ProjectEntity updated = std::move(*stored);
    const std::shared_ptr<ProjectEntity> current = m_project;
    const bool isCurrent = current && current->id && *current->id == e.projectId;
    if (isCurrent)
        updated.version = std::max(updated.version, current->version);
    e.applyTo(updated);
    updated.save();
    auto storing = m_projects.updateProject(updated);
    co_await std::move(storing);
    // Another project may have been opened, or this one cleared, during the write. The second
    // comparison keeps the fields off an object the bloc no longer holds.
    if (isCurrent && m_project == current) {
        e.applyTo(*current);
        takeMark(*current, updated);
    }
    emitState(ProjectContractSavedState {e.projectId});
    emitState(ProjectRefreshState {});
}
