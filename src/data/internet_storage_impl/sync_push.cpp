/*
 * Turns each downloaded message into an unread row and awaits its insert before taking the next.
 * The object must outlive the task, which reads the list through it, and the repository must
 * outlive the object, which holds just a reference.
 */
#include "data/internet_storage_impl/sync_push.h"

#include "data/repository/push_repository.h"
#include "ground/date_time_value.h"
#include "ground/dev_log.h"

SyncPush::SyncPush(PushListEntity list, PushRepository& repository)
    : m_list(std::move(list))
    , m_repository(repository)
{
}

QCoro::Task<QList<QString>> SyncPush::sync()
{
    QList<QString> stored;
    for (const SyncPushEntity& message : m_list.pushes) {
        if (!message.uuid || message.uuid->isEmpty())
            continue;
        PushEntity push;
        push.uuid = *message.uuid;
        push.title = message.title;
        push.data = message.data;
        push.type = message.type;
        push.promo = message.promo;
        if (message.dateCreate) {
            // A date that is present but unreadable skips the message; the current time stands in
            // only for a missing date.
            push.dateCreate = tryParseDateTimeText(*message.dateCreate);
            if (!push.dateCreate) {
                devLog(QStringLiteral("PUSH"),
                    QStringLiteral("Skipped message %1: unreadable date \"%2\"").arg(push.uuid, *message.dateCreate));
                continue;
            }
        } else {
            push.dateCreate = DateTimeValue::now();
        }
        push.isRead = false;
        // Just the uuids whose insert reported true are returned.
        if (co_await m_repository.insertPush(push))
            stored.append(push.uuid);
    }
    co_return stored;
}
