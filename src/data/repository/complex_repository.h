#pragma once

#include "data/dao/complex_dao.h"
#include "ground/uuid_generator.h"

// The drawn outlines of rooms, as the application reads and writes them.
class ComplexRepository {
public:
    explicit ComplexRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<ComplexEntity>> getListByRoomId(qint64 roomId) { return m_dao.getListByRoomId(roomId); }
    QCoro::Task<std::optional<ComplexEntity>> getByUUID(QString uuid) { return m_dao.getByUUID(std::move(uuid)); }

    // Gives the outline a fresh uuid when it has none (on the caller's entity,
    // before anything is awaited) and inserts it without `save`; gives the row id.
    QCoro::Task<qint64> insertComplex(ComplexEntity& complex)
    {
        UuidGenerator::ensure(complex.uuid);
        return m_dao.create(complex);
    }
    QCoro::Task<qint64> updateComplex(ComplexEntity complex) { return m_dao.update(std::move(complex)); }
    QCoro::Task<qint64> deleteComplexById(qint64 id) { return m_dao.deleteById(id); }

private:
    ComplexDao m_dao;
};
