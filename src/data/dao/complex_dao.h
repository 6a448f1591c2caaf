#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/complex_entity.h"

// A row of table "Complex" is the entity's fields; absent values take the definition's
// defaults.
using ComplexModel = ComplexFields;
using ComplexMapper = RecordMapper<ComplexEntity>;

// The SQL of table "Complex" (drawn outlines). Lists come in the order the engine
// returns them.
class ComplexDao : private RecordDao<ComplexModel, ComplexEntity, ComplexMapper> {
public:
    explicit ComplexDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    QCoro::Task<QList<ComplexEntity>> getListByRoomId(qint64 roomId)
    {
        return queryList(QStringLiteral(" WHERE room = ?"), {QVariant::fromValue<qint64>(roomId)});
    }
    // Case-insensitive for ASCII letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<ComplexEntity>> getByUUID(QString uuid)
    {
        return queryFirst(
            QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
    }

    // Inserts every column of the entity's record (absent as NULL, so an absent id
    // lets the database pick one); the new row id.
    QCoro::Task<qint64> create(ComplexEntity entity) { return insertEntity(std::move(entity)); }
    // Overwrites every column of the row with the entity's id; rows changed (0
    // without an id).
    QCoro::Task<qint64> update(ComplexEntity entity) { return updateEntity(std::move(entity)); }
    // Removes that row only; rows deleted.
    QCoro::Task<qint64> deleteById(qint64 id) { return deleteRow(id); }
};
