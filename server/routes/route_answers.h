#pragma once

#include "server_call.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

// The forms of the server's answers and the reading of request bodies, shared by the
// route handlers. Refused requests answer {"message": …} (and the recovery calls
// also "errorText"), which the client shows as the server's own text.
namespace RouteAnswers {
using Json = nlohmann::ordered_json;

ServerAnswer json(int status, const Json& body);
// {"message": text}
ServerAnswer refusal(int status, const QString& message);
// {"message": text, "errorText": text}: the form the recovery calls read.
ServerAnswer recoveryRefusal(int status, const QString& message);
} // namespace RouteAnswers

// Thrown by a handler to refuse a request; nothing it wrote is kept.
class RouteRefusal : public std::runtime_error {
public:
    explicit RouteRefusal(ServerAnswer answer)
        : std::runtime_error("refused")
        , m_answer(std::move(answer))
    {
    }
    const ServerAnswer& answer() const { return m_answer; }

private:
    ServerAnswer m_answer;
};

// Reads a request body that must be one JSON object; each reader refuses (422, in the
// form the call's client reads) a field that is missing, of another kind or too long.
class RequestBody {
public:
    // Refuses a body that is empty, not JSON or not an object (400).
    explicit RequestBody(const ServerCall& call, bool recoveryForm = false);

    QString text(const char* key, int maxLength) const;
    // A text that holds something besides blanks.
    QString filledText(const char* key, int maxLength) const;
    bool flag(const char* key) const;
    std::optional<qint64> optionalInteger(const char* key) const;

    [[noreturn]] void refuse(const QString& message, int status = 422) const;

private:
    RouteAnswers::Json m_json;
    bool m_recoveryForm;
};
