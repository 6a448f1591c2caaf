#pragma once

#include "server_call.h"

#include <functional>
#include <vector>

class AccountStore;

// What a route handler works with: the store (inside the request's transaction), the
// operator's notices (the codes that would go out by SMS) and the clock.
struct ServerContext {
    AccountStore& store;
    std::function<void(const QString&)> notice;
    std::function<qint64()> nowMs;
    // How many records a sync download page holds at most.
    int syncPageSize = 20;
};

// One server call: its method, its path below "/api/" (a final "*" stands for one
// path segment) and its handler. A handler that throws RouteRefusal (or any
// failure) leaves the store as it was; an answer it returns, whatever its status,
// keeps what it wrote.
struct Route {
    QByteArray method;
    QString path;
    std::function<ServerAnswer(const ServerCall&, ServerContext&)> handle;
    // The largest body the call takes (0: ServerRoutes::kMaxBodyBytes).
    qsizetype maxBodyBytes = 0;
};

// Every route of the server. A new server call adds its row to its group's table
// (account_routes.cpp, …); a new group adds one line to allRoutes().
std::vector<Route> accountRoutes();
std::vector<Route> syncRoutes();
std::vector<Route> allRoutes();

// Answers requests from the route table, one store transaction per request.
class ServerRoutes {
public:
    // Bodies above this size are refused before anything reads them.
    static constexpr qsizetype kMaxBodyBytes = 64 * 1024;

    ServerRoutes(
        AccountStore& store, std::function<void(const QString&)> notice, std::function<qint64()> nowMs = nullptr);
    ServerAnswer handle(const ServerCall& call);
    void setSyncPageSize(int size) { m_context.syncPageSize = size; }

private:
    ServerContext m_context;
    std::vector<Route> m_routes;
};
