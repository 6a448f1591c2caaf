#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/room_entity.h"

// A row of table "Room" is the entity's fields; absent values take the definition's
// defaults.
using RoomModel = RoomFields;
using RoomMapper = RecordMapper<RoomEntity>;
#include "domain/entities/room_entity.h"

#include <QList>

#include <QCoroTask>

#include <optional>

// Every statement on table "Room".
class RoomDao : private RecordDao<RoomModel, RoomEntity, RoomMapper> {
public:
    explicit RoomDao(DatabaseProvider& provider);

    // The rooms whose "project" is the given row id, in row-id order.
    QCoro::Task<QList<RoomEntity>> getByProjectId(qint64 projectId);
    QCoro::Task<std::optional<RoomEntity>> getItem(qint64 id);
    // Case-insensitive on the uuid's letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<RoomEntity>> getByUUID(QString uuid);
    // Inserts every column (an absent id lets the database pick one); the new row id.
    QCoro::Task<qint64> create(RoomEntity entity);
    // Overwrites every column of the row with the entity's id; rows changed.
    QCoro::Task<qint64> update(RoomEntity entity);
    // Removes the row only; rows deleted.
    QCoro::Task<qint64> deleteItem(qint64 id);
};
