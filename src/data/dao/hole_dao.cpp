/*
 * Finds rows of table "Hole" by room, uuid or row id; each lookup hands a WHERE tail and its bound
 * value to the inherited query helpers.
 */
#include "data/dao/hole_dao.h"

QCoro::Task<QList<HoleEntity>> HoleDao::getListByRoomId(qint64 roomId)
{
    return queryList(QStringLiteral(" WHERE room = ?"), {QVariant::fromValue<qint64>(roomId)});
}

QCoro::Task<std::optional<HoleEntity>> HoleDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<std::optional<HoleEntity>> HoleDao::getById(qint64 id)
{
    return queryFirst(QStringLiteral(" WHERE id = ?"), {QVariant::fromValue<qint64>(id)});
}
