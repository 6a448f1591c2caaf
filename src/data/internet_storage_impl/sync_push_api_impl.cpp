/*
 * Downloads the account's push messages and reports back which were received or opened. The two
 * kinds of call treat failure differently: the download lets network errors through and raises
 * ClientError for an unreadable list, while a receipt logs its errors and completes normally. Both
 * build their headers afresh for each request, so the device facts are read each time.
 */
#include "data/internet_storage_impl/sync_push_api_impl.h"

#include "ground/dev_log.h"
#include "ground/outside_json.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace {
const QString kSyncPushApiTag = QStringLiteral("SyncPushApi");
} // namespace

SyncPushApiImpl::SyncPushApiImpl(
    const QString& serverUrl, std::function<DeviceFacts()> deviceFacts, int downloadTimeoutMs, int receiptTimeoutMs)
    : m_exchange(serverUrl)
    , m_deviceFacts(std::move(deviceFacts))
    , m_downloadTimeoutMs(downloadTimeoutMs)
    , m_receiptTimeoutMs(receiptTimeoutMs)
{
}

// Without a source of facts the device header is still sent, filled from default values.
ServerExchange::Headers SyncPushApiImpl::headers(const QString& token) const
{
    const DeviceFacts facts = m_deviceFacts ? m_deviceFacts() : DeviceFacts {};
    return {{"Accept", "application/json"}, {"Content-Type", "application/json"},
        {"Authorization", "Bearer " + token.toUtf8()}, {"x-DeviceInfo", encodeDeviceInfoHeader(facts).toLatin1()}};
}

// The uuid is percent-encoded so that it stays one path segment: "a/b" with kind "received" gives
// "push/a%2Fb/received".
QString SyncPushApiImpl::receiptPath(const QString& uuid, const QString& kind)
{
    return QStringLiteral("push/") + QString::fromLatin1(QUrl::toPercentEncoding(uuid)) + QLatin1Char('/') + kind;
}

QCoro::Task<std::optional<PushListEntity>> SyncPushApiImpl::syncPushGet(QString token)
{
    ServerExchange::Request request;
    request.method = "GET";
    request.path = QStringLiteral("sync/push/get");
    request.headers = headers(token);
    request.totalTimeoutMs = m_downloadTimeoutMs;
    const ServerExchange::Answer answer = co_await m_exchange.send(std::move(request));
    devLog(kSyncPushApiTag, QStringLiteral("syncPushGet - Status: %1").arg(answer.status));
    if (answer.status != 200)
        co_return std::nullopt;
    // The try covers the parsing alone; what the exchange raises has already gone to the caller
    // unchanged.
    try {
        co_return PushListEntity::fromJson(OutsideJson::parse(answer.body));
    } catch (const std::exception& error) {
        throw ClientError(QStringLiteral("Unreadable push list: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> SyncPushApiImpl::sendReceipt(QString token, QString uuid, QString kind)
{
    // This name is for the log only. The request path uses the kind itself, and any kind but
    // "opened" is logged as pushReceived.
    const QString operation
        = kind == QLatin1String("opened") ? QStringLiteral("pushOpened") : QStringLiteral("pushReceived");
    // A standard exception ends here and a refused status is merely logged, so a caller awaiting a
    // receipt cannot tell whether the server took it.
    try {
        ServerExchange::Request request;
        request.method = "POST";
        request.path = receiptPath(uuid, kind);
        request.headers = headers(token);
        request.totalTimeoutMs = m_receiptTimeoutMs;
        const ServerExchange::Answer answer = co_await m_exchange.send(std::move(request));
        devLog(kSyncPushApiTag, QStringLiteral("%1 [%2] - Status: %3").arg(operation, uuid).arg(answer.status));
    } catch (const std::exception& error) {
        devLog(kSyncPushApiTag, QStringLiteral("%1 error: %2").arg(operation, QString::fromUtf8(error.what())));
    }
}

QCoro::Task<> SyncPushApiImpl::pushReceived(QString token, QString uuid)
{
    co_await sendReceipt(std::move(token), std::move(uuid), QStringLiteral("received"));
}

QCoro::Task<> SyncPushApiImpl::pushOpened(QString token, QString uuid)
{
    co_await sendReceipt(std::move(token), std::move(uuid), QStringLiteral("opened"));
}
