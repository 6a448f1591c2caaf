// The push calls of the local server: a device downloads the messages of its account
// that it has not received and reports each as received or opened. Messages are
// posted by the operator (tarvik-server --post-message). The assistant's call is
// refused in words: this server has no assistant behind it.
#include "caller.h"
#include "push_store.h"
#include "route_answers.h"
#include "server_routes.h"

#include "account_store.h"

#include <QUrl>

using Json = RouteAnswers::Json;

namespace {

Json messageJson(const PushStore::Message& message)
{
    return Json {{"uuid", message.uuid.toStdString()}, {"title", message.title.toStdString()},
        {"data", message.data.toStdString()}, {"type", nullptr}, {"promo", nullptr},
        {"dateCreate", message.dateCreate.toStdString()}};
}

Route receiptRoute(const QString& kind)
{
    return {"POST", QStringLiteral("push/*/") + kind, [kind](const ServerCall& call, ServerContext& context) {
                const Caller caller = callerOf(call, context);
                const QString uuid = QUrl::fromPercentEncoding(call.path.section(QLatin1Char('/'), 1, 1).toUtf8());
                if (!PushStore(context.store.connection()).markReceipt(caller.userId, caller.deviceId, uuid, kind))
                    throw RouteRefusal(RouteAnswers::refusal(404, QStringLiteral("Уведомление не найдено.")));
                return RouteAnswers::json(200, Json::object());
            }};
}

} // namespace

std::vector<Route> pushRoutes()
{
    std::vector<Route> routes;
    routes.push_back({"GET", QStringLiteral("sync/push/get"), [](const ServerCall& call, ServerContext& context) {
                          const Caller caller = callerOf(call, context);
                          PushStore store(context.store.connection());
                          Json pushes = Json::array();
                          for (const PushStore::Message& message : store.unreceived(caller.userId, caller.deviceId))
                              pushes.push_back(messageJson(message));
                          // Every message still to come, this page's and the later ones'.
                          const qint64 total = store.unreceivedCount(caller.userId, caller.deviceId);
                          return RouteAnswers::json(200, Json {{"pushes", std::move(pushes)}, {"total", total}});
                      }});
    routes.push_back(receiptRoute(QStringLiteral("received")));
    routes.push_back(receiptRoute(QStringLiteral("opened")));
    return routes;
}

std::vector<Route> assistantRoutes()
{
    return {{"POST", QStringLiteral("ai/chat"), [](const ServerCall&, ServerContext&) {
                 return RouteAnswers::json(501,
                     Json {{"code", "ai_unavailable"},
                         {"message", QStringLiteral("ИИ-помощник недоступен на этом сервере.").toStdString()}});
             }}};
}
