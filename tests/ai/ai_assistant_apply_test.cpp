// A whole estimate conversation against the scripted model on 127.0.0.1 with the real
// executors over a test database: the plan is shown, confirmed, stored and answered.
#include "bloc/ai/ai_assistant_bloc.h"

#include "core/ai/ai_context_builder.h"
#include "core/ai/ai_estimate_executor.h"
#include "core/ai/ai_read_tools.h"
#include "core/ai/ai_works_executor.h"
#include "data/internet_storage_impl/ai_assistant_repository_impl.h"
#include "l10n/app_localizations.h"

#include "catalogue_database.h"
#include "fake_ai_model.h"
#include "fresh_preferences.h"
#include "loop_check.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using TestAwait::await;

namespace {
// Adds nothing to the base; it gives the test its own suite name on top of the catalogue helpers.
class AiAssistantApplyTest : public CatalogueDatabase { };
} // namespace

TEST_F(AiAssistantApplyTest, AnEstimatePlanIsShownConfirmedStoredAndAnswered)
{
    addSection(QStringLiteral("walls"), 1, QStringLiteral("Стены"));
    // The key "1" matches the measurement given to the work below, so a work added without a count
    // takes its quantity from the room's wall area.
    exec(QStringLiteral("UPDATE SettingApplicability SET calc = '{\"1\":\"wall_area\"}'"));
    const qint64 paint = addWork(QStringLiteral("Покраска стен"), QStringLiteral("walls"), 0, 0, 0, 300.0);
    exec(QStringLiteral("UPDATE SettingWork SET measurement = 1"));

    FakeServer fake;
    FakeAiModel model {fake};
    FreshPreferences preferences;
    std::shared_ptr<PreferenceStorageImpl> storage = preferences.storage();
    UserEntity user;
    user.api_token = QStringLiteral("tok-1");
    await(storage->setUser(user));
    DatabaseProvider& database = *provider;
    const std::shared_ptr<const AppLocalizations> ru = std::make_shared<AppLocalizationsRu>();
    AiAssistantBloc::Services services {std::make_shared<AiAssistantRepositoryImpl>(fake.url(), 3000), storage,
        std::make_shared<AiReadTools>(ProjectRepository(database), RoomRepository(database), HoleRepository(database),
            WorkRepository(database), SettingWorkRepository(database), SettingApplicabilityRepository(database)),
        std::make_shared<AiEstimateExecutor>(database), std::make_shared<AiWorksExecutor>(database),
        std::make_shared<AiContextBuilder>(SettingApplicabilityRepository(database), SettingWorkRepository(database))};
    auto bloc = makeStateHolder<AiAssistantBloc>(std::move(services));

    // The calls build on each other within one plan: add_room names no project and add_works no
    // room, so the executor has to link them to what the earlier calls create. Call "x" points at
    // a work that does not exist, to show that one bad call does not stop the rest.
    model.reply(QStringLiteral("Предлагаю смету"),
        Json::array({FakeAiModel::write("p", "create_project", {{"title", "Иванов"}}),
            FakeAiModel::write("r", "add_room", {{"title", "Кухня"}, {"length", 5}, {"width", 4}}),
            FakeAiModel::write("w", "add_works", {{"items", Json::array({{{"setting_work_id", paint}}})}}),
            FakeAiModel::write("x", "update_work", {{"work_id", 12345}, {"count", 1}}),
            FakeAiModel::write("s", "send_estimate", {{"format", "excel"}, {"by", "steps"}})}));
    // Queued in advance; it is used when the results are sent after the confirmation.
    model.reply(QStringLiteral("Готово"));

    bloc->add(AiSendMessageEvent {QStringLiteral("Смета для Иванова"), ru});
    ASSERT_TRUE(TestAwait::idle(bloc));
    ASSERT_EQ(bloc->state().status, AiAssistantStatus::awaitingConfirmation);
    // Refers into the holder's current state, so it is read only before the confirm event changes
    // that state.
    const AiActionPlan& plan = *bloc->state().plan;
    // The 5 × 4 room has a perimeter of 18, and a wall height of 2.7 gives 48.6 although the call
    // names no height. At 300 each that makes 14580.
    EXPECT_DOUBLE_EQ(plan.totalSum(), 48.6 * 300);
    EXPECT_EQ(plan.errorFor("x"), QStringLiteral("work 12345 not found"));
    // The preview knows the full sum, yet nothing may be written before the user confirms.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Project")).toLongLong(), 0);

    bloc->add(AiConfirmPlanEvent {ru});
    ASSERT_TRUE(TestAwait::idle(bloc));
    EXPECT_EQ(bloc->state().status, AiAssistantStatus::idle);
    const qint64 project = value(QStringLiteral("SELECT id FROM Project")).toLongLong();
    ASSERT_GT(project, 0);
    ASSERT_EQ(model.requests.size(), 2);
    // Each call of the plan is answered in its original order, the failed "x" included.
    EXPECT_EQ(FakeAiModel::resultIds(model.requests[1]), (QStringList {"p", "r", "w", "x", "s"}));
    EXPECT_EQ(FakeAiModel::resultOf(model.requests[1], "p"), (Json {{"status", "applied"}, {"project_id", project}}));
    EXPECT_EQ(FakeAiModel::resultOf(model.requests[1], "x"),
        (Json {{"status", "error"}, {"message", "work 12345 not found"}}));
    // Sending is not done by the executor: the model hears that it was opened, and the interface
    // gets a post action with the new project's id.
    EXPECT_EQ(FakeAiModel::resultOf(model.requests[1], "s"),
        (Json {{"status", "opened_for_sending"}, {"project_id", project}}));
    ASSERT_EQ(bloc->state().postActions.size(), 1);
    const auto& send = std::get<AiOpenEstimateSend>(bloc->state().postActions[0]);
    EXPECT_EQ(send.projectId, project);
    // "steps" in the call becomes false here.
    EXPECT_EQ(send.byRooms, false);
    // The stored sum equals the previewed one, so the user gets what was confirmed.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT workSum FROM Project")).toDouble(), 14580);
    EXPECT_TRUE(model.problems.isEmpty()) << model.problems.join('\n').toStdString();
    EXPECT_TRUE(TestAwait::idle(bloc));
    bloc.reset();
}
