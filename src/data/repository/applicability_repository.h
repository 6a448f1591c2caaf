#pragma once

#include "data/dao/applicability_dao.h"

// Room section headings (and catalogue-level rows) for the room editor, the
// estimate, the copies, the wizard, the assistant and the sync engine.
class ApplicabilityRepository {
public:
    explicit ApplicabilityRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<ApplicabilityEntity>> getListByRoomId(qint64 roomId) { return m_dao.getListByRoomId(roomId); }
    QCoro::Task<std::optional<ApplicabilityEntity>> getByUUID(QString uuid) { return m_dao.getByUUID(std::move(uuid)); }
    QCoro::Task<std::optional<ApplicabilityEntity>> getByApplicability(qint64 applicability)
    {
        return m_dao.getByApplicability(applicability);
    }
    QCoro::Task<> updateCounts() { return m_dao.updateCounts(); }
    // Gives the heading itself a fresh uuid when it has none (the caller sees it),
    // then inserts it; the new row id.
    QCoro::Task<qint64> insertApplicability(ApplicabilityEntity& heading);
    QCoro::Task<qint64> updateApplicability(ApplicabilityEntity heading) { return m_dao.update(std::move(heading)); }
    QCoro::Task<qint64> deleteApplicabilityById(qint64 id) { return m_dao.deleteById(id); }

private:
    ApplicabilityDao m_dao;
};
