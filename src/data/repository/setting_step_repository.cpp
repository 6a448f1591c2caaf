#include "data/repository/setting_step_repository.h"

QCoro::Task<QList<SettingStepEntity>> SettingStepRepository::moveSettingStep(
    QList<SettingStepEntity> steps, int from, int to)
{
    // The repository may be gone before this ends (callers need not keep it): work on a copy.
    SettingStepDao dao = m_dao;
    if (from >= 0 && to >= 0 && from < steps.size() && to < steps.size())
        co_await dao.moveStep(std::move(steps), from, to);
    co_return co_await dao.getList();
}
