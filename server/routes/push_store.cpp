/*
 * Keeps messages in push_messages and each device's receipts in push_receipts; a message is
 * pending for a device while no 'received' row links the two. Both reading queries derive that
 * state from the same NOT EXISTS condition, and markReceipt writes the row that ends it, so a
 * change to one query belongs in the other too, or the total stops matching the pages.
 */
#include "push_store.h"

#include "data/sqlite/connection.h"

#include <QUuid>

#include <nlohmann/json.hpp>

PushStore::Message PushStore::post(qint64 userId, const QString& title, const QString& text, const QString& dateCreate)
{
    Message message;
    message.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    message.title = title;
    // The JSON library escapes quotes and line breaks, so the text a"b is stored as
    // {"desc":"a\"b"}.
    message.data = QString::fromStdString(nlohmann::ordered_json {{"desc", text.toStdString()}}.dump());
    message.dateCreate = dateCreate;
    m_db.execute(QStringLiteral("INSERT INTO push_messages(user_id, uuid, title, data, date_create) "
                                "VALUES(?, ?, ?, ?, ?)"),
        {QVariant::fromValue<qint64>(userId), message.uuid, message.title, message.data, message.dateCreate});
    return message;
}

QList<PushStore::Message> PushStore::unreceived(qint64 userId, const QString& deviceId)
{
    QList<Message> messages;
    // There is no cursor: the same oldest rows come back until they are marked received. With 250
    // pending and each page reported, three downloads give 100, 100 and 50.
    m_db.eachRow(QStringLiteral("SELECT uuid, title, data, date_create FROM push_messages m WHERE user_id = ? "
                                "AND NOT EXISTS (SELECT 1 FROM push_receipts r WHERE r.message_id = m.id "
                                "AND r.device_id = ? AND r.kind = 'received') ORDER BY id LIMIT ?"),
        {QVariant::fromValue<qint64>(userId), deviceId, kPageSize}, [&messages](const SqlRow& row) {
            messages.append(
                {row.value(QStringLiteral("uuid")).toString(), row.value(QStringLiteral("title")).toString(),
                    row.value(QStringLiteral("data")).toString(), row.value(QStringLiteral("date_create")).toString()});
        });
    return messages;
}

qint64 PushStore::unreceivedCount(qint64 userId, const QString& deviceId)
{
    // COUNT without GROUP BY gives one row even when nothing matches, so front() has a row to
    // read.
    return m_db
        .query(QStringLiteral("SELECT COUNT(*) AS n FROM push_messages m WHERE user_id = ? AND NOT EXISTS "
                              "(SELECT 1 FROM push_receipts r WHERE r.message_id = m.id AND r.device_id = ? "
                              "AND r.kind = 'received')"),
            {QVariant::fromValue<qint64>(userId), deviceId})
        .front()
        .value(QStringLiteral("n"))
        .toLongLong();
}

bool PushStore::markReceipt(qint64 userId, const QString& deviceId, const QString& uuid, const QString& kind)
{
    // Matching the account as well keeps a device from marking another account's message; such a
    // uuid gives false, just like an unknown one.
    const SqlRows rows = m_db.query(QStringLiteral("SELECT id FROM push_messages WHERE user_id = ? AND uuid = ?"),
        {QVariant::fromValue<qint64>(userId), uuid});
    if (rows.empty())
        return false;
    const QVariant id = rows.front().value(QStringLiteral("id"));
    // Opening a message implies it was received.
    QStringList kinds {kind};
    // Pending messages are found by the 'received' kind alone, so an 'opened' row by itself would
    // leave the message downloading again.
    if (kind == QLatin1String("opened"))
        kinds << QStringLiteral("received");
    for (const QString& each : kinds)
        m_db.execute(QStringLiteral("INSERT OR IGNORE INTO push_receipts(message_id, device_id, kind) VALUES(?, ?, ?)"),
            {id, deviceId, each});
    return true;
}
