// The assistant's holder against the scripted model on 127.0.0.1, with the real read
// tools and context over a test database and fake executors.
#include "bloc/ai/ai_assistant_bloc.h"

#include "core/ai/ai_context_builder.h"
#include "core/ai/ai_plan_executor.h"
#include "core/ai/ai_read_tools.h"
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

// Previews every call as one created work row (1 × 100), except calls named "bad",
// which it refuses; applies every call but those named "unanswered", and fails the
// whole apply while `failApply` is set.
class FakeExecutor : public AiPlanExecutor {
public:
    // One entry for each preview() call, so a test can tell which executor was asked and how
    // often.
    QList<QList<AiToolCall>> previews;
    // Recorded before the failure check, so a failed attempt counts too.
    QList<QList<AiToolCall>> applies;
    bool failApply = false;

    QCoro::Task<AiActionPlan> preview(QList<AiToolCall> calls, std::shared_ptr<const AppLocalizations>) override
    {
        previews << calls;
        AiActionPlan plan;
        plan.calls = calls;
        for (const AiToolCall& call : calls) {
            if (call.name == QStringLiteral("bad")) {
                // The refused call gets an error under its id and no row, but it stays in
                // `plan.calls` and still has to be answered.
                plan.setError(call.id, QStringLiteral("room not found"));
                continue;
            }
            AiPreviewItem row;
            row.kind = AiPreviewKind::work;
            row.action = AiPreviewAction::create;
            // A call without a title shows its tool name.
            row.title = call.str("title").value_or(call.name);
            row.quantity = 1.0;
            row.price = 100.0;
            plan.items << row;
        }
        co_return plan;
    }
    QCoro::Task<AiApplyResult> apply(QList<AiToolCall> calls) override
    {
        applies << calls;
        if (failApply)
            throw std::runtime_error("disk full");
        AiApplyResult result;
        // Leaving "unanswered" out of the results lets a test see what the holder sends for a call
        // the executor said nothing about.
        for (const AiToolCall& call : calls)
            if (call.name != QStringLiteral("unanswered"))
                result.results[call.id] = Json {{"status", "applied"}, {"work_id", 5}};
        // Returned by each successful apply, whatever the calls were, so tests can expect project
        // 7 without planning a send.
        result.postActions << AiOpenEstimateSend {7, QStringLiteral("excel"), true, std::nullopt};
        result.changedProjects.insert(7);
        co_return result;
    }
};

// Each test gets a holder with real storage, read tools and context, but with two separate fake
// executors, so it shows which one a mode uses. The member order matters: the model is built on
// the server and the storage comes from the preferences.
class AiAssistantBlocTest : public CatalogueDatabase {
protected:
    void SetUp() override
    {
        // Comes first because services() dereferences the base's database provider.
        CatalogueDatabase::SetUp();
        UserEntity user;
        user.api_token = QStringLiteral("tok-1");
        // Without a stored user the holder refuses to send, so the default is a signed-in one.
        await(storage->setUser(user));
        bloc = makeStateHolder<AiAssistantBloc>(services());
        // Keeps a copy of the state at each change, which lets a test check what was shown in
        // between and not only the end result.
        QObject::connect(bloc.get(), &StateHolder::changed, [this] { states.push_back(bloc->state()); });
    }
    void TearDown() override
    {
        EXPECT_TRUE(model.problems.isEmpty()) << model.problems.join('\n').toStdString();
        // The holder must be idle and released before the base tears down the database its
        // services work on.
        EXPECT_TRUE(TestAwait::idle(bloc));
        bloc.reset();
        CatalogueDatabase::TearDown();
    }

    AiAssistantBloc::Services services()
    {
        DatabaseProvider& db = *provider;
        return {std::make_shared<AiAssistantRepositoryImpl>(fake.url(), 3000), storage,
            std::make_shared<AiReadTools>(ProjectRepository(db), RoomRepository(db), HoleRepository(db),
                WorkRepository(db), SettingWorkRepository(db), SettingApplicabilityRepository(db)),
            estimate, works,
            std::make_shared<AiContextBuilder>(SettingApplicabilityRepository(db), SettingWorkRepository(db))};
    }

    // Sends and waits until the holder has nothing running.
    void send(const QString& text)
    {
        bloc->add(AiSendMessageEvent {text, ru});
        // A failed ASSERT leaves only this helper and not the calling test, so the tests check the
        // state themselves afterwards.
        ASSERT_TRUE(TestAwait::idle(bloc));
    }
    void confirm()
    {
        bloc->add(AiConfirmPlanEvent {ru});
        ASSERT_TRUE(TestAwait::idle(bloc));
    }
    const AiAssistantState& state() const { return bloc->state(); }
    QStringList texts() const
    {
        // Lines read "role:text". In these tests 0 is the user's message, 1 the model's reply and
        // 2 the notice added after an apply.
        QStringList out;
        for (const AiChatMessage& m : state().messages)
            out << QStringLiteral("%1:%2").arg(int(m.role)).arg(m.text);
        return out;
    }

    FakeServer fake;
    FakeAiModel model {fake};
    FreshPreferences preferences;
    std::shared_ptr<PreferenceStorageImpl> storage = preferences.storage();
    std::shared_ptr<FakeExecutor> estimate = std::make_shared<FakeExecutor>();
    std::shared_ptr<FakeExecutor> works = std::make_shared<FakeExecutor>();
    std::shared_ptr<const AppLocalizations> ru = std::make_shared<AppLocalizationsRu>();
    std::shared_ptr<AiAssistantBloc> bloc;
    std::vector<AiAssistantState> states;
};

} // namespace

TEST_F(AiAssistantBlocTest, ANewUsersConversationFromRequestToClosingText)
{
    addSection(QStringLiteral("walls"), 1, QStringLiteral("Стены"));
    // The three queued replies match three requests: the user's message, the answer to the read
    // call, and the results of the confirmed plan.
    model.reply(QStringLiteral("Смотрю ваши проекты"), Json::array({FakeAiModel::read("r1", "list_projects")}));
    // Mixes a read and a write call. The read's answer is held back until the plan is decided, and
    // then both go out in one request.
    model.reply(QStringLiteral("Предлагаю добавить работу"),
        Json::array({FakeAiModel::read("r2", "search_works", {{"query", "покраска"}}),
            FakeAiModel::write("w1", "add_work", {{"title", "Покраска стен"}})}));
    model.reply(QStringLiteral("Готово, смета обновлена"));

    // The outer blanks are there to be trimmed; the request and the chat both show the text
    // without them.
    send(QStringLiteral("  Добавь покраску стен в кухню  "));
    ASSERT_EQ(state().status, AiAssistantStatus::awaitingConfirmation);
    ASSERT_TRUE(state().plan.has_value());
    // Only the write call belongs to the plan; "r2" is not something the user confirms.
    EXPECT_EQ(state().plan->calls.size(), 1);
    EXPECT_DOUBLE_EQ(state().plan->totalSum(), 100.0);
    ASSERT_EQ(model.requests.size(), 2);
    const Json first = model.requests[0];
    EXPECT_EQ(first["message"], "Добавь покраску стен в кухню");
    EXPECT_EQ(first["mode"], "estimate");
    EXPECT_EQ(first["context"]["locale"], "ru");
    EXPECT_EQ(FakeAiModel::resultOf(model.requests[1], "r1")["total_found"], 0);
    // A follow-up request carries tool results only. Sending the message again would repeat the
    // user's words in the conversation.
    EXPECT_FALSE(model.requests[1].contains("message"));

    confirm();
    EXPECT_EQ(state().status, AiAssistantStatus::idle);
    ASSERT_EQ(model.requests.size(), 3);
    // The step's read answers come first, then every call of the plan.
    EXPECT_EQ(FakeAiModel::resultIds(model.requests[2]), (QStringList {"r2", "w1"}));
    EXPECT_EQ(FakeAiModel::resultOf(model.requests[2], "w1"), Json::parse(R"({"status":"applied","work_id":5})"));
    // The test adds a section but no works, so the search finds nothing and tells the model how to
    // try again.
    EXPECT_EQ(FakeAiModel::resultOf(model.requests[2], "r2")["note"],
        "nothing found, try another wording or without applicability_uuid");
    EXPECT_EQ(texts(),
        (QStringList {QStringLiteral("0:Добавь покраску стен в кухню"), QStringLiteral("1:Смотрю ваши проекты"),
            QStringLiteral("1:Предлагаю добавить работу"), QStringLiteral("2:Изменения применены"),
            QStringLiteral("1:Готово, смета обновлена")}));
    EXPECT_EQ(state().applyCounter, 1);
    ASSERT_EQ(state().postActions.size(), 1);
    EXPECT_EQ(std::get<AiOpenEstimateSend>(state().postActions[0]).projectId, 7);
    ASSERT_TRUE(state().lastApply.has_value());

    // Post actions stay in the state until they are reported as handled. The check follows without
    // a wait, so this event has to take effect within add().
    bloc->add(AiPostActionsHandledEvent {});
    EXPECT_TRUE(state().postActions.isEmpty());
    EXPECT_EQ(bloc->conversationId(), QStringLiteral("conv-1"));
}

TEST_F(AiAssistantBlocTest, ReadCallsEndTheTurnAtTheTenthServerCall)
{
    // Eleven replies against a limit of ten: a holder that stops in time leaves exactly one in the
    // script.
    for (int i = 0; i < 11; ++i)
        model.reply(std::nullopt, Json::array({FakeAiModel::read(("r" + std::to_string(i)).c_str(), "list_projects")}));
    send(QStringLiteral("Покажи проекты"));
    EXPECT_EQ(model.requests.size(), AiAssistantBloc::kMaxStepsPerTurn);
    EXPECT_EQ(model.script.size(), 1u);
    EXPECT_EQ(state().status, AiAssistantStatus::idle);
    // Reaching the limit ends the turn quietly and is not reported as an error.
    EXPECT_EQ(state().errorCode, std::nullopt);
    model.script.clear();
    model.openCalls.clear(); // the tenth reply's calls stay unanswered by design
}

TEST_F(AiAssistantBlocTest, AnAllInvalidPlanGoesBackToTheModelUnseen)
{
    // Both writes are refused in the preview, so there is nothing to confirm, and the errors go
    // straight back to the model.
    model.reply(std::nullopt,
        Json::array({FakeAiModel::write("w1", "bad"), FakeAiModel::read("r1", "unknown_read"),
            FakeAiModel::write("w2", "bad")}));
    model.reply(QStringLiteral("Не нашёл комнату"));
    send(QStringLiteral("Добавь окно"));

    // Looks through the recorded states, because a plan shown briefly and then withdrawn would not
    // be visible at the end.
    for (const AiAssistantState& s : states)
        EXPECT_FALSE(s.plan.has_value());
    EXPECT_EQ(state().status, AiAssistantStatus::idle);
    ASSERT_EQ(model.requests.size(), 2);
    // The read comes first although the model placed it between the two writes.
    EXPECT_EQ(FakeAiModel::resultIds(model.requests[1]), (QStringList {"r1", "w1", "w2"}));
    EXPECT_EQ(FakeAiModel::resultOf(model.requests[1], "w2"),
        Json::parse(R"({"status":"error","message":"room not found"})"));
    // A read tool nobody knows is answered with an error, so the model can go on and the turn does
    // not break off.
    EXPECT_EQ(FakeAiModel::resultOf(model.requests[1], "r1"), Json::parse(R"({"error":"unknown tool unknown_read"})"));
}

TEST_F(AiAssistantBlocTest, RejectSendsNothingAndAFailedApplyCanBeConfirmedAgain)
{
    // One good and one refused call: a single valid row is enough for the plan to be shown, unlike
    // a plan where all calls fail.
    model.reply(
        QStringLiteral("План"), Json::array({FakeAiModel::write("w1", "add_work"), FakeAiModel::write("w2", "bad")}));
    send(QStringLiteral("Добавь работу"));
    ASSERT_EQ(state().status, AiAssistantStatus::awaitingConfirmation);

    // Rejecting needs no request, so the new state can be checked right after add().
    bloc->add(AiRejectPlanEvent {ru});
    EXPECT_EQ(state().status, AiAssistantStatus::idle);
    EXPECT_FALSE(state().plan.has_value());
    EXPECT_EQ(state().messages.last().text, QStringLiteral("Изменения отменены. Скажите, что исправить."));
    EXPECT_EQ(model.requests.size(), 1);

    // The next send carries only its message: the server closes the open calls.
    model.reply(QStringLiteral("Новый план"),
        Json::array({FakeAiModel::write("w3", "add_work"), FakeAiModel::write("w4", "unanswered")}));
    send(QStringLiteral("Лучше так"));
    ASSERT_EQ(state().status, AiAssistantStatus::awaitingConfirmation);
    EXPECT_FALSE(model.last().contains("tool_results"));

    estimate->failApply = true;
    confirm();
    EXPECT_EQ(state().status, AiAssistantStatus::error);
    EXPECT_EQ(state().errorCode, QStringLiteral("apply_failed"));
    // The plan survives the failure, which is what makes a second confirmation possible. The model
    // is told nothing yet: the request count stays at 2 and the apply counter at 0.
    ASSERT_TRUE(state().plan.has_value());
    EXPECT_EQ(state().applyCounter, 0);
    EXPECT_EQ(model.requests.size(), 2);

    estimate->failApply = false;
    model.reply(QStringLiteral("Применено"));
    confirm();
    EXPECT_EQ(state().status, AiAssistantStatus::idle);
    EXPECT_EQ(state().applyCounter, 1);
    // The failed attempt and the repeated one.
    EXPECT_EQ(estimate->applies.size(), 2);
    // The executor gave no result for "w4", so the holder fills in a bare error; otherwise the
    // call would stay open on the model's side.
    EXPECT_EQ(FakeAiModel::resultOf(model.last(), "w4"), Json::parse(R"({"status":"error"})"));
}

TEST_F(AiAssistantBlocTest, ALostConversationStartsAgainWithItsContext)
{
    model.reply(QStringLiteral("Привет"));
    send(QStringLiteral("Привет"));
    // This code means the server no longer knows the conversation, so the holder has to drop its
    // id besides showing the error.
    model.fail(404, R"({"code":"conversation_not_found","message":"gone"})");
    send(QStringLiteral("Ещё"));
    EXPECT_EQ(state().status, AiAssistantStatus::error);
    EXPECT_EQ(state().errorCode, QStringLiteral("conversation_not_found"));
    EXPECT_EQ(bloc->conversationId(), std::nullopt);
    // The first exchange makes two messages and the failed "Ещё" the third: the user's text is
    // kept although no reply came.
    EXPECT_EQ(state().messages.size(), 3);

    model.conversationId = QStringLiteral("conv-2");
    model.reply(QStringLiteral("Снова здравствуйте"));
    send(QStringLiteral("Ещё раз"));
    // With no id to continue from, the request has to open a new conversation, and so it carries
    // the context again.
    EXPECT_TRUE(model.last().contains("context"));
    EXPECT_FALSE(model.last().contains("conversation_id"));
    EXPECT_EQ(state().status, AiAssistantStatus::idle);
    EXPECT_EQ(state().errorCode, std::nullopt);

    // Server refusals keep their own codes; a reply without an id starts over next time.
    model.fail(429, "");
    send(QStringLiteral("Быстрее"));
    // The refusal had an empty body, so the code can only come from the status 429.
    EXPECT_EQ(state().errorCode, QStringLiteral("too_many_requests"));
    // The next reply comes without an id. Its turn still completes, but the send after it has
    // nothing to continue and brings its context again.
    model.conversationId.clear();
    model.reply(QStringLiteral("Без номера"));
    send(QStringLiteral("Ну"));
    model.reply(QStringLiteral("Новый"));
    send(QStringLiteral("Дальше"));
    EXPECT_TRUE(model.last().contains("context"));
}

TEST_F(AiAssistantBlocTest, ASecondSendWhileTheFirstRunsIsDropped)
{
    // The delay of 300 keeps the first turn running while the other two events arrive.
    model.reply(QStringLiteral("Медленно"), Json::array(), 300);
    bloc->add(AiSendMessageEvent {QStringLiteral("Первое"), ru});
    bloc->add(AiSendMessageEvent {QStringLiteral("Второе"), ru});
    bloc->add(AiSendMessageEvent {QStringLiteral("   "), ru});
    ASSERT_TRUE(TestAwait::idle(bloc));
    // The second message is dropped and not queued: it reaches neither the server nor the chat.
    EXPECT_EQ(model.requests.size(), 1);
    EXPECT_EQ(texts(), (QStringList {QStringLiteral("0:Первое"), QStringLiteral("1:Медленно")}));
    // Blanks alone change nothing.
    send(QStringLiteral("  "));
    // Still the first message and its reply.
    EXPECT_EQ(state().messages.size(), 2);
}

TEST_F(AiAssistantBlocTest, AResetDuringATurnDropsWhatTheAbandonedTurnReceives)
{
    model.reply(QStringLiteral("Старый план"), Json::array({FakeAiModel::write("w1", "add_work")}), 300);
    bloc->add(AiSendMessageEvent {QStringLiteral("Первое"), ru});
    // Waits until the request has reached the server, so that the reset falls in the middle of the
    // turn and not before it.
    ASSERT_TRUE(TestAwait::until([&] { return model.requests.size() == 1; }, 5000));
    bloc->add(AiResetEvent {});
    // The reset shows at once, without waiting for the running request to end.
    EXPECT_EQ(state().status, AiAssistantStatus::idle);
    EXPECT_TRUE(state().messages.isEmpty());
    ASSERT_TRUE(TestAwait::idle(bloc));
    // Checked again after the late reply has come in: it must bring back neither the plan, nor the
    // messages, nor the conversation id.
    EXPECT_EQ(state().status, AiAssistantStatus::idle);
    EXPECT_FALSE(state().plan.has_value());
    EXPECT_TRUE(state().messages.isEmpty());
    EXPECT_EQ(bloc->conversationId(), std::nullopt);
    // The abandoned turn stops before its write call is even previewed.
    EXPECT_TRUE(estimate->previews.isEmpty());

    model.conversationId = QStringLiteral("conv-2");
    model.reply(QStringLiteral("Новый разговор"));
    send(QStringLiteral("Второе"));
    EXPECT_TRUE(model.last().contains("context"));
    EXPECT_FALSE(model.last().contains("conversation_id"));
    EXPECT_EQ(texts(), (QStringList {QStringLiteral("0:Второе"), QStringLiteral("1:Новый разговор")}));
}

TEST_F(AiAssistantBlocTest, OpenInTheOtherModeStartsOverOnlyWhenIdle)
{
    model.reply(QStringLiteral("Привет"));
    send(QStringLiteral("Привет"));
    // The first conversation was in estimate mode, so opening in works mode clears its messages
    // and its id.
    bloc->add(AiOpenEvent {AiMode::works, QStringLiteral("walls")});
    EXPECT_EQ(state().mode, AiMode::works);
    EXPECT_TRUE(state().messages.isEmpty());
    EXPECT_EQ(bloc->conversationId(), std::nullopt);

    model.reply(std::nullopt, Json::array({FakeAiModel::write("w1", "create_setting_work")}));
    send(QStringLiteral("Добавь работу"));
    EXPECT_EQ(model.last()["mode"], "works");
    // The section given when opening travels in the context of the first request made in the new
    // mode.
    EXPECT_EQ(model.last()["context"]["current_applicability_uuid"], "walls");
    EXPECT_TRUE(model.last()["context"].contains("works_attachment"));
    // The mode picks the executor: the works one previews the call and the estimate one is left
    // alone.
    EXPECT_EQ(works->previews.size(), 1);
    EXPECT_TRUE(estimate->previews.isEmpty());
    // The plan is left unconfirmed, so "w1" never gets an answer and is taken off the model's list
    // of open calls.
    model.openCalls.clear();
}

TEST_F(AiAssistantBlocTest, WithoutAStoredUserNothingIsRequested)
{
    // The holder was built while a user was stored, so the refusal shows that it looks the user up
    // when sending.
    await(storage->setUser(std::nullopt));
    send(QStringLiteral("Привет"));
    EXPECT_EQ(state().status, AiAssistantStatus::error);
    EXPECT_EQ(state().errorCode, QStringLiteral("ai_access_denied"));
    // The refusal comes from the holder itself, before any request is made.
    EXPECT_TRUE(model.requests.isEmpty());
}
