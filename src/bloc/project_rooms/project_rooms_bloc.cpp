/*
 * Lists, copies and deletes the rooms of one project. An init event sets m_projectId, which the
 * copy and delete handlers rely on when they end by reading the list again through emitRooms; a
 * failure skips that reading and ends in onError.
 */
#include "bloc/project_rooms/project_rooms_bloc.h"

#include <stdexcept>

ProjectRoomsBloc::ProjectRoomsBloc(DatabaseProvider& provider, QObject* parent)
    : Bloc(ProjectRoomsInitial {}, parent)
    , m_rooms(provider)
    , m_tree(provider)
{
}

QCoro::Task<> ProjectRoomsBloc::onEvent(ProjectRoomsEvent event)
{
    return std::visit([this](auto& e) { return on(std::move(e)); }, event);
}

void ProjectRoomsBloc::onError(const std::exception& error)
{
    Bloc::onError(error);
    emitState(ProjectRoomsErrorState {QString::fromUtf8(error.what())});
}

QCoro::Task<> ProjectRoomsBloc::emitRooms()
{
    // The id is fixed before the await, so the list is labelled with the project it was read for
    // even if an init changes m_projectId meanwhile.
    const qint64 projectId = m_projectId.value_or(0);
    auto reading = m_rooms.getByProjectId(projectId);
    QList<RoomEntity> rooms = co_await std::move(reading);
    emitState(ProjectRoomsListState {projectId, std::move(rooms)});
}

QCoro::Task<> ProjectRoomsBloc::on(ProjectRoomsInitEvent e)
{
    m_projectId = e.projectId;
    auto listing = emitRooms();
    co_await std::move(listing);
}

QCoro::Task<> ProjectRoomsBloc::on(ProjectRoomsCopyEvent e)
{
    auto copying = m_tree.copyRoom(e.roomId);
    const std::optional<qint64> copied = co_await std::move(copying);
    if (!copied)
        throw std::runtime_error("no room with id " + std::to_string(e.roomId));
    auto listing = emitRooms();
    co_await std::move(listing);
}

QCoro::Task<> ProjectRoomsBloc::on(ProjectRoomsDeleteEvent e)
{
    auto deleting = m_tree.deleteRoom(e.roomId);
    co_await std::move(deleting);
    // Emitted before the reading, so the deletion is reported even if the list then fails to load.
    emitState(ProjectRoomDeletedState {});
    auto listing = emitRooms();
    co_await std::move(listing);
}
