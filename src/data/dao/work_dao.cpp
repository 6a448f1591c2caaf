/*
 * Looks up rows of Work by room, project, report, rework, uuid or row id. Each method supplies a
 * WHERE tail with its bound values, and the inherited helpers run the query and build the
 * entities; queryFirst serves the lookups that expect at most one work.
 */
#include "data/dao/work_dao.h"

namespace {
QVariant id(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}
} // namespace

QCoro::Task<QList<WorkEntity>> WorkDao::getListByRoomId(qint64 roomId)
{
    return queryList(QStringLiteral(" WHERE room = ? ORDER BY id"), {id(roomId)});
}

QCoro::Task<QList<WorkEntity>> WorkDao::getListByProjectId(qint64 projectId)
{
    // Works are reached through their room, so one whose room is NULL or no longer exists is not
    // listed.
    return queryList(
        QStringLiteral(" WHERE room IN (SELECT id FROM Room WHERE project = ?) ORDER BY applicability, id"),
        {id(projectId)});
}

QCoro::Task<QList<WorkEntity>> WorkDao::getListByReportUUID(QString reportUuid)
{
    return queryList(QStringLiteral(" WHERE reportUUID = ? ORDER BY id"), {reportUuid});
}

QCoro::Task<QList<WorkEntity>> WorkDao::getListByReportExecUUID(QString reportUuid)
{
    return queryList(QStringLiteral(" WHERE reportUUIDExec = ? ORDER BY id"), {reportUuid});
}

QCoro::Task<QList<WorkEntity>> WorkDao::getListByReworkUUID(QString reworkUuid)
{
    // The subquery keeps each work single even when several lines of the rework name it, and
    // leaves the outer "id" unambiguous, which a join in the outer query would not.
    return queryList(
        QStringLiteral(" WHERE id IN (SELECT w.id FROM Work w INNER JOIN ReworkWork rw ON w.uuid = rw.workUUID "
                       "WHERE rw.reworkUUID = ?) ORDER BY id"),
        {reworkUuid});
}

QCoro::Task<std::optional<WorkEntity>> WorkDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<std::optional<WorkEntity>> WorkDao::getById(qint64 rowId)
{
    // The parameter is called rowId because one named id would hide the id() helper used here.
    return queryFirst(QStringLiteral(" WHERE id = ?"), {id(rowId)});
}
