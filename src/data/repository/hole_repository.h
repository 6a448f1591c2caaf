#pragma once

#include "data/dao/hole_dao.h"
#include "ground/uuid_generator.h"

// The openings of rooms, as the application reads and writes them.
class HoleRepository {
public:
    explicit HoleRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<HoleEntity>> getListByRoomId(qint64 roomId) { return m_dao.getListByRoomId(roomId); }
    QCoro::Task<std::optional<HoleEntity>> getByUUID(QString uuid) { return m_dao.getByUUID(std::move(uuid)); }
    QCoro::Task<std::optional<HoleEntity>> getById(qint64 id) { return m_dao.getById(id); }

    // Gives the opening a fresh uuid when it has none (on the caller's entity,
    // before anything is awaited) and inserts it without `save`; gives the row id.
    QCoro::Task<qint64> insertHole(HoleEntity& hole)
    {
        UuidGenerator::ensure(hole.uuid);
        return m_dao.create(hole);
    }
    QCoro::Task<qint64> updateHole(HoleEntity hole) { return m_dao.update(std::move(hole)); }
    QCoro::Task<qint64> deleteHoleById(qint64 id) { return m_dao.deleteById(id); }

private:
    HoleDao m_dao;
};
