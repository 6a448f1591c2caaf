#pragma once

#include "domain/entities/material_entity.h"
#include "domain/entities/project_entity.h"
#include "domain/entities/room_entity.h"
#include "domain/entities/work_entity.h"

#include <QList>

#include <QCoroTask>

#include <optional>

class Connection;
class DatabaseProvider;

// Operations on a project or a room together with every row that belongs to it.
// Each runs as one transaction (one job on the database worker): a failure leaves
// the database as it was. The Connection-level forms run inside a caller's
// transaction (the sync's delete cascade reuses them).
class ProjectTreeDao {
public:
    explicit ProjectTreeDao(DatabaseProvider& provider)
        : m_provider(provider)
    {
    }

    // Inserts the project (or updates it when it has an id) and copies the rooms of
    // the source project with their rows into it. Gives the project's row id.
    QCoro::Task<qint64> storeProjectCopy(ProjectEntity project, qint64 sourceProjectId);
    // Copies the room with its rows into the same project; nothing when the room is missing.
    QCoro::Task<std::optional<qint64>> copyRoom(qint64 roomId);
    // Removes the room with its openings, outlines, headings, works and materials.
    QCoro::Task<> deleteRoom(qint64 roomId);
    // Removes the project, its rooms with their rows, and its invoices, acts, rework
    // agreements with their lines, incomes and expenses.
    QCoro::Task<> deleteProject(qint64 projectId);
    // What the project's totals are computed from, read in one job: its rooms in row
    // order, each room's work lines by id, and the material lines of those rooms. The
    // lines carry only what the totals use (room, title, count and price).
    struct TotalsInput {
        QList<RoomEntity> rooms;
        QList<QList<WorkEntity>> works; // parallel to rooms
        QList<MaterialEntity> materials;
    };
    QCoro::Task<TotalsInput> readTotalsInput(qint64 projectId);
    // Writes the rooms and the project in one transaction.
    QCoro::Task<> storeRoomsAndProject(QList<RoomEntity> rooms, ProjectEntity project);

    // The same, on a connection inside the caller's transaction.
    static void copyRooms(Connection& c, qint64 sourceProjectId, qint64 projectId, const QString& projectUUID);
    // The whole of the source project's tree under the stored project `projectId`: its
    // rooms with their rows, its acts and invoices (the copied lines on the copied
    // documents) and its incomes and expenses (marked edited, so they go up with it);
    // every copied row gets a new uuid. Reworks stay with the source. Gives the copied
    // rooms' ids.
    static QList<qint64> copyProjectTree(
        Connection& c, const ProjectEntity& source, qint64 projectId, const QString& projectUUID);
    static qint64 copyRoom(
        Connection& c, RoomEntity room, std::optional<qint64> projectId, std::optional<QString> projectUUID);
    static void deleteRoom(Connection& c, qint64 roomId);
    // `keepReworks`: the project's rework agreements and their lines stay (a delete
    // that came from another device).
    static void deleteProject(Connection& c, qint64 projectId, bool keepReworks = false);
    static TotalsInput readTotalsInput(Connection& c, qint64 projectId);

private:
    DatabaseProvider& m_provider;
};
