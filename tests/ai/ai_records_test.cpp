// The chat's records and wire rules: argument readers, request bodies, reply reading
// with its error mapping, the plan's derived values and the assistant's log line.
#include "data/internet_storage_impl/ai_assistant_repository_impl.h"
#include "domain/entities/ai/ai_action_plan.h"
#include "ground/ai_log.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using Json = nlohmann::ordered_json;

namespace {

// Checks the plain data side of the chat: how loosely typed tool arguments are read, how requests
// are put together and replies or refusals taken apart, how a plan derives its state and total,
// and how log lines are cut and wrapped. Most tests feed literal JSON or a table of cases to one
// function and compare the exact outcome, including key order. The log tests alone touch shared
// state, a process-wide sink that a scoped object replaces and then clears.
AiToolCall withArgument(const Json& value)
{
    AiToolCall call;
    call.arguments = Json {{"v", value}};
    return call;
}

// Expected outcome of all four readers for one JSON value. An empty optional means that the reader
// must report no value, which differs from 0 or false.
struct ReaderCase {
    const char* label;
    Json value;
    std::optional<QString> str;
    std::optional<qint64> integer;
    std::optional<double> number;
    std::optional<bool> boolean;
};

// The keys come back in insertion order because the alias is an ordered JSON type, so comparing
// the list checks the order on the wire as well as the presence.
std::vector<QString> keyTextsOf(const Json& object)
{
    std::vector<QString> keys;
    for (const auto& item : object.items())
        keys.push_back(QString::fromStdString(item.key()));
    return keys;
}

// Collects the log pieces while it lives, without the time of day.
struct LogCapture {
    QStringList lines;
    LogCapture()
    {
        // The sink captures this object's address, so the capture must stay where it was built
        // until its destructor clears the sink.
        setAiLogSinkForTests([this](const QString& piece) { lines << piece; });
    }
    // Without this reset, later log calls would write into a destroyed list.
    ~LogCapture() { setAiLogSinkForTests({}); }
    // "[AI] hh:mm:ss.zzz " cut off the first piece of each line.
    static QString body(const QString& piece) { return piece.mid(18); }
};

} // namespace

TEST(AiToolCallTest, ArgumentReadersTakeEachJsonKindAsTheModelSendsIt)
{
    // Numbers and texts follow different rules. The number 7.9 truncates to the integer 7, but the
    // text "7.9" gives no integer. Any non-zero number is true, while among these texts only
    // "true" and "1" are; other texts, even blank ones, read as false and not as absent. 1e300
    // stays a number but does not fit the integer type.
    const std::vector<ReaderCase> cases = {
        {"whole number", Json(7), QStringLiteral("7"), 7, 7.0, true},
        {"fraction truncates", Json(7.9), QStringLiteral("7.9"), 7, 7.9, true},
        {"negative fraction truncates toward zero", Json(-2.5), QStringLiteral("-2.5"), -2, -2.5, true},
        {"zero", Json(0), QStringLiteral("0"), 0, 0.0, false},
        {"integer text", Json("7"), QStringLiteral("7"), 7, 7.0, false},
        {"fraction text", Json("7.9"), QStringLiteral("7.9"), std::nullopt, 7.9, false},
        {"comma text", Json("2,5"), QStringLiteral("2,5"), std::nullopt, 2.5, false},
        {"padded text", Json("  12 "), QStringLiteral("12"), 12, 12.0, false},
        {"word", Json("yes"), QStringLiteral("yes"), std::nullopt, std::nullopt, false},
        {"true text", Json("true"), QStringLiteral("true"), std::nullopt, std::nullopt, true},
        {"one text", Json("1"), QStringLiteral("1"), 1, 1.0, true},
        {"blank text", Json("   "), std::nullopt, std::nullopt, std::nullopt, false},
        {"flag", Json(true), QStringLiteral("true"), std::nullopt, std::nullopt, true},
        {"null", Json(), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"object", Json {{"a", 1}}, QStringLiteral("{\"a\":1}"), std::nullopt, std::nullopt, std::nullopt},
        {"huge number", Json(1e300), QStringLiteral("1e+300"), std::nullopt, 1e300, true},
        {"not a number text", Json("nan"), QStringLiteral("nan"), std::nullopt, std::nullopt, false},
    };
    for (const ReaderCase& c : cases) {
        // Names the failing row, since all rows share the same four checks.
        SCOPED_TRACE(c.label);
        const AiToolCall call = withArgument(c.value);
        EXPECT_EQ(call.str("v"), c.str);
        EXPECT_EQ(call.integer("v"), c.integer);
        EXPECT_EQ(call.number("v"), c.number);
        EXPECT_EQ(call.boolean("v"), c.boolean);
    }
    // A missing key reads the same as a JSON null: no value.
    const AiToolCall none = withArgument(Json(1));
    EXPECT_EQ(none.str("missing"), std::nullopt);
    EXPECT_EQ(none.integer("missing"), std::nullopt);
}

TEST(AiToolCallTest, CallsAreReadLeniently)
{
    // Only the exact lower-case "read" makes a read call; "Read" or no kind at all falls to write.
    // Arguments sent as a string are not parsed again but become an empty object, and a numeric id
    // turns into text.
    const auto read = [](const char* text) { return AiToolCall::fromJson(Json::parse(text)); };
    EXPECT_EQ(read(R"({"id":"a","name":"n","kind":"read"})").kind, AiToolKind::read);
    EXPECT_EQ(read(R"({"id":"a","name":"n","kind":"Read"})").kind, AiToolKind::write);
    EXPECT_EQ(read(R"({"id":"a","name":"n"})").kind, AiToolKind::write);
    EXPECT_TRUE(read(R"({"id":"a","name":"n","arguments":"{\"x\":1}"})").arguments.empty());
    EXPECT_EQ(read(R"({"id":5,"name":"n","arguments":{"x":1}})").id, QStringLiteral("5"));
    EXPECT_EQ(read(R"({"id":"a","name":"n","arguments":{"x":1}})").arguments["x"], 1);
}

TEST(AiChatClientTest, RequestBodyCarriesOnlyWhatIsGivenInWireOrder)
{
    const Json context = {{"locale", "ru"}};
    // The absent conversation and the empty result list must leave no keys behind, not nulls or an
    // empty array.
    const Json first
        = AiAssistantRepositoryImpl::requestBody(AiMode::estimate, std::nullopt, QStringLiteral("Привет"), {}, context);
    EXPECT_EQ(keyTextsOf(first), (std::vector<QString> {"mode", "message", "context"}));
    EXPECT_EQ(first["mode"], "estimate");
    EXPECT_EQ(first.dump(-1, ' ', false), R"({"mode":"estimate","message":"Привет","context":{"locale":"ru"}})");

    const QList<AiToolResult> results = {{QStringLiteral("c1"), Json {{"ok", true}}}};
    // The message holds only spaces and is dropped as if empty, so a step that returns tool
    // results sends no message key.
    const Json later = AiAssistantRepositoryImpl::requestBody(
        AiMode::works, QStringLiteral("conv"), QStringLiteral("  "), results, std::nullopt);
    EXPECT_EQ(later.dump(),
        R"({"mode":"works","conversation_id":"conv","tool_results":[{"tool_call_id":"c1","content":{"ok":true}}]})");

    // An empty conversation id counts as none, just like an absent optional.
    const Json noConversation
        = AiAssistantRepositoryImpl::requestBody(AiMode::works, QString(), QStringLiteral("x"), {}, std::nullopt);
    EXPECT_EQ(keyTextsOf(noConversation), (std::vector<QString> {"mode", "message"}));
}

TEST(AiChatClientTest, ReplyIsReadWithDefaultsAndBadCallsDropped)
{
    // Of the five entries only "a" and "c" survive: one has an empty id, one has no name and one
    // is not an object. The bad ones are skipped without failing the reply, and the missing status
    // becomes "final".
    const AiChatResponse reply = AiAssistantRepositoryImpl::readReply(200,
        R"({"conversation_id":42,"text":"Готово","tool_calls":[{"id":"a","name":"list_projects","kind":"read"},)"
        R"({"id":"","name":"x"},{"id":"b"},7,{"id":"c","name":"add_room","arguments":{"title":"Кухня"}}]})");
    EXPECT_EQ(reply.conversationId, QStringLiteral("42"));
    EXPECT_EQ(reply.status, QStringLiteral("final"));
    EXPECT_EQ(reply.text, QStringLiteral("Готово"));
    ASSERT_EQ(reply.toolCalls.size(), 2);
    EXPECT_EQ(reply.toolCalls[0].id, QStringLiteral("a"));
    EXPECT_EQ(reply.toolCalls[1].kind, AiToolKind::write);

    // A null conversation id reads as empty text, and tool_calls that is an object instead of an
    // array yields no calls.
    const AiChatResponse bare
        = AiAssistantRepositoryImpl::readReply(200, R"({"conversation_id":null,"tool_calls":{}})");
    EXPECT_EQ(bare.conversationId, QString());
    EXPECT_EQ(bare.text, std::nullopt);
    EXPECT_TRUE(bare.toolCalls.isEmpty());

    // Malformed UTF-8 is replaced, not refused.
    const AiChatResponse replaced = AiAssistantRepositoryImpl::readReply(200, "{\"text\":\"a\xff\"}");
    EXPECT_EQ(replaced.text, QStringLiteral("a\uFFFD"));
}

TEST(AiChatClientTest, RefusalsMapToCodesAndMessages)
{
    struct Case {
        int status;
        QByteArray body;
        const char* code;
        const char* message;
    };
    // A 200 with a body that is not a JSON object is refused too. The body's code wins, even as a
    // number: 17 becomes "17". Without a usable code, 429 gives too_many_requests and the other
    // rows ai_error; without a message the text is HTTP and the status.
    const std::vector<Case> cases = {
        {200, "[1,2]", "ai_error", "HTTP 200"},
        {200, "not json", "ai_error", "HTTP 200"},
        {429, "", "too_many_requests", "HTTP 429"},
        {429, R"({"code":"quota","message":"Лимит"})", "quota", "Лимит"},
        {404, R"({"code":"conversation_not_found"})", "conversation_not_found", "HTTP 404"},
        {500, R"({"message":"boom","code":null})", "ai_error", "boom"},
        {503, R"({"code":17})", "17", "HTTP 503"},
        {401, "<html>", "ai_error", "HTTP 401"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        try {
            AiAssistantRepositoryImpl::readReply(c.status, c.body);
            // Reached only when nothing was thrown, which would otherwise let the row pass
            // unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const AiApiException& error) {
            EXPECT_EQ(error.code(), QString::fromUtf8(c.code));
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(error.http(), c.status);
            // The single 404 row also carries the conversation_not_found code, so this table does
            // not tell which of the two decides.
            EXPECT_EQ(error.isConversationNotFound(), c.status == 404);
        }
    }
}

TEST(AiChatClientTest, ContextSummaryShowsTheAttachmentBySize)
{
    // Four lines of text, but the final line break opens an empty fifth part, hence the expected
    // count of 5. The excerpt keeps the first three lines.
    const Json context = {{"locale", "ru"}, {"works_attachment", "id;title\n1;Штукатурка\n2;Шпаклёвка\n3;x\n"}};
    const Json summary = AiAssistantRepositoryImpl::contextSummary(context);
    EXPECT_EQ(summary["locale"], "ru");
    // The size is in UTF-8 bytes, not characters, so it is taken from the std::string; each
    // Cyrillic letter there counts as two.
    EXPECT_EQ(summary["works_attachment"],
        "5 строк, " + std::to_string(std::string(context["works_attachment"]).size())
            + " байт; начало: id;title / 1;Штукатурка / 2;Шпаклёвка");
}

TEST(AiActionPlanTest, ApplicabilityAndTotalFollowTheRows)
{
    // A plan without calls has nothing to apply, even though it has no errors either.
    AiActionPlan empty;
    EXPECT_FALSE(empty.hasApplicable());

    AiActionPlan plan;
    AiToolCall a;
    a.id = QStringLiteral("a");
    AiToolCall b;
    b.id = QStringLiteral("b");
    plan.calls = {a, b};
    plan.setError(QStringLiteral("a"), QStringLiteral("bad"));
    // One call without an error is enough; the plan stops being applicable only once both have
    // failed.
    EXPECT_TRUE(plan.hasApplicable());
    plan.setError(QStringLiteral("b"), QStringLiteral("worse"));
    // A second error for the same id replaces the first, so the list ends with 2 entries, not 3.
    plan.setError(QStringLiteral("b"), QStringLiteral("worst"));
    EXPECT_FALSE(plan.hasApplicable());
    EXPECT_EQ(plan.errorFor(QStringLiteral("b")), QStringLiteral("worst"));
    EXPECT_EQ(plan.errors.size(), 2);

    const auto row
        = [](AiPreviewKind kind, AiPreviewAction action, std::optional<double> quantity, std::optional<double> price) {
              AiPreviewItem item;
              item.kind = kind;
              item.action = action;
              item.quantity = quantity;
              item.price = price;
              return item;
          };
    // Only created work rows with a price count: 2.5 × 100 + 0.1 × 3 = 250.3. The row without a
    // price adds nothing, and the updated work and the catalogue work are left out.
    plan.items = {row(AiPreviewKind::work, AiPreviewAction::create, 2.5, 100.0),
        row(AiPreviewKind::work, AiPreviewAction::create, 3.0, std::nullopt),
        row(AiPreviewKind::work, AiPreviewAction::update, 10.0, 10.0),
        row(AiPreviewKind::settingWork, AiPreviewAction::create, 10.0, 10.0),
        row(AiPreviewKind::work, AiPreviewAction::create, 0.1, 3.0)};
    EXPECT_NEAR(plan.totalSum(), 250.3, 1e-9);
}

TEST(AiLogTest, PayloadsAreCutAndLongLinesWrapped)
{
    LogCapture log;
    // The payload is cut before wrapping: 1500 of the 4000 letters are kept and the tail reports
    // the other 2500.
    aiLog(QStringLiteral("bloc.x"), QString(4000, QLatin1Char('a')));
    // Joined without a separator, so the pieces must rebuild the line exactly, with nothing added
    // or lost at the wraps.
    const QString joined = log.lines.join(QString());
    ASSERT_GE(log.lines.size(), 2);
    for (const QString& piece : log.lines)
        EXPECT_LE(piece.size(), kAiLogWrapWidth);
    EXPECT_TRUE(LogCapture::body(joined).startsWith(QStringLiteral("bloc.x | aaa")));
    EXPECT_TRUE(joined.endsWith(QString(10, QLatin1Char('a')) + QStringLiteral("…(+2500 симв.)")));
    // The count is exact because neither the tag nor the tail contains a Latin "a".
    EXPECT_EQ(joined.count(QLatin1Char('a')), 1500);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\[AI\\] \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d bloc")).match(joined).hasMatch());

    log.lines.clear();
    // 1.0 must stay 1.0 in the log, not shrink to 1.
    aiLog(QStringLiteral("http.chat BODY"), Json {{"text", "Привет"}, {"n", 1.0}});
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(LogCapture::body(log.lines[0]), QStringLiteral("http.chat BODY | {\"text\":\"Привет\",\"n\":1.0}"));

    log.lines.clear();
    // A strict JSON dump throws on a broken UTF-8 byte. The logger must still produce a line, here
    // in a looser form without quotes and with the byte replaced.
    aiLog(QStringLiteral("bad"), Json {{"text", std::string("a\xff")}});
    // value(0) gives an empty string when nothing was logged, so the test fails on the comparison
    // instead of an index.
    EXPECT_EQ(LogCapture::body(log.lines.value(0)), QStringLiteral("bad | {text: a\uFFFD}"));

    log.lines.clear();
    // Without a payload the separator must be missing as well.
    aiLog(QStringLiteral("plain"));
    EXPECT_EQ(LogCapture::body(log.lines.value(0)), QStringLiteral("plain"));
}
