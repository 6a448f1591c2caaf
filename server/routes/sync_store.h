#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class Connection;

// The synchronised records of the local server, kept per account beside the
// accounts (same file, same transaction): each record's JSON text by kind and uuid
// with its version, the devices that synchronised, per device and kind a cursor
// over the records written by the other devices, and the delete notices waiting for
// each device. Every value goes in as a bound parameter.
class SyncStore {
public:
    explicit SyncStore(Connection& connection)
        : m_db(connection)
    {
    }

    struct Record {
        QString uuid;
        qint64 version = 0;
        QByteArray body;
    };

    void seeDevice(qint64 userId, const QString& deviceId);
    std::optional<Record> record(qint64 userId, const QString& kind, const QString& uuid);
    // Stores the record unless the stored one has a higher version; false when refused.
    bool put(qint64 userId, const QString& kind, const Record& record, const QString& originDevice);
    // Removes every record of the kind (an upload that replaces the set).
    void clear(qint64 userId, const QString& kind);
    bool remove(qint64 userId, const QString& kind, const QString& uuid);
    QList<Record> all(qint64 userId, const QString& kind);

    // The next records of the kind written by other devices than this one, at most
    // `size`, in the order they were written; the cursor moves past them. `remaining`
    // counts what is left after them.
    struct Page {
        QList<QByteArray> bodies;
        qint64 remaining = 0;
    };
    Page nextPage(qint64 userId, const QString& deviceId, const QString& kind, int size);

    // Queues the notice for every other device of the account, once for each page
    // kind that carries it.
    void queueNotice(
        qint64 userId, const QString& fromDevice, const QStringList& pages, const QString& type, const QString& uuid);
    // The notices waiting for the device on that page, removed as they are handed out
    // (type, uuid).
    QList<std::pair<QString, QString>> takeNotices(qint64 userId, const QString& deviceId, const QString& page);

private:
    Connection& m_db;
};
