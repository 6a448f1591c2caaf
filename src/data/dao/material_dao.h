#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/material_entity.h"

// A row of table "Material" is the entity's fields; absent values take the definition's
// defaults.
using MaterialModel = MaterialFields;
using MaterialMapper = RecordMapper<MaterialEntity>;

// The SQL of table "Material". Lists come in the order the engine returns them.
class MaterialDao : private RecordDao<MaterialModel, MaterialEntity, MaterialMapper> {
public:
    explicit MaterialDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    QCoro::Task<QList<MaterialEntity>> getListByRoomId(qint64 roomId);
    QCoro::Task<QList<MaterialEntity>> getListByProjectId(qint64 projectId);
    QCoro::Task<QList<MaterialEntity>> getListByAccountUUID(QString accountUuid);
    // Case-insensitive for ASCII letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<MaterialEntity>> getByUUID(QString uuid);

    // Inserts every column of the entity's record (absent as NULL, so an absent id
    // lets the database pick one); the new row id.
    QCoro::Task<qint64> create(MaterialEntity entity) { return insertEntity(std::move(entity)); }
    // Overwrites every column of the row with the entity's id; rows changed (0
    // without an id).
    QCoro::Task<qint64> update(MaterialEntity entity) { return updateEntity(std::move(entity)); }
    // Removes that row only; rows deleted.
    QCoro::Task<qint64> deleteById(qint64 id) { return deleteRow(id); }
};
