#pragma once

#include <QList>
#include <QString>

class Connection;

// The messages the local server holds for an account, and which of the account's
// devices have received or opened each. A device downloads the messages it has not
// received yet. Every value goes in as a bound parameter.
class PushStore {
public:
    explicit PushStore(Connection& connection)
        : m_db(connection)
    {
    }

    struct Message {
        QString uuid;
        QString title;
        QString data; // JSON text: {"desc": the message's text}
        QString dateCreate; // ISO-8601, UTC
    };

    // The most messages one download holds; the rest follow on the next download.
    static constexpr int kPageSize = 100;
    // The longest title and text a posted message may have.
    static constexpr int kMaxTitle = 200;
    static constexpr int kMaxText = 4000;

    // Adds a message for the account; gives it a new uuid.
    Message post(qint64 userId, const QString& title, const QString& text, const QString& dateCreate);
    // The account's messages that the device has not received, oldest first.
    QList<Message> unreceived(qint64 userId, const QString& deviceId);
    // How many messages the device has not received, on this page and after it.
    qint64 unreceivedCount(qint64 userId, const QString& deviceId);
    // Records the device's receipt ("received" or "opened") of the account's message;
    // false when the account has no message of that uuid.
    bool markReceipt(qint64 userId, const QString& deviceId, const QString& uuid, const QString& kind);

private:
    Connection& m_db;
};
