#pragma once

#include "data/internet_storage_impl/device_info_header.h"
#include "data/internet_storage_impl/server_exchange.h"
#include "domain/internet_storage/sync_push_api.h"
#include "domain/internet_storage/tarvik_repository.h"

#include <functional>

// The push client of the application's server: the download under "sync/push/get"
// and the two receipts under "push/<uuid>/…", each with "Accept", "Content-Type",
// "Authorization" and "x-DeviceInfo" (the facts are read for every request).
class SyncPushApiImpl : public SyncPushApi {
public:
    static constexpr int kDownloadTimeoutMs = 600000;
    static constexpr int kReceiptTimeoutMs = 15000;

    SyncPushApiImpl(const QString& serverUrl, std::function<DeviceFacts()> deviceFacts,
        int downloadTimeoutMs = kDownloadTimeoutMs, int receiptTimeoutMs = kReceiptTimeoutMs);

    QCoro::Task<std::optional<PushListEntity>> syncPushGet(QString token) override;
    QCoro::Task<> pushReceived(QString token, QString uuid) override;
    QCoro::Task<> pushOpened(QString token, QString uuid) override;

    // The path of a receipt: the uuid is one percent-encoded path segment.
    static QString receiptPath(const QString& uuid, const QString& kind);

private:
    ServerExchange::Headers headers(const QString& token) const;
    QCoro::Task<> sendReceipt(QString token, QString uuid, QString kind);

    ServerExchange m_exchange;
    std::function<DeviceFacts()> m_deviceFacts;
    int m_downloadTimeoutMs;
    int m_receiptTimeoutMs;
};
