#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/hole_entity.h"

// A row of table "Hole" is the opening's fields; absent values take the
// definition's defaults (0, 0.0, "", and the time of reading for dateUpdate).
using HoleModel = HoleFields;
using HoleMapper = RecordMapper<HoleEntity>;

// The SQL of table "Hole" (openings). Lists come in the order the engine returns them.
class HoleDao : private RecordDao<HoleModel, HoleEntity, HoleMapper> {
public:
    explicit HoleDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    QCoro::Task<QList<HoleEntity>> getListByRoomId(qint64 roomId)
    {
        return queryList(QStringLiteral(" WHERE room = ?"), {QVariant::fromValue<qint64>(roomId)});
    }
    // Case-insensitive for ASCII letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<HoleEntity>> getByUUID(QString uuid)
    {
        return queryFirst(
            QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
    }
    QCoro::Task<std::optional<HoleEntity>> getById(qint64 id)
    {
        return queryFirst(QStringLiteral(" WHERE id = ?"), {QVariant::fromValue<qint64>(id)});
    }

    // Inserts every column of the entity's record (absent as NULL, so an absent id
    // lets the database pick one); the new row id.
    QCoro::Task<qint64> create(HoleEntity entity) { return insertEntity(std::move(entity)); }
    // Overwrites every column of the row with the entity's id; rows changed (0
    // without an id).
    QCoro::Task<qint64> update(HoleEntity entity) { return updateEntity(std::move(entity)); }
    // Removes that row only; rows deleted.
    QCoro::Task<qint64> deleteById(qint64 id) { return deleteRow(id); }
};
