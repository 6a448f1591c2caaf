#pragma once

#include "data/internet_storage_impl/server_exchange.h"
#include "domain/internet_storage/ai_assistant_repository.h"

// The assistant's chat over HTTP: POST "ai/chat" under the server's API base, with
// the four headers "Accept", "Content-Type", "Platform" and "Authorization" (no
// device header), one time-out for the whole exchange, nothing retried.
class AiAssistantRepositoryImpl : public AiAssistantRepository {
public:
    static constexpr int kTimeoutMs = 90000;

    explicit AiAssistantRepositoryImpl(const QString& serverUrl, int timeoutMs = kTimeoutMs);

    QCoro::Task<AiChatResponse> chat(QString token, AiMode mode, std::optional<QString> conversationId,
        std::optional<QString> message, QList<AiToolResult> toolResults, std::optional<AiJson> context) override;

    // The request object, its members in the wire order: "mode", then
    // "conversation_id" (not empty), "message" (not blank), "tool_results" (not
    // empty) and "context" (given).
    static AiJson requestBody(AiMode mode, const std::optional<QString>& conversationId,
        const std::optional<QString>& message, const QList<AiToolResult>& toolResults,
        const std::optional<AiJson>& context);
    // The reply of an answered request, or AiApiException for a refusal, a body that
    // is not a JSON object or one asking for more than AiChatResponse::kMaxToolCalls
    // calls ("ai_error"). The body is read as UTF-8, bad bytes replaced.
    static AiChatResponse readReply(int status, const QByteArray& body);
    // The context as the log shows it: a works attachment text becomes its size and
    // first lines.
    static AiJson contextSummary(const AiJson& context);

private:
    ServerExchange m_exchange;
    int m_timeoutMs;
};
