#pragma once

#include "routes/account_store.h"
#include "routes/local_http_server.h"
#include "routes/server_routes.h"
#include "routes/server_secrets.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

// The application's server on 127.0.0.1: the local server's own HTTP and routes on a
// private store, with what a test needs on top: a path may get a canned answer instead
// of its route's, or a fault (a status, a delay, a dropped connection, a body that is
// not JSON). Every answer, canned or not, goes out through the local server's one
// writer. Every request is kept, and so is every line the server wrote for its operator
// (the confirmation codes). A path may also be answered by a function of the test's
// (a scripted peer such as the assistant's model, fake_ai_model.h); its answer may be
// written late. Another service (the retailer's) is faked under its own paths, which
// the maps key by their full path.
struct FakeServer {
    struct Reply {
        int status = 200;
        QByteArray body = "{}";
        QByteArray contentType = "application/json";
        int delayMs = 0; // written this much later (scripted answers)
        QList<QPair<QByteArray, QByteArray>> headers {}; // beside the content type and length
    };
    struct Fault {
        // WrongKind: 200 with every list of a sync page as text; NoTotal: the
        // route's answer without its "total"; Reversed and Short: the route's answer
        // with its "accepted" list (the restore upload's) reversed, or without its
        // last uuid; Lost: the route answers (and keeps what it did), but the
        // connection breaks before the answer is written.
        enum class Kind { Status, Delay, Drop, MalformedJson, WrongKind, NoTotal, Reversed, Short, Lost };
        Kind kind = Kind::Status;
        int status = 500;
        int delayMs = 0; // Delay: the route's answer is written this much later
        int onCall = 0; // only the n-th call of the path (from 1); 0: every call
    };
    using Request = ServerCall;
    using Exchange = LocalHttpServer::Exchange;

    QTemporaryDir folder;
    std::unique_ptr<AccountStore> store = std::make_unique<AccountStore>(databasePath());
    QStringList notices;
    std::unique_ptr<ServerRoutes> routes
        = std::make_unique<ServerRoutes>(*store, [this](const QString& line) { notices << line; });
    LocalHttpServer server {*routes};
    std::map<QString, Reply> replies; // path below "/api/" -> canned answer
    std::map<QString, Fault> faults; // path below "/api/" -> fault
    std::map<QString, std::function<Reply(const Request&)>> scripted; // path below "/api/" -> answer
    QList<Request> requests;
    std::map<QString, int> callCounts; // path below "/api/" -> calls so far
    quint16 port = 0;

    FakeServer()
    {
        server.setIntercept([this](const ServerCall& sent, const Exchange& exchange) {
            // Kept with its full path, as the client sent it.
            requests.append(sent);
            ServerCall call = sent;
            // A path outside "/api/" belongs to another service faked here (the
            // retailer's): it keeps its full path as key and its method.
            if (!LocalHttpServer::toRouteCall(call)) {
                call.method = sent.method;
                call.path = sent.path;
            }
            return answer(call, exchange);
        });
        port = server.listen();
    }

    // An account with a sign-in token, for the calls that need one; gives the token.
    QString addAccount(const QString& login)
    {
        AccountStore::User user;
        user.login = login;
        user.name = login;
        user.email = login;
        user.createdAt = QStringLiteral("2024-01-01T00:00:00.000");
        user.passwordHash = "-";
        user.passwordSalt = "-";
        user.passwordRounds = 1;
        const qint64 id = store->addUser(user);
        const QString token = ServerSecrets::newToken();
        store->addToken(ServerSecrets::digest(token), id);
        return token;
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    const Request& last() const { return requests.last(); }
    QString databasePath() const { return folder.filePath(QStringLiteral("server.sqlite")); }
    // The code of the newest notice that carries one ("… code for <login>: 123456").
    QString lastCode() const
    {
        static const QRegularExpression code(QStringLiteral("code for .*: (\\d+)$"));
        for (auto it = notices.crbegin(); it != notices.crend(); ++it)
            if (auto match = code.match(*it); match.hasMatch())
                return match.captured(1);
        return {};
    }

private:
    static ServerAnswer answerOf(const Reply& reply)
    {
        return {reply.status, reply.body, reply.contentType, reply.headers};
    }

    // True when the test's maps answer the call; false leaves it to the routes.
    bool answer(const ServerCall& call, const Exchange& exchange)
    {
        if (auto canned = replies.find(call.path); canned != replies.end()) {
            exchange.answer(answerOf(canned->second));
            return true;
        }
        if (auto script = scripted.find(call.path); script != scripted.end()) {
            const Reply reply = script->second(call);
            later(exchange, answerOf(reply), reply.delayMs);
            return true;
        }
        const int callNumber = ++callCounts[call.path];
        auto fault = faults.find(call.path);
        if (fault != faults.end() && fault->second.onCall > 0 && fault->second.onCall != callNumber)
            fault = faults.end();
        if (fault == faults.end())
            return false;
        switch (fault->second.kind) {
        case Fault::Kind::Status:
            exchange.answer({fault->second.status, R"({"message":"injected failure"})"});
            break;
        case Fault::Kind::Drop:
            exchange.drop();
            break;
        case Fault::Kind::Lost:
            routes->handle(call);
            exchange.drop();
            break;
        case Fault::Kind::MalformedJson:
            exchange.answer({200, R"({"id":7,"name":)"});
            break;
        case Fault::Kind::WrongKind:
            exchange.answer({200,
                R"({"projects":"x","works":"x","steps":"x","materials":"x","applicabilities":"x",)"
                R"("company":"x","deletes":"x","total":0})"});
            break;
        case Fault::Kind::NoTotal: {
            ServerAnswer answer = routes->handle(call);
            answer.body.replace(",\"total\":", ",\"ignored\":");
            exchange.answer(answer);
            break;
        }
        case Fault::Kind::Reversed:
        case Fault::Kind::Short: {
            ServerAnswer answer = routes->handle(call);
            auto json = nlohmann::ordered_json::parse(answer.body.toStdString(), nullptr, false);
            if (json.is_object() && json.contains("accepted") && json["accepted"].is_array()) {
                auto& accepted = json["accepted"];
                if (fault->second.kind == Fault::Kind::Reversed)
                    std::reverse(accepted.begin(), accepted.end());
                else if (!accepted.empty())
                    accepted.erase(accepted.end() - 1);
                answer.body = QByteArray::fromStdString(json.dump());
            }
            exchange.answer(answer);
            break;
        }
        case Fault::Kind::Delay:
            later(exchange, routes->handle(call), fault->second.delayMs);
            break;
        }
        return true;
    }

    // Writes the answer after the delay (at once without one), unless the client hung
    // up meanwhile.
    void later(const Exchange& exchange, const ServerAnswer& answer, int delayMs)
    {
        if (delayMs <= 0) {
            exchange.answer(answer);
            return;
        }
        QTimer::singleShot(delayMs, &server, [exchange, answer] { exchange.answer(answer); });
    }
};
