#pragma once

#include "data/dao/project_tree_dao.h"
#include "data/repository/room_repository.h"
#include "domain/entities/room_entity.h"
#include "state_holder/bloc.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

class DatabaseProvider;

struct ProjectRoomsInitEvent {
    qint64 projectId = 0;
};
struct ProjectRoomsCopyEvent {
    qint64 roomId = 0;
};
struct ProjectRoomsDeleteEvent {
    qint64 roomId = 0;
};
using ProjectRoomsEvent = std::variant<ProjectRoomsInitEvent, ProjectRoomsCopyEvent, ProjectRoomsDeleteEvent>;

struct ProjectRoomsInitial { };
struct ProjectRoomsListState {
    qint64 projectId = 0; // whose rooms these are: a page ignores another project's list
    QList<RoomEntity> rooms;
};
struct ProjectRoomDeletedState { };
struct ProjectRoomsErrorState {
    QString message;
};
using ProjectRoomsState
    = std::variant<ProjectRoomsInitial, ProjectRoomsListState, ProjectRoomDeletedState, ProjectRoomsErrorState>;

// The rooms of the project last initialised, with copying and deleting a room
// together with its rows (each one transaction).
class ProjectRoomsBloc : public Bloc<ProjectRoomsEvent, ProjectRoomsState> {
    Q_OBJECT
public:
    explicit ProjectRoomsBloc(DatabaseProvider& provider, QObject* parent = nullptr);

    std::optional<qint64> projectId() const { return m_projectId; }

protected:
    QCoro::Task<> onEvent(ProjectRoomsEvent event) override;
    void onError(const std::exception& error) override;

private:
    QCoro::Task<> on(ProjectRoomsInitEvent e);
    QCoro::Task<> on(ProjectRoomsCopyEvent e);
    QCoro::Task<> on(ProjectRoomsDeleteEvent e);

    // Emits the rooms of the current project.
    QCoro::Task<> emitRooms();

    RoomRepository m_rooms;
    ProjectTreeDao m_tree;
    std::optional<qint64> m_projectId;
};
