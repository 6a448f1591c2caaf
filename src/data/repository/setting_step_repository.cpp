#include "data/repository/setting_step_repository.h"

QCoro::Task<QList<SettingStepEntity>> SettingStepRepository::moveSettingStep(QList<SettingStepEntity> steps, int from,
                                                                             int to)
{
    // The repository may be gone before this ends (callers need not keep it): work on a copy.
    SettingStepDao dao = m_dao;
    if (from < 0 || to < 0 || from >= steps.size() || to >= steps.size())
        co_return co_await dao.getList();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        steps[i].sort = i;
        co_await dao.update(steps[i]);
    }
    if (from < to)
        co_await dao.sortDown(from, to);
    else
        co_await dao.sortUp(to, from);
    SettingStepEntity moved = steps[from];
    moved.sort = to;
    co_await dao.update(moved);
    co_return co_await dao.getList();
}
