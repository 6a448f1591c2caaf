#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

// The push messages as the sync engine moves them: the push client and the local
// push store behind one seam, so the engine does not depend on how either is built.
class SyncPushChannel {
public:
    // A downloaded push list, whatever its form.
    struct Downloaded {
        virtual ~Downloaded() = default;
    };

    virtual ~SyncPushChannel() = default;
    // The server's push list; null when the server did not answer with success or the
    // answer was unreadable.
    virtual QCoro::Task<std::shared_ptr<Downloaded>> syncPushGet(QString token) = 0;
    // Stores the messages of the list not stored yet; gives their uuids.
    virtual QCoro::Task<QStringList> sync(std::shared_ptr<Downloaded> list) = 0;
    // Marks every stored message but the newest as read.
    virtual QCoro::Task<> markOlderThanLatestAsRead() = 0;
    // Tells the server the message arrived; nobody waits for it, its outcome is logged.
    virtual void pushReceived(QString token, QString uuid) = 0;
};
