/*
 * Matches a call to a row of the route table and runs the row's handler in a store transaction,
 * turning exceptions into answers. A reply holds either an answer or work; the work runs outside
 * any transaction and gives a step, which runs in a new one, until an answer comes. One handle()
 * loops through this on the calling thread, while the other sends the work to a pool and returns
 * to the receiver's thread for the steps.
 */
#include "server_routes.h"

#include "account_store.h"
#include "route_answers.h"
#include "server_secrets.h"

#include <QDateTime>
#include <QObject>
#include <QThreadPool>

std::vector<Route> allRoutes()
{
    std::vector<Route> routes;
    // The order of the groups counts, because find() takes the first row that fits both path and
    // method.
    for (std::vector<Route> (*group)() : {&accountRoutes, &syncRoutes, &pushRoutes, &assistantRoutes})
        for (Route& route : group())
            routes.push_back(std::move(route));
    return routes;
}

namespace {
// A "*" segment stands for one segment: "user/*" matches "user/abc" but neither
// "user" nor "user/abc/def"; "push/*/opened" matches "push/abc/opened".
bool pathMatches(const QString& pattern, const QString& path)
{
    if (!pattern.contains(QLatin1Char('*')))
        return pattern == path;
    const QStringList wanted = pattern.split(QLatin1Char('/'));
    const QStringList given = path.split(QLatin1Char('/'));
    if (wanted.size() != given.size())
        return false;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (wanted[i] == QLatin1String("*") ? given[i].isEmpty() : wanted[i] != given[i])
            return false;
    }
    return true;
}
} // namespace

ServerRoutes::ServerRoutes(
    AccountStore& store, std::function<void(const QString&)> notice, std::function<qint64()> nowMs)
    : m_context {store, std::move(notice),
        nowMs ? std::move(nowMs) : std::function<qint64()>([] { return QDateTime::currentMSecsSinceEpoch(); })}
    , m_routes(allRoutes())
{
}

ServerRoutes::Found ServerRoutes::find(const ServerCall& call) const
{
    bool pathKnown = false;
    for (const Route& route : m_routes) {
        if (!pathMatches(route.path, call.path))
            continue;
        // The search goes on after a path match, since a later row may take the same path with
        // this method; 405 is given only when none does.
        pathKnown = true;
        if (route.method == call.method)
            return {&route, std::nullopt};
    }
    return {nullptr,
        pathKnown ? RouteAnswers::refusal(405, QStringLiteral("Этот метод здесь не принимается."))
                  : RouteAnswers::refusal(404, QStringLiteral("Нет такого запроса."))};
}

qsizetype ServerRoutes::maxBodyBytes(const QByteArray& method, const QString& path) const
{
    ServerCall call;
    call.method = method;
    call.path = path;
    const Found found = find(call);
    return found.route && found.route->maxBodyBytes > 0 ? found.route->maxBodyBytes : kMaxBodyBytes;
}

std::optional<qint64> ServerRoutes::accountOf(const ServerCall& call) const
{
    const QString token = call.bearerToken();
    if (token.isEmpty() || token.size() > 128)
        return std::nullopt;
    const std::optional<AccountStore::User> user = m_context.store.userByToken(ServerSecrets::digest(token));
    if (!user)
        return std::nullopt;
    return user->id;
}

RouteReply ServerRoutes::inTransaction(const ServerCall& call, const std::function<RouteReply()>& step)
{
    // A throw from the step passes through transaction() before it is caught here, so the store
    // sees the failure and can undo the step's writes.
    try {
        std::optional<RouteReply> reply;
        m_context.store.transaction([&] { reply = step(); });
        return std::move(*reply);
    } catch (const RouteRefusal& refusal) {
        return refusal.answer();
    } catch (const std::exception& error) {
        if (m_context.notice)
            m_context.notice(QStringLiteral("%1 %2 failed: %3")
                                 .arg(QString::fromLatin1(call.method), call.path, QString::fromUtf8(error.what())));
        return RouteAnswers::refusal(500, QStringLiteral("Внутренняя ошибка сервера."));
    }
}

RouteReply ServerRoutes::first(const ServerCall& call)
{
    const Found found = find(call);
    if (!found.route)
        return *found.refusal;
    if (call.body.size() > (found.route->maxBodyBytes > 0 ? found.route->maxBodyBytes : kMaxBodyBytes))
        return RouteAnswers::refusal(413, QStringLiteral("Запрос слишком велик."));
    return inTransaction(call, [&] { return found.route->handle(call, m_context); });
}

namespace {
// Runs a handler's work; a failure becomes a step that throws it again, so that it is
// answered where handlers' failures are.
RouteStep runWork(const std::function<RouteStep()>& work)
{
    try {
        return work();
    } catch (...) {
        // The captured exception outlives this catch block and can cross threads; inTransaction()
        // catches it when the step runs.
        return [failure = std::current_exception()](ServerContext&) -> RouteReply { std::rethrow_exception(failure); };
    }
}
} // namespace

ServerAnswer ServerRoutes::handle(const ServerCall& call)
{
    RouteReply reply = first(call);
    // A merging upload of 600 records goes round three times: the first work parses the body and
    // its step stores 250, the next steps store 250 and 100, and the last one answers.
    while (!reply.answer) {
        const RouteStep next = runWork(reply.work);
        reply = inTransaction(call, [&] { return next(m_context); });
    }
    return *reply.answer;
}

void ServerRoutes::handle(
    const ServerCall& call, QThreadPool& pool, QObject* receiver, std::function<void(ServerAnswer)> done)
{
    carryOn(call, first(call), pool, receiver, std::move(done));
}

void ServerRoutes::carryOn(const ServerCall& call, RouteReply reply, QThreadPool& pool, QObject* receiver,
    std::function<void(ServerAnswer)> done)
{
    // When the handler answers directly, done runs before handle() returns, so a caller must be
    // ready for it by then.
    if (reply.answer) {
        done(std::move(*reply.answer));
        return;
    }
    // The call is copied because the task outlives the caller's reference, but this object, the
    // pool and the receiver are not, so they must still exist while tasks run.
    pool.start([this, call, work = std::move(reply.work), &pool, receiver, done = std::move(done)] {
        RouteStep next = runWork(work);
        QMetaObject::invokeMethod(
            receiver,
            [this, call, next = std::move(next), &pool, receiver, done] {
                carryOn(call, inTransaction(call, [&] { return next(m_context); }), pool, receiver, done);
            },
            Qt::QueuedConnection);
    });
}
