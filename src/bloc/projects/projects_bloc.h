#pragma once

#include "data/dao/project_tree_dao.h"
#include "data/repository/project_repository.h"
#include "domain/entities/project_entity.h"
#include "state_holder/bloc.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

class DatabaseProvider;

struct ProjectsSearchEvent {
    QString text;
    int position = 0; // 0: every status; 1 to 8: the statuses 0 to 7
};
struct ProjectsRefreshEvent { };
struct ProjectsDeleteEvent {
    qint64 projectId = 0;
    QString projectUUID; // for the server notice the screen sends; unused here
};
using ProjectsEvent = std::variant<ProjectsSearchEvent, ProjectsRefreshEvent, ProjectsDeleteEvent>;

struct ProjectsInitial { };
struct ProjectsFetchedState {
    QList<ProjectEntity> projects; // never empty
};
struct ProjectsEmptyState { };
struct ProjectsErrorState {
    QString message;
};
using ProjectsState = std::variant<ProjectsInitial, ProjectsFetchedState, ProjectsEmptyState, ProjectsErrorState>;

// The project list: its search text and status filter live as long as the holder, so
// a reload or a delete shows the list of the last search.
class ProjectsBloc : public Bloc<ProjectsEvent, ProjectsState> {
    Q_OBJECT
public:
    explicit ProjectsBloc(DatabaseProvider& provider, QObject* parent = nullptr);

    const std::optional<QString>& searchText() const { return m_query; }
    const std::optional<qint64>& statusFilter() const { return m_status; }
    // How many projects are stored.
    QCoro::Task<qint64> countProjects();

protected:
    QCoro::Task<> onEvent(ProjectsEvent event) override;
    void onError(const std::exception& error) override;

private:
    QCoro::Task<> on(ProjectsSearchEvent e);
    QCoro::Task<> on(ProjectsRefreshEvent e);
    QCoro::Task<> on(ProjectsDeleteEvent e);

    // Reads the list of the current search and emits its state.
    QCoro::Task<> emitProjects();

    ProjectRepository m_projects;
    ProjectTreeDao m_tree;
    std::optional<QString> m_query;
    std::optional<qint64> m_status;
    // The widest list read since the last write: a search that only narrows it reads
    // no project again.
    ProjectDao::StampedList m_known;
};
