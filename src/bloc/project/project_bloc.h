#pragma once

#include "data/dao/project_tree_dao.h"
#include "data/repository/project_repository.h"
#include "domain/entities/project_entity.h"
#include "state_holder/bloc.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>

class DatabaseProvider;

struct ProjectInitEvent {
    std::optional<qint64> projectId;
    qint64 copySourceId = 0; // 0: not a copy
};
struct ProjectStatusChangedEvent {
    qint64 status = 0;
};
struct ProjectRecalculateEvent {
    qint64 projectId = 0;
};
struct SaveProjectEvent {
    qint64 copySourceId = 0; // 0: not a copy
    // The form's values go into a new project instead of the current one (its project
    // left the device), without rooms and sums.
    bool asNew = false;
    QString title;
    QString street;
    QString house;
    QString housing;
    QString flat;
    QString clientName;
    QString clientPhone;
    QString clientEmail;
    QString passportSeries;
    QString passportNumber;
    QString passportIssued;
    QString passportDate;
    QString passportCode;
    QString clientInn;
    QString clientKpp;
    QString clientOgrn;
    QString clientAddress;
    QString clientBank;
    QString clientPayment;
    QString clientCorr;
    QString clientBik;
    QString clientResponsiblePerson;
    qint64 entrance = 0;
    qint64 floor = 0;
    qint64 lift = 0; // 1 or 0
    qint64 hasContract = 0; // 1 or 0
};
struct SaveContractEvent {
    QString contractNum;
    QString contractDate;
};
// The contract form's fields, stored on a project row with its change marks. The term
// is left as stored when `storesTerm` is off, the termination date unless
// `storesTerminationDate` is on.
struct SaveContractDetailsEvent {
    qint64 projectId = 0;
    QString contractType;
    bool storesTerm = true;
    std::optional<QString> contractTerm;
    QString contractDayType;
    std::optional<QString> contractPrepayment1;
    std::optional<QString> contractPrepayment2;
    std::optional<QString> contractPrepayment3;
    std::optional<QString> contractAdditionalInfo;
    bool storesTerminationDate = false;
    std::optional<QString> contractTerminationDate;

    // Writes the fields onto a project in memory.
    void applyTo(ProjectEntity& project) const;
};
struct SaveProjectPhotoEvent {
    ProjectEntity project; // with its new photo
};
using ProjectEvent = std::variant<ProjectInitEvent, ProjectStatusChangedEvent, ProjectRecalculateEvent,
    SaveProjectEvent, SaveContractEvent, SaveProjectPhotoEvent, SaveContractDetailsEvent>;

struct ProjectUninitialisedState { };
struct ProjectFetchingState { };
struct ProjectFetchedState {
    std::shared_ptr<ProjectEntity> project; // the shared current project, or none
};
struct ProjectRefreshState { };
struct ProjectSavedState { };
// The contract form's fields are stored (on the row and on the current project when
// it is that project).
struct ProjectContractSavedState {
    static constexpr bool alwaysNew = true;
    qint64 projectId = 0;
};
struct ProjectErrorState {
    static constexpr bool alwaysNew = true;
    QString message;
    bool gone = false; // the project is no longer stored here (deleted on another device)
};

// The project asked for is no longer stored: another device deleted it and a sync
// removed it here. Its text is the user's notice.
class ProjectGone : public std::runtime_error {
public:
    ProjectGone();
};
using ProjectState = std::variant<ProjectUninitialisedState, ProjectFetchingState, ProjectFetchedState,
    ProjectRefreshState, ProjectSavedState, ProjectErrorState, ProjectContractSavedState>;

// The one project the project screens work on, and every change of a project row.
// The current project is one object shared with the screens: handlers change it in
// place, and every fetched state carries that very object. A state of the same kind
// as the current one is not delivered (errors always are). A failing handler ends in
// ProjectErrorState with the failure's text; stored data stays as it was.
class ProjectBloc : public Bloc<ProjectEvent, ProjectState> {
    Q_OBJECT
public:
    explicit ProjectBloc(DatabaseProvider& provider, QObject* parent = nullptr);

    const std::shared_ptr<ProjectEntity>& currentProject() const { return m_project; }
    // The project list forgets the current project before the form creates a new one.
    void clearCurrentProject() { m_project.reset(); }

    // A project not stored yet, with the values a new project starts with.
    static ProjectEntity blankProject();
    // The unstored copy of a project that the form stores (not yet marked).
    static ProjectEntity copyOf(const ProjectEntity& source);

protected:
    QCoro::Task<> onEvent(ProjectEvent event) override;
    void onError(const std::exception& error) override;
    bool equalStates(const ProjectState& current, const ProjectState& next) const override;

private:
    QCoro::Task<> on(ProjectInitEvent e);
    QCoro::Task<> on(ProjectStatusChangedEvent e);
    QCoro::Task<> on(ProjectRecalculateEvent e);
    QCoro::Task<> on(SaveProjectEvent e);
    QCoro::Task<> on(SaveContractEvent e);
    QCoro::Task<> on(SaveProjectPhotoEvent e);
    QCoro::Task<> on(SaveContractDetailsEvent e);

    // A stored project by its id (a missing row is an error), or a blank one for an
    // absent id or one below 1.
    QCoro::Task<ProjectEntity> getProject(std::optional<qint64> id);
    std::shared_ptr<ProjectEntity> requireCurrent() const;

    DatabaseProvider& m_provider;
    ProjectRepository m_projects;
    ProjectTreeDao m_tree;
    std::shared_ptr<ProjectEntity> m_project;
};
