#include "data/repository/setting_applicability_repository.h"

QCoro::Task<> SettingApplicabilityRepository::updateCounts()
{
    // The repository may be gone before this ends (callers need not keep it): work on a copy.
    SettingsApplicabilityDao dao = m_dao;
    const QList<SettingApplicabilityEntity> sections = co_await dao.getList();
    for (const SettingApplicabilityEntity& section : sections)
        co_await dao.updateCount(section);
}
