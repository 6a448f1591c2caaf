#pragma once

#include "data/dao/setting_step_dao.h"

// Stages.
class SettingStepRepository {
public:
    explicit SettingStepRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<SettingStepEntity>> getAllSettingSteps() { return m_dao.getList(); }
    QCoro::Task<std::optional<SettingStepEntity>> getByUUID(QString uuid) { return m_dao.getByUUID(std::move(uuid)); }
    QCoro::Task<qint64> insertSettingStep(SettingStepEntity step) { return m_dao.create(std::move(step)); }
    QCoro::Task<qint64> updateSettingStep(SettingStepEntity step) { return m_dao.update(std::move(step)); }
    QCoro::Task<qint64> deleteSettingStepById(qint64 id) { return m_dao.deleteById(id); }
    QCoro::Task<qint64> deleteSettingStepByUUID(QString uuid) { return m_dao.deleteByUUID(std::move(uuid)); }
    QCoro::Task<> sortUp(qint64 a, qint64 b) { return m_dao.sortUp(a, b); }
    QCoro::Task<> sortDown(qint64 a, qint64 b) { return m_dao.sortDown(a, b); }

    // Moves the stage at position `from` of the list (ordered by sort) to position
    // `to`: renumbers the list 0, 1, 2, …, shifts the stages between, places the
    // moved one, and gives the list read again. Positions outside the list change
    // nothing.
    QCoro::Task<QList<SettingStepEntity>> moveSettingStep(QList<SettingStepEntity> steps, int from, int to);

private:
    SettingStepDao m_dao;
};
