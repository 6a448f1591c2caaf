/*
 * Finds rows of table "Material" by room, project, account or uuid, each through a WHERE tail for
 * the inherited query helpers.
 */
#include "data/dao/material_dao.h"

QCoro::Task<QList<MaterialEntity>> MaterialDao::getListByRoomId(qint64 roomId)
{
    return queryList(QStringLiteral(" WHERE room = ?"), {QVariant::fromValue<qint64>(roomId)});
}

QCoro::Task<QList<MaterialEntity>> MaterialDao::getListByProjectId(qint64 projectId)
{
    // The project is reached through its rooms: a material whose room has no row in Room is not
    // listed.
    return queryList(QStringLiteral(" WHERE room IN (SELECT id FROM Room WHERE project = ?)"),
        {QVariant::fromValue<qint64>(projectId)});
}

QCoro::Task<QList<MaterialEntity>> MaterialDao::getListByAccountUUID(QString accountUuid)
{
    return queryList(QStringLiteral(" WHERE accountUUID = ?"), {accountUuid});
}

QCoro::Task<std::optional<MaterialEntity>> MaterialDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}
