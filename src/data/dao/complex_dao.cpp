/*
 * Looks up outlines by room or by uuid, the uuid being escaped first so that wildcard characters
 * match only themselves.
 */
#include "data/dao/complex_dao.h"

QCoro::Task<QList<ComplexEntity>> ComplexDao::getListByRoomId(qint64 roomId)
{
    return queryList(QStringLiteral(" WHERE room = ?"), {QVariant::fromValue<qint64>(roomId)});
}

QCoro::Task<std::optional<ComplexEntity>> ComplexDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}
