// The chat client against the application's server faked on 127.0.0.1.
#include "data/internet_storage_impl/ai_assistant_repository_impl.h"

#include "await_task.h"
#include "fake_ai_model.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;
using TestAwait::await;

namespace {

// Sends one fixed estimate request and hands back a copy of the API error it ends in. If the
// request succeeds, the code is "none", so the caller's comparisons fail with a readable value. An
// exception of another type is not caught here and goes up to the test.
AiApiException failureOf(AiAssistantRepositoryImpl& client)
{
    try {
        await(client.chat(
            QStringLiteral("tok"), AiMode::estimate, std::nullopt, QStringLiteral("x"), {}, Json::object()));
    } catch (const AiApiException& error) {
        return error;
    }
    return AiApiException(QStringLiteral("none"), QStringLiteral("no failure"));
}

} // namespace

TEST(AiChatClientTest, FirstRequestCarriesItsHeadersAndBodyAndReadsTheReply)
{
    FakeServer fake;
    FakeAiModel model(fake);
    model.reply(
        QStringLiteral("Нашёл два проекта"), Json::array({FakeAiModel::read("r1", "list_projects", {{"limit", 5}})}));
    AiAssistantRepositoryImpl client(fake.url());

    const Json context = {{"locale", "ru"}, {"unit", "m"}};
    const AiChatResponse reply = await(client.chat(
        QStringLiteral("tok-1"), AiMode::works, std::nullopt, QStringLiteral("Покажи проекты"), {}, context));

    const FakeServer::Request& request = fake.last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, QStringLiteral("/api/ai/chat"));
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(request.header("Platform"), "windows");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
    // A header the client must not send is checked too, since comparing only the expected ones
    // would let an extra one through.
    EXPECT_FALSE(request.hasHeader("x-DeviceInfo"));
    // The body is compared byte for byte, so the order of the keys counts as well. The
    // std::nullopt and the empty list passed to chat leave no key behind.
    EXPECT_EQ(request.body,
        QByteArray(R"({"mode":"works","message":"Покажи проекты","context":{"locale":"ru","unit":"m"}})"));
    EXPECT_TRUE(model.problems.isEmpty()) << model.problems.join('\n').toStdString();

    EXPECT_EQ(reply.conversationId, QStringLiteral("conv-1"));
    EXPECT_EQ(reply.status, QStringLiteral("tool_calls"));
    EXPECT_EQ(reply.text, QStringLiteral("Нашёл два проекта"));
    // ASSERT stops the test here, because the lines below index the first tool call.
    ASSERT_EQ(reply.toolCalls.size(), 1);
    EXPECT_EQ(reply.toolCalls[0].kind, AiToolKind::read);
    EXPECT_EQ(reply.toolCalls[0].integer("limit"), 5);
}

TEST(AiChatClientTest, TransportFailuresAreNetworkErrorsWithoutStatus)
{
    FakeServer fake;
    {
        // The whole exchange has one deadline: a reply later than that is a time-out.
        FakeAiModel model(fake);
        // The reply is held back for 3000 against the client's limit of 300, so the client gives
        // up well before it comes.
        model.reply(QStringLiteral("late"), Json::array(), 3000);
        AiAssistantRepositoryImpl client(fake.url(), 300);
        const AiApiException error = failureOf(client);
        EXPECT_EQ(error.code(), QStringLiteral("network"));
        EXPECT_EQ(error.message(), QStringLiteral("timeout"));
        EXPECT_EQ(error.http(), std::nullopt);
    }
    {
        // The fault is keyed by the path without its "/api/" prefix. It is set on the same server
        // only after the time-out block, so it cannot disturb that case.
        fake.faults[QStringLiteral("ai/chat")] = {FakeServer::Fault::Kind::Drop};
        AiAssistantRepositoryImpl client(fake.url());
        const AiApiException error = failureOf(client);
        EXPECT_EQ(error.code(), QStringLiteral("network"));
        EXPECT_EQ(error.http(), std::nullopt);
    }
    {
        // Nobody listens on the port of a server that has gone.
        QString gone;
        {
            // The inner scope takes the address of a server that really ran, then destroys it. The
            // text in "gone" outlives it, so the client below calls a port that was just given up.
            FakeServer closed;
            gone = closed.url();
        }
        AiAssistantRepositoryImpl client(gone);
        const AiApiException error = failureOf(client);
        EXPECT_EQ(error.code(), QStringLiteral("network"));
        EXPECT_EQ(error.message(), QStringLiteral("socket"));
    }
}

TEST(AiChatClientTest, ServerRefusalsCarryTheirStatus)
{
    FakeServer fake;
    FakeAiModel model(fake);
    // The two failures are used up in the order they are queued: the first failureOf meets the
    // 429, the second the 404. With an empty body the client makes the code and message from the
    // status alone, while a JSON body supplies its own.
    model.fail(429, "");
    model.fail(404, R"({"code":"conversation_not_found","message":"Unknown conversation"})");
    AiAssistantRepositoryImpl client(fake.url());

    const AiApiException busy = failureOf(client);
    EXPECT_EQ(busy.code(), QStringLiteral("too_many_requests"));
    EXPECT_EQ(busy.message(), QStringLiteral("HTTP 429"));
    EXPECT_EQ(busy.http(), 429);

    const AiApiException lost = failureOf(client);
    EXPECT_TRUE(lost.isConversationNotFound());
    EXPECT_EQ(lost.message(), QStringLiteral("Unknown conversation"));
    EXPECT_EQ(lost.http(), 404);
}
