/*
 * Serves table "Room" alone through the base class: reads supply a WHERE clause with bound values,
 * and writes pass the entity or its id straight on. No other table is touched here, so rows that
 * refer to a room are left to the caller.
 */
#include "data/dao/room_dao.h"

RoomDao::RoomDao(DatabaseProvider& provider)
    : RecordDao(provider)
{
}

QCoro::Task<QList<RoomEntity>> RoomDao::getByProjectId(qint64 projectId)
{
    // Row-id order, stated rather than left to the query plan.
    return queryList(QStringLiteral(" WHERE project = ? ORDER BY id"), {QVariant::fromValue<qint64>(projectId)});
}

QCoro::Task<std::optional<RoomEntity>> RoomDao::getItem(qint64 id)
{
    return queryFirst(QStringLiteral(" WHERE id = ?"), {QVariant::fromValue<qint64>(id)});
}

QCoro::Task<std::optional<RoomEntity>> RoomDao::getByUUID(QString uuid)
{
    // The uuid is escaped because the match is a LIKE, where a bare "_" would stand for any
    // character.
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<qint64> RoomDao::create(RoomEntity entity)
{
    return insertEntity(entity);
}

QCoro::Task<qint64> RoomDao::update(RoomEntity entity)
{
    return updateEntity(entity);
}

QCoro::Task<qint64> RoomDao::deleteItem(qint64 id)
{
    return deleteRow(id);
}
