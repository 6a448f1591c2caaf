/*
 * Keeps the project list in step with the last search. Each handler first emits the initial state,
 * then goes through emitProjects, which reads with the kept m_query and m_status and emits a
 * fetched, empty or error state. A failed delete leaves through onError before the list is read.
 */
#include "bloc/projects/projects_bloc.h"

ProjectsBloc::ProjectsBloc(DatabaseProvider& provider, QObject* parent)
    : Bloc(ProjectsInitial {}, parent)
    , m_projects(provider)
    , m_tree(provider)
{
}

QCoro::Task<> ProjectsBloc::onEvent(ProjectsEvent event)
{
    return std::visit([this](auto& e) { return on(std::move(e)); }, event);
}

void ProjectsBloc::onError(const std::exception& error)
{
    Bloc::onError(error);
    emitState(ProjectsErrorState {QString::fromUtf8(error.what())});
}

QCoro::Task<> ProjectsBloc::emitProjects()
{
    QList<ProjectEntity> projects;
    try {
        auto reading = m_projects.getAllProjectsReusing(m_query, m_status, m_known);
        ProjectDao::StampedList read = co_await std::move(reading);
        // Copied out first, because `read` may be moved into m_known just below.
        projects = read.projects;
        // A list made of known projects leaves the wider list known.
        if (!read.reused)
            m_known = std::move(read);
    } catch (const std::exception& error) {
        // The base handler is called, not this class's onError, which would emit the error state a
        // second time.
        Bloc::onError(error);
        emitState(ProjectsErrorState {QString::fromUtf8(error.what())});
        co_return;
    }
    if (projects.isEmpty())
        emitState(ProjectsEmptyState {});
    else
        emitState(ProjectsFetchedState {std::move(projects)});
}

QCoro::Task<> ProjectsBloc::on(ProjectsSearchEvent e)
{
    emitState(ProjectsInitial {});
    m_query = e.text;
    // Position 0 becomes -1, the filter for every status; position 3 becomes status 2.
    m_status = static_cast<qint64>(e.position) - 1;
    auto listing = emitProjects();
    co_await std::move(listing);
}

QCoro::Task<> ProjectsBloc::on(ProjectsRefreshEvent)
{
    emitState(ProjectsInitial {});
    auto listing = emitProjects();
    co_await std::move(listing);
}

QCoro::Task<> ProjectsBloc::on(ProjectsDeleteEvent e)
{
    emitState(ProjectsInitial {});
    // The project with every row that names it or its rooms, in one transaction; a
    // failure ends in the error state (through onError) with nothing deleted.
    auto deleting = m_tree.deleteProject(e.projectId);
    co_await std::move(deleting);
    auto listing = emitProjects();
    co_await std::move(listing);
}

QCoro::Task<qint64> ProjectsBloc::countProjects()
{
    return m_projects.getProjectsCount();
}
