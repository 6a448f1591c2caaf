#include "data/repository/setting_applicability_repository.h"

QCoro::Task<> SettingApplicabilityRepository::updateCounts()
{
    const QList<SettingApplicabilityEntity> sections = co_await m_dao.getList();
    for (const SettingApplicabilityEntity& section : sections)
        co_await m_dao.updateCount(section);
}
