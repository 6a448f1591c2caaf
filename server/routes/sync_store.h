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
        // The version of the stored copy that the sending device's copy was last
        // brought level with; none from an older program, or for a record the device
        // was never level with.
        std::optional<qint64> base {};
    };

    // An account keeps at most this many devices; a device unseen for `kForgetDeviceAfterMs`
    // is forgotten: its cursors and waiting notices go, and when it comes back it starts
    // afresh with a whole download, as a new device does, and is handed every delete of
    // the account (kept as long as the record stays deleted) with its first pages.
    static constexpr int kMaxDevices = 20;
    static constexpr qint64 kForgetDeviceAfterMs = 90LL * 24 * 60 * 60 * 1000;

    // Notes that the device was seen now. A device new to the account first makes room:
    // devices unseen too long are forgotten, and the least recently seen ones above the
    // cap.
    void seeDevice(qint64 userId, const QString& deviceId, qint64 nowMs);
    std::optional<Record> record(qint64 userId, const QString& kind, const QString& uuid);
    // Stores the record unless the stored one has a higher version (or, with
    // `equalFromOthersRefused`, the same version written by another device: an edit
    // made there from the same copy as this one); false when refused. A record that
    // names its base is taken only over the copy it is based on: when none is stored,
    // when the stored version is its base, or when the stored copy is the sending
    // device's own and not above the version sent (a resend after an answer that never
    // came, or an edit on top of it); any other stored copy was written since by
    // another device, and the record is refused whatever the two versions say.
    // Each record written gets the account's next sequence number, kept in a row of
    // its own (counted once from the highest record or device cursor for a file of an
    // older server), so an upload costs the same for every record however many the
    // account holds, and no number falls behind a device's cursor.
    bool put(qint64 userId, const QString& kind, const Record& record, const QString& originDevice,
        bool equalFromOthersRefused = false);
    // Stores the record whatever the stored one's version (an upload that replaces the
    // set), with the account's next sequence number as put() does.
    void overwrite(qint64 userId, const QString& kind, const Record& record, const QString& originDevice);
    // The account's last sequence number: every record written after this call gets a
    // higher one.
    qint64 lastSeq(qint64 userId);
    // Removes at most `limit` records of the kind written at or before `seq` (what an
    // upload that replaces the set did not write again); returns how many it removed.
    int removeUpTo(qint64 userId, const QString& kind, qint64 seq, int limit);
    bool remove(qint64 userId, const QString& kind, const QString& uuid);

    // At most `limit` records of the kind written after `afterSeq`, in the order they
    // were written, and the last one's sequence number (`afterSeq` if none): a whole
    // set is read slice by slice.
    struct Slice {
        QList<Record> records;
        qint64 lastSeq = 0;
    };
    Slice slice(qint64 userId, const QString& kind, qint64 afterSeq, int limit);

    // The next records of the kind written by other devices than this one, at most
    // `size`, in the order they were written. `remaining` counts what is left after
    // them; `id` names the page ("<last record>:<last notice>") for its acknowledgement.
    struct Page {
        QList<QByteArray> bodies;
        qint64 remaining = 0;
        QList<std::pair<QString, QString>> notices; // (type, uuid), acknowledged pages only
        QString id;
    };
    // The cursor moves past the records as they are served (a device that does not
    // acknowledge its pages).
    Page nextPage(qint64 userId, const QString& deviceId, const QString& kind, int size);
    // A device that acknowledges its pages: the page `acknowledged` names counts as
    // stored (the cursor moves past its records and its notices are dropped), then the
    // records and notices after the cursor are served without moving it, so a page
    // that was never acknowledged is served again. An id the server never gave (or
    // "none", the start of a download) acknowledges nothing.
    Page acknowledgedPage(
        qint64 userId, const QString& deviceId, const QString& kind, int size, const QString& acknowledged);

    // Queues the notice for every other device of the account, once for each page
    // kind that carries it (devices unseen too long are forgotten first), and keeps
    // the delete for the devices that come later.
    void queueNotice(qint64 userId, const QString& fromDevice, const QStringList& pages, const QString& type,
        const QString& uuid, qint64 nowMs);
    // The notices waiting for the device on that page, removed as they are handed out
    // (type, uuid).
    QList<std::pair<QString, QString>> takeNotices(qint64 userId, const QString& deviceId, const QString& page);

private:
    // Forgets the devices unseen since `seenBeforeMs`, and the least recently seen ones
    // beyond the first `keep`.
    void forgetDevices(qint64 userId, qint64 seenBeforeMs, int keep);
    // The last record the device has stored of the kind (0 before its first page).
    qint64 cursor(qint64 userId, const QString& deviceId, const QString& kind);
    void moveCursor(qint64 userId, const QString& deviceId, const QString& kind, qint64 seq);
    // Fills the page with at most `size` records after `from` written by other devices,
    // and what remains after them; returns the last record's number (`from` if none).
    qint64 readAfter(qint64 userId, const QString& deviceId, const QString& kind, qint64 from, int size, Page& page);

    Connection& m_db;
    // The highest sequence number of the account whose records were last put.
    qint64 m_seqUser = 0;
    qint64 m_lastSeq = -1;
};
