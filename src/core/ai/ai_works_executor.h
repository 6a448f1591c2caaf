#pragma once

#include "core/ai/ai_plan_executor.h"
#include "data/dao/ai_plan_dao.h"
#include "data/repository/setting_applicability_repository.h"
#include "data/repository/setting_work_repository.h"

#include <memory>

class DatabaseProvider;

// The works mode's write tools: "create_setting_work", "update_setting_work" and
// "adjust_prices". Both `preview` and `apply` run the calls against an in-memory copy
// of the catalogue works they touch (a failing call changes nothing); `apply` then
// writes the created and changed works, marked as edited, in one database
// transaction and answers every call. Keeps nothing between calls.
class AiWorksExecutor : public AiPlanExecutor {
public:
    explicit AiWorksExecutor(DatabaseProvider& db);

    QCoro::Task<AiActionPlan> preview(
        QList<AiToolCall> calls, std::shared_ptr<const AppLocalizations> localizations) override;
    QCoro::Task<AiApplyResult> apply(QList<AiToolCall> calls) override;

    // The price after an adjustment: a price above 0 times (1 + percent / 100),
    // rounded to a whole multiple of roundTo (halves away from zero), never below 0;
    // any other price stays.
    static double adjustedPrice(double price, double percent, double roundTo);

    struct Session;

private:
    QCoro::Task<> run(QList<AiToolCall> calls, std::shared_ptr<Session> session);

    SettingWorkRepository m_settingWorks;
    SettingApplicabilityRepository m_applicabilities;
    AiPlanDao m_planDao;
};
