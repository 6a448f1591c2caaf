#include "data/repository/setting_applicability_repository.h"

QCoro::Task<> SettingApplicabilityRepository::updateCounts()
{
    // One job: the repository may be gone before it ends (callers need not keep it).
    return m_dao.updateCounts();
}
