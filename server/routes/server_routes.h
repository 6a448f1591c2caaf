#pragma once

#include "attempt_limits.h"
#include "server_call.h"

#include <functional>
#include <optional>
#include <vector>

class AccountStore;
class QObject;
class QThreadPool;

// What a route handler works with: the store (inside the request's transaction), the
// operator's notices (the codes that would go out by SMS), the clock and the counts
// of failed guesses.
struct ServerContext {
    AccountStore& store;
    std::function<void(const QString&)> notice;
    std::function<qint64()> nowMs;
    // How many records a sync download page holds at most.
    int syncPageSize = 20;
    AttemptLimits limits {};
};

struct RouteReply;
// The part of a handler that carries on after its work: it runs on the serving thread
// inside a transaction of its own, like a handler.
using RouteStep = std::function<RouteReply(ServerContext&)>;

// What a handler gives: its answer, or work that must not hold the serving thread (a
// password hash, the reading of a large upload). The work runs on the server's worker
// pool and must not touch the store or the context; it gives the step that carries
// on with its result. A failure the work throws is answered as a handler's is.
struct RouteReply {
    RouteReply(ServerAnswer answer)
        : answer(std::move(answer))
    {
    }
    static RouteReply offThread(std::function<RouteStep()> work)
    {
        RouteReply reply(ServerAnswer {});
        reply.answer.reset();
        reply.work = std::move(work);
        return reply;
    }

    std::optional<ServerAnswer> answer;
    std::function<RouteStep()> work;
};

// One server call: its method, its path below "/api/" (a final "*" stands for one
// path segment) and its handler. A handler (or step) that throws RouteRefusal (or
// any failure) leaves the store as its transaction found it; an answer it returns,
// whatever its status, keeps what it wrote.
struct Route {
    QByteArray method;
    QString path;
    std::function<RouteReply(const ServerCall&, ServerContext&)> handle;
    // The largest body the call takes (0: ServerRoutes::kMaxBodyBytes).
    qsizetype maxBodyBytes = 0;
};

// Every route of the server. A new server call adds its row to its group's table
// (account_routes.cpp, …); a new group adds one line to allRoutes().
std::vector<Route> accountRoutes();
std::vector<Route> syncRoutes();
std::vector<Route> pushRoutes();
// The assistant's call, which this server does not serve: it refuses in words.
std::vector<Route> assistantRoutes();
std::vector<Route> allRoutes();

// Answers requests from the route table, one store transaction per handler and step.
class ServerRoutes {
public:
    // Bodies above this size are refused before anything reads them.
    static constexpr qsizetype kMaxBodyBytes = 64 * 1024;

    ServerRoutes(
        AccountStore& store, std::function<void(const QString&)> notice, std::function<qint64()> nowMs = nullptr);
    // Answers at once, doing the handlers' work on this thread.
    ServerAnswer handle(const ServerCall& call);
    // Answers on this thread (whose event loop must run), the handlers' work going to
    // `pool`; `done` gets the answer here, unless `receiver` was destroyed first. The
    // owner of `receiver` clears and waits for the pool before it goes.
    void handle(const ServerCall& call, QThreadPool& pool, QObject* receiver, std::function<void(ServerAnswer)> done);
    // The largest body the call of that method and path takes.
    qsizetype maxBodyBytes(const QByteArray& method, const QString& path) const;
    // The account whose sign-in token the call carries (read from its head alone);
    // none without a valid one.
    std::optional<qint64> accountOf(const ServerCall& call) const;
    void setSyncPageSize(int size) { m_context.syncPageSize = size; }

private:
    struct Found {
        const Route* route = nullptr;
        std::optional<ServerAnswer> refusal;
    };
    Found find(const ServerCall& call) const;
    RouteReply first(const ServerCall& call);
    RouteReply inTransaction(const ServerCall& call, const std::function<RouteReply()>& step);
    void carryOn(const ServerCall& call, RouteReply reply, QThreadPool& pool, QObject* receiver,
        std::function<void(ServerAnswer)> done);

    ServerContext m_context;
    std::vector<Route> m_routes;
};
