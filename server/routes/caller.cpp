/*
 * Turns a call's headers into an account, found by the digest of its bearer token, and a device
 * id, read from percent-encoded JSON.
 */
#include "caller.h"

#include "account_store.h"
#include "route_answers.h"
#include "server_secrets.h"
#include "sync_store.h"

#include "ground/outside_json.h"

#include <QUrl>

Caller callerOf(const ServerCall& call, ServerContext& context)
{
    const QString token = call.bearerToken();
    // An empty token skips the lookup and gets the same 401 as an unknown one.
    const auto user = token.isEmpty() ? std::nullopt : context.store.userByToken(ServerSecrets::digest(token));
    if (!user)
        throw RouteRefusal(RouteAnswers::refusal(401, QStringLiteral("Unauthenticated.")));
    const Caller caller {user->id, deviceIdOf(call)};
    SyncStore(context.store.connection()).seeDevice(caller.userId, caller.deviceId, context.nowMs());
    return caller;
}

QString deviceIdOf(const ServerCall& call)
{
    const RouteAnswers::Json info = OutsideJson::tryParse(QUrl::fromPercentEncoding(call.header("x-DeviceInfo")));
    if (info.is_object()) {
        // Only a JSON string counts: {"deviceId":"7"} gives 7, while {"deviceId":7} gives the
        // empty id.
        auto it = info.find("deviceId");
        if (it != info.end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    }
    return {};
}
