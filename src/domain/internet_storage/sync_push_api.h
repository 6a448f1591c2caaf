#pragma once

#include "domain/entities/sync_push_entity.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The push calls of the application's server, each with the signed-in user's token.
class SyncPushApi {
public:
    virtual ~SyncPushApi() = default;
    // The messages waiting for this device; nothing when the server refuses (any
    // status but 200). Raises NetworkError when no answer comes and ClientError for
    // an answer that cannot be read.
    virtual QCoro::Task<std::optional<PushListEntity>> syncPushGet(QString token) = 0;
    // The receipts of one message: stored, and opened by the user. They never raise
    // and are never retried; the outcome is only logged.
    virtual QCoro::Task<> pushReceived(QString token, QString uuid) = 0;
    virtual QCoro::Task<> pushOpened(QString token, QString uuid) = 0;
};
