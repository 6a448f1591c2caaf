#pragma once

#include "fake_server.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <optional>

// The server's assistant model, scripted: a test queues the replies of a
// conversation ("ai/chat" answers them in order) and the model checks every request
// as the server would read it. Each broken expectation is kept in `problems`:
//  - members only from "mode", "conversation_id", "message", "tool_results",
//    "context", in that order;
//  - "Platform: windows" and a bearer token, no device-information header;
//  - a conversation id only as the model gave it; the context only on a
//    conversation's first request (no id), and always with a new conversation's message;
//  - tool results for exactly the previous reply's calls, its read calls first and
//    then its write calls, each in the reply's order, unless the request brings a new
//    message (the calls left open are then closed).
struct FakeAiModel {
    using Json = nlohmann::ordered_json;

    struct Step {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        QStringList callIds; // the calls the reply asks for
    };

    FakeServer& server;
    std::deque<Step> script;
    QList<Json> requests;
    QStringList problems;
    QString conversationId = QStringLiteral("conv-1"); // the id the next reply carries
    QStringList openCalls; // of the last reply
    std::optional<QString> knownConversation; // the last id given

    explicit FakeAiModel(FakeServer& fake)
        : server(fake)
    {
        server.scripted[QStringLiteral("ai/chat")]
            = [this](const FakeServer::Request& request) { return answer(request); };
    }
    ~FakeAiModel() { server.scripted.erase(QStringLiteral("ai/chat")); }
    FakeAiModel(const FakeAiModel&) = delete;
    FakeAiModel& operator=(const FakeAiModel&) = delete;

    static Json call(const char* id, const char* name, Json arguments, const char* kind)
    {
        return Json {{"id", id}, {"name", name}, {"kind", kind}, {"arguments", std::move(arguments)}};
    }
    static Json read(const char* id, const char* name, Json arguments = Json::object())
    {
        return call(id, name, std::move(arguments), "read");
    }
    static Json write(const char* id, const char* name, Json arguments = Json::object())
    {
        return call(id, name, std::move(arguments), "write");
    }

    // A reply with a text (none: no "text") and tool calls.
    void reply(std::optional<QString> text, Json calls = Json::array(), int delayMs = 0)
    {
        Json body = Json::object();
        if (!conversationId.isEmpty())
            body["conversation_id"] = conversationId.toStdString();
        body["status"] = calls.empty() ? "final" : "tool_calls";
        if (text)
            body["text"] = text->toStdString();
        body["tool_calls"] = calls;
        Step step;
        step.body = QByteArray::fromStdString(body.dump());
        step.delayMs = delayMs;
        // The client answers a reply's read calls first, then its write calls.
        for (const bool reads : {true, false})
            for (const Json& c : calls)
                if ((c.value("kind", std::string()) == "read") == reads)
                    step.callIds << QString::fromStdString(c.value("id", std::string()));
        script.push_back(step);
    }
    void fail(int status, QByteArray body, int delayMs = 0)
    {
        script.push_back({status, std::move(body), delayMs, {}});
    }

    Json last() const { return requests.isEmpty() ? Json() : requests.last(); }
    static QStringList resultIds(const Json& request)
    {
        QStringList ids;
        if (request.contains("tool_results"))
            for (const Json& r : request["tool_results"])
                ids << QString::fromStdString(r.value("tool_call_id", std::string()));
        return ids;
    }
    static Json resultOf(const Json& request, const char* id)
    {
        if (request.contains("tool_results"))
            for (const Json& r : request["tool_results"])
                if (r.value("tool_call_id", std::string()) == id)
                    return r["content"];
        return Json();
    }

private:
    void problem(const QString& text) { problems << QStringLiteral("request %1: %2").arg(requests.size()).arg(text); }

    void check(const FakeServer::Request& request, const Json& body)
    {
        if (request.header("Platform") != "windows")
            problem(QStringLiteral("Platform header is not windows"));
        if (!request.header("Authorization").startsWith("Bearer ") || request.header("Authorization").size() <= 7)
            problem(QStringLiteral("no bearer token"));
        if (request.hasHeader("x-DeviceInfo"))
            problem(QStringLiteral("a device-information header was sent"));
        if (!body.is_object()) {
            problem(QStringLiteral("the body is not a JSON object"));
            return;
        }
        static const std::vector<std::string> order = {"mode", "conversation_id", "message", "tool_results", "context"};
        std::size_t at = 0;
        for (const auto& item : body.items()) {
            while (at < order.size() && order[at] != item.key())
                ++at;
            if (at == order.size()) {
                problem(QStringLiteral("member out of order or unknown: ") + QString::fromStdString(item.key()));
                break;
            }
        }
        const bool hasId = body.contains("conversation_id");
        if (hasId && (!knownConversation || QString::fromStdString(body["conversation_id"]) != *knownConversation))
            problem(QStringLiteral("a conversation id the model never gave"));
        if (hasId && body.contains("context"))
            problem(QStringLiteral("a context within a running conversation"));
        if (!hasId && body.contains("message") && !body.contains("context"))
            problem(QStringLiteral("a new conversation without its context"));
        const QStringList results = resultIds(body);
        if (body.contains("message")) {
            if (!results.isEmpty())
                problem(QStringLiteral("tool results with a new message"));
        } else if (results != openCalls) {
            problem(QStringLiteral("tool results %1 do not answer %2").arg(results.join(','), openCalls.join(',')));
        }
    }

    FakeServer::Reply answer(const FakeServer::Request& request)
    {
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        requests << body;
        check(request, body);
        if (script.empty()) {
            problem(QStringLiteral("no reply scripted"));
            return {500, R"({"code":"script_ended"})"};
        }
        const Step step = script.front();
        script.pop_front();
        openCalls = step.callIds;
        if (step.status == 200 && !step.body.isEmpty()) {
            const Json reply = Json::parse(step.body.toStdString(), nullptr, false);
            if (reply.is_object() && reply.contains("conversation_id") && reply["conversation_id"].is_string())
                knownConversation = QString::fromStdString(reply["conversation_id"]);
        }
        if (step.body.contains("conversation_not_found"))
            knownConversation.reset();
        FakeServer::Reply out;
        out.status = step.status;
        out.body = step.body;
        out.delayMs = step.delayMs;
        return out;
    }
};
