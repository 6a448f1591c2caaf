#pragma once

#include "domain/entities/ai/ai_tool_call.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// One reply of the chat: the conversation it belongs to (empty when the reply named
// none), the server's status (only logged), the text for the user and the calls the
// client is to run, in the server's order.
struct AiChatResponse {
    // The most calls one reply may ask for; a step asks for a few. Each read call is a
    // database query and each write a line of the preview, so a reply asking for more
    // is refused before any of them runs.
    static constexpr qsizetype kMaxToolCalls = 1000;

    QString conversationId;
    QString status;
    std::optional<QString> text;
    QList<AiToolCall> toolCalls;
};

// A failure of the chat that the client recognises: the code the holder shows a text
// for, the message, and the HTTP status (none for transport failures).
class AiApiException : public std::runtime_error {
public:
    AiApiException(QString code, QString message, std::optional<int> http = std::nullopt)
        : std::runtime_error((code + QStringLiteral(": ") + message).toStdString())
        , m_code(std::move(code))
        , m_message(std::move(message))
        , m_http(http)
    {
    }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    std::optional<int> http() const { return m_http; }
    bool isConversationNotFound() const { return m_code == QStringLiteral("conversation_not_found"); }

private:
    QString m_code;
    QString m_message;
    std::optional<int> m_http;
};
