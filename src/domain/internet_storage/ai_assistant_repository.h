#pragma once

#include "domain/entities/ai/ai_chat_response.h"
#include "domain/entities/ai/ai_mode.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

// The assistant's chat with the model that the application's server runs: one step
// of a conversation goes out, the reply's text and tool calls come back. Raises
// AiApiException for every failure it recognises; anything else passes through.
class AiAssistantRepository {
public:
    virtual ~AiAssistantRepository() = default;

    // `message` and `context` go only with the first request of a turn (the context
    // only with a conversation's first); `toolResults` answer the previous reply's calls.
    virtual QCoro::Task<AiChatResponse> chat(QString token, AiMode mode, std::optional<QString> conversationId,
        std::optional<QString> message, QList<AiToolResult> toolResults, std::optional<AiJson> context)
        = 0;
};
