/*
 * Looks up rubrics through a SettingRubricDao, by list, uri or id, and offers no method that
 * writes.
 */
#pragma once

#include "data/dao/setting_rubric_dao.h"

// Rubrics of the retail catalogue tree (read only).
class SettingRubricRepository {
public:
    explicit SettingRubricRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    // The rubric is optional: left out, nullopt reaches the dao unchanged, so the dao alone
    // decides which list that means.
    QCoro::Task<QList<SettingRubricEntity>> getAllSettingRubrics(
        std::optional<SettingRubricEntity> rubric = std::nullopt)
    {
        return m_dao.getList(std::move(rubric));
    }
    QCoro::Task<std::optional<SettingRubricEntity>> getRubricByUri(QString uri)
    {
        return m_dao.getRubricByUri(std::move(uri));
    }
    QCoro::Task<std::optional<SettingRubricEntity>> getRubricById(qint64 id) { return m_dao.getRubricById(id); }

private:
    SettingRubricDao m_dao;
};
