#include "server_routes.h"

#include "account_store.h"
#include "route_answers.h"

#include <QDateTime>

std::vector<Route> allRoutes()
{
    std::vector<Route> routes;
    for (std::vector<Route> (*group)() : {&accountRoutes, &syncRoutes})
        for (Route& route : group())
            routes.push_back(std::move(route));
    return routes;
}

namespace {
// "user/*" matches "user/abc" but neither "user" nor "user/abc/def".
bool pathMatches(const QString& pattern, const QString& path)
{
    if (!pattern.endsWith(QLatin1Char('*')))
        return pattern == path;
    const QString prefix = pattern.chopped(1);
    if (!path.startsWith(prefix))
        return false;
    const QString segment = path.mid(prefix.size());
    return !segment.isEmpty() && !segment.contains(QLatin1Char('/'));
}
} // namespace

ServerRoutes::ServerRoutes(
    AccountStore& store, std::function<void(const QString&)> notice, std::function<qint64()> nowMs)
    : m_context {store, std::move(notice),
        nowMs ? std::move(nowMs) : std::function<qint64()>([] { return QDateTime::currentMSecsSinceEpoch(); })}
    , m_routes(allRoutes())
{
}

ServerAnswer ServerRoutes::handle(const ServerCall& call)
{
    const Route* found = nullptr;
    bool pathKnown = false;
    for (const Route& route : m_routes) {
        if (!pathMatches(route.path, call.path))
            continue;
        pathKnown = true;
        if (route.method == call.method) {
            found = &route;
            break;
        }
    }
    if (!found)
        return pathKnown ? RouteAnswers::refusal(405, QStringLiteral("Этот метод здесь не принимается."))
                         : RouteAnswers::refusal(404, QStringLiteral("Нет такого запроса."));
    if (call.body.size() > (found->maxBodyBytes > 0 ? found->maxBodyBytes : kMaxBodyBytes))
        return RouteAnswers::refusal(413, QStringLiteral("Запрос слишком велик."));
    try {
        ServerAnswer answer;
        m_context.store.transaction([&] { answer = found->handle(call, m_context); });
        return answer;
    } catch (const RouteRefusal& refusal) {
        return refusal.answer();
    } catch (const std::exception& error) {
        if (m_context.notice)
            m_context.notice(QStringLiteral("%1 %2 failed: %3")
                                 .arg(QString::fromLatin1(call.method), call.path, QString::fromUtf8(error.what())));
        return RouteAnswers::refusal(500, QStringLiteral("Внутренняя ошибка сервера."));
    }
}
