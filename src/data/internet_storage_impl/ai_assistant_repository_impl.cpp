/*
 * Carries one chat turn to the server and back and logs its stages. chat builds the JSON body with
 * requestBody, sends it and passes the answer to readReply, so the wire format sits in static
 * functions that need no connection. Network errors, refusals and unusable replies leave as
 * AiApiException, told apart by code, message and status. No conversation state is kept between
 * calls: the conversation id comes in as an argument and goes out in the response.
 */
#include "data/internet_storage_impl/ai_assistant_repository_impl.h"

#include "domain/internet_storage/tarvik_repository.h"
#include "ground/ai_log.h"
#include "ground/outside_json.h"

#include <QElapsedTimer>

namespace {

const QString kOperation = QStringLiteral("http.chat");

std::string repositoryUtf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

void logEvent(const QString& suffix, const AiJson& payload)
{
    aiLog(kOperation + suffix, payload);
}

// The body's own code and message win, and the status fills in what is missing. A 429 without
// either becomes "too_many_requests" with "HTTP 429"; a 200 whose body is not an object becomes
// "ai_error" with "HTTP 200".
AiApiException refusal(int status, const AiJson& body)
{
    QString code;
    QString message = QStringLiteral("HTTP %1").arg(status);
    if (body.is_object()) {
        if (auto it = body.find("code"); it != body.end() && !it->is_null())
            code = aiJsonText(*it);
        if (auto it = body.find("message"); it != body.end() && !it->is_null())
            message = aiJsonText(*it);
    }
    if (code.isNull())
        code = status == 429 ? QStringLiteral("too_many_requests") : QStringLiteral("ai_error");
    return AiApiException(code, message, status);
}

} // namespace

AiAssistantRepositoryImpl::AiAssistantRepositoryImpl(const QString& serverUrl, int timeoutMs)
    : m_exchange(serverUrl)
    , m_timeoutMs(timeoutMs)
{
}

AiJson AiAssistantRepositoryImpl::requestBody(AiMode mode, const std::optional<QString>& conversationId,
    const std::optional<QString>& message, const QList<AiToolResult>& toolResults, const std::optional<AiJson>& context)
{
    AiJson body = AiJson::object();
    body["mode"] = repositoryUtf8(aiModeWireText(mode));
    if (conversationId && !conversationId->isEmpty())
        body["conversation_id"] = repositoryUtf8(*conversationId);
    // Trimming only decides whether there is a message; the text itself goes out with its outer
    // spaces.
    if (message && !message->trimmed().isEmpty())
        body["message"] = repositoryUtf8(*message);
    if (!toolResults.isEmpty()) {
        AiJson results = AiJson::array();
        for (const AiToolResult& result : toolResults)
            results.push_back(result.toJson());
        body["tool_results"] = std::move(results);
    }
    if (context)
        body["context"] = *context;
    return body;
}

AiChatResponse AiAssistantRepositoryImpl::readReply(int status, const QByteArray& body)
{
    // The body is parsed before the status is checked, because a refusal may carry its own code
    // and message there.
    const AiJson json = OutsideJson::tryParse(QString::fromUtf8(body));
    if (status != 200 || !json.is_object())
        throw refusal(status, json);
    AiChatResponse response;
    if (auto it = json.find("conversation_id"); it != json.end())
        response.conversationId = aiJsonText(*it);
    // A reply that names no status, or a null one, counts as final.
    response.status = QStringLiteral("final");
    if (auto it = json.find("status"); it != json.end() && !it->is_null())
        response.status = aiJsonText(*it);
    if (auto it = json.find("text"); it != json.end() && !it->is_null())
        response.text = aiJsonText(*it);
    if (auto it = json.find("tool_calls"); it != json.end() && it->is_array()) {
        // The limit applies to the raw array, so entries that would be dropped below count towards
        // it too.
        if (qsizetype(it->size()) > AiChatResponse::kMaxToolCalls)
            throw AiApiException(QStringLiteral("ai_error"),
                QStringLiteral("the reply asks for more than %1 tool calls").arg(AiChatResponse::kMaxToolCalls),
                status);
        for (const AiJson& element : *it) {
            // Entries that are not objects, or that lack an id or a name, are skipped one by one
            // without failing the reply.
            if (!element.is_object())
                continue;
            AiToolCall call = AiToolCall::fromJson(element);
            if (!call.id.isEmpty() && !call.name.isEmpty())
                response.toolCalls.append(std::move(call));
        }
    }
    return response;
}

AiJson AiAssistantRepositoryImpl::contextSummary(const AiJson& context)
{
    AiJson summary = context;
    if (!summary.is_object())
        return summary;
    auto it = summary.find("works_attachment");
    if (it == summary.end() || !it->is_string())
        return summary;
    const QString text = aiJsonText(*it);
    // For a text of four lines a, b, c and d the summary gives 4 lines and 7 bytes and shows "a /
    // b / c". The text is filled in last, so a percent sign with a digit inside it is not taken
    // for a placeholder.
    const QStringList lines = text.split(QLatin1Char('\n'));
    *it = repositoryUtf8(QStringLiteral("%1 строк, %2 байт; начало: %3")
                             .arg(lines.size())
                             .arg(text.toUtf8().size())
                             .arg(lines.mid(0, 3).join(QStringLiteral(" / "))));
    return summary;
}

QCoro::Task<AiChatResponse> AiAssistantRepositoryImpl::chat(QString token, AiMode mode,
    std::optional<QString> conversationId, std::optional<QString> message, QList<AiToolResult> toolResults,
    std::optional<AiJson> context)
{
    const AiJson body = requestBody(mode, conversationId, message, toolResults, context);
    // Dumped once, so the logged size is that of the bytes sent. With the replace handler invalid
    // UTF-8 becomes a replacement character, where the default handler would throw.
    const std::string bodyText = body.dump(-1, ' ', false, AiJson::error_handler_t::replace);

    // The log entry is built apart from the body: values not given show as null here, while the
    // body leaves them out, and the token is not put into it.
    AiJson requestLog = AiJson::object();
    requestLog["mode"] = repositoryUtf8(aiModeWireText(mode));
    requestLog["conversation"] = conversationId ? AiJson(repositoryUtf8(*conversationId)) : AiJson();
    requestLog["message"] = message ? AiJson(repositoryUtf8(*message)) : AiJson();
    AiJson results = AiJson::array();
    for (const AiToolResult& result : toolResults)
        results.push_back(AiJson {{"id", repositoryUtf8(result.toolCallId)}, {"content", result.content}});
    requestLog["toolResults"] = std::move(results);
    requestLog["context"] = context ? contextSummary(*context) : AiJson();
    requestLog["bodyBytes"] = bodyText.size();
    logEvent(QStringLiteral(" REQUEST"), requestLog);

    ServerExchange::Request request;
    request.method = "POST";
    request.path = QStringLiteral("ai/chat");
    request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json; charset=UTF-8"},
        {"Platform", "windows"}, {"Authorization", "Bearer " + token.toUtf8()}};
    request.body = QByteArray(bodyText.data(), qsizetype(bodyText.size()));
    request.totalTimeoutMs = m_timeoutMs;

    QElapsedTimer elapsed;
    elapsed.start();
    ServerExchange::Answer answer;
    try {
        answer = co_await m_exchange.send(std::move(request));
    } catch (const NetworkError& error) {
        // Each kind ends as code "network" and the message tells them apart. A protocol error
        // leaves the switch and is reported below with its own text.
        switch (error.kind()) {
        case NetworkError::Kind::timeOut:
            logEvent(QStringLiteral(" TIMEOUT"), AiJson {{"ms", elapsed.elapsed()}});
            throw AiApiException(QStringLiteral("network"), QStringLiteral("timeout"));
        case NetworkError::Kind::socket:
            aiLog(kOperation + QStringLiteral(" SOCKET ERROR"), error.message());
            throw AiApiException(QStringLiteral("network"), QStringLiteral("socket"));
        case NetworkError::Kind::protocol:
            break;
        }
        aiLog(kOperation + QStringLiteral(" CLIENT ERROR"), error.message());
        throw AiApiException(QStringLiteral("network"), error.message());
    }
    // Logged before the reply is read, so a refused or unreadable one still leaves its status,
    // time and size.
    logEvent(QStringLiteral(" RESPONSE"),
        AiJson {{"http", answer.status}, {"ms", elapsed.elapsed()}, {"bytes", answer.body.size()}});

    try {
        AiChatResponse response = readReply(answer.status, answer.body);
        logEvent(QStringLiteral(" BODY"), OutsideJson::tryParse(QString::fromUtf8(answer.body)));
        co_return response;
    } catch (const AiApiException&) {
        // The body is logged as raw text here since it may not be JSON, and the rethrow hands the
        // caller the same exception.
        logEvent(QStringLiteral(" ERROR BODY"),
            AiJson {{"http", answer.status}, {"body", repositoryUtf8(QString::fromUtf8(answer.body))}});
        throw;
    }
}
