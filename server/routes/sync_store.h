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
// over the records written by the other devices, the account's deletes (tombstones)
// with per device and page a cursor over them, and the replacing upload running for
// each kind. Every value goes in as a bound parameter.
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

    // An account keeps at most this many devices; a device unseen for `kForgetDeviceAfterMs`
    // is forgotten with its cursors, and when it comes back it starts afresh with a
    // whole download, as a new device does, and is handed every delete of the account
    // (kept as long as the record stays deleted) with its pages.
    static constexpr int kMaxDevices = 20;
    static constexpr qint64 kForgetDeviceAfterMs = 90LL * 24 * 60 * 60 * 1000;
    // A download page holds at most its count of records (ServerContext::syncPageSize)
    // and about this many bytes of them; a single larger record goes alone.
    static constexpr qint64 kPageBytes = 4LL * 1024 * 1024;
    // And at most this many delete notices, of at most about this many bytes.
    static constexpr int kNoticesPerPage = 1000;
    static constexpr qint64 kNoticePageBytes = 256LL * 1024;

    // Notes that the device was seen now. A device new to the account first makes room:
    // devices unseen too long are forgotten, and the least recently seen ones above the
    // cap. It costs the same however many deletes the account holds: the device reads
    // them from the tombstones by its own position.
    void seeDevice(qint64 userId, const QString& deviceId, qint64 nowMs);
    std::optional<Record> record(qint64 userId, const QString& kind, const QString& uuid);
    // Stores the record unless the stored one has a higher version (or, with
    // `equalFromOthersRefused`, the same version written by another device: an edit
    // made there from the same copy as this one); false when refused.
    // Each record written gets the account's next sequence number, kept in a row of
    // its own (counted once from the highest record or device cursor for a file of an
    // older server), so an upload costs the same for every record however many the
    // account holds, and no number falls behind a device's cursor.
    bool put(qint64 userId, const QString& kind, const Record& record, const QString& originDevice,
        bool equalFromOthersRefused = false);
    // Stores the record whatever the stored one's version (an upload that replaces the
    // set), with the account's next sequence number as put() does. A record written
    // again is no longer deleted: its tombstone goes, and no device is told of it.
    void overwrite(qint64 userId, const QString& kind, const Record& record, const QString& originDevice);
    // The account's last sequence number: every record written after this call gets a
    // higher one.
    qint64 lastSeq(qint64 userId);

    // What a delete of a record of some kind tells the other devices: a notice of
    // `type` on each download page of `pages`.
    struct Notice {
        QString type;
        QStringList pages;
    };
    // The notice of a delete of each kind that can be deleted ("projects", "works",
    // "steps", "materials", "applicabilities"); none for any other.
    static std::optional<Notice> noticeOf(const QString& kind);
    // Removes the record; when it was stored, it is recorded as deleted by the device
    // (a tombstone, read by every other device on the notice's pages). False when the
    // server did not hold it.
    bool remove(qint64 userId, const QString& kind, const QString& uuid, const Notice& notice, const QString& byDevice);

    // A replacing upload of a kind, one at a time per account and kind. begin gives its
    // mark (a number of the account's sequence, which no record carries): what was
    // written up to it and not again goes when the upload's last part is stored. A
    // newer replacing upload of the kind ends the one before: its mark is no longer
    // running, and the steps and parts that carry it are refused.
    qint64 beginReplace(qint64 userId, const QString& kind, const QString& deviceId);
    // Whether the mark is the kind's running replacing upload, begun by this device
    // (a mark the server never gave is not).
    bool replaceRunning(qint64 userId, const QString& kind, const QString& deviceId, qint64 mark);
    void endReplace(qint64 userId, const QString& kind, qint64 mark);
    // Removes at most `limit` records of the kind written at or before `mark` (what a
    // replacing upload did not write again), each recorded as deleted by the device
    // as remove() does; returns how many it removed.
    int removeUpTo(
        qint64 userId, const QString& kind, qint64 mark, int limit, const Notice& notice, const QString& byDevice);

    // At most `limit` records of the kind written after `afterSeq`, in the order they
    // were written, and the last one's sequence number (`afterSeq` if none): a whole
    // set is read slice by slice.
    struct Slice {
        QList<Record> records;
        qint64 lastSeq = 0;
    };
    Slice slice(qint64 userId, const QString& kind, qint64 afterSeq, int limit);

    // The next records of the kind written by other devices than this one, in the
    // order they were written, and the next deletes made by them on that page (type,
    // uuid), each bounded by count and bytes. `remaining` counts the records left
    // after them and the notices, up to a page's worth (0 when nothing is left); `id`
    // names the page for its acknowledgement.
    struct Page {
        QList<QByteArray> bodies;
        QList<std::pair<QString, QString>> notices;
        qint64 remaining = 0;
        QString id;
    };
    // The cursors move past what is served (a device that does not acknowledge its
    // pages).
    Page nextPage(qint64 userId, const QString& deviceId, const QString& kind, int size);
    // A device that acknowledges its pages: the page `acknowledged` names counts as
    // stored (the cursors move past its records and notices), then what follows is
    // served without moving them, so a page that was never acknowledged is served
    // again. An id the server never gave (or "none", the start of a download)
    // acknowledges nothing.
    Page acknowledgedPage(
        qint64 userId, const QString& deviceId, const QString& kind, int size, const QString& acknowledged);
    // The next notices of that page for the device, bounded as a page's are; its
    // position moves past them (a whole set's answer, which is not acknowledged).
    QList<std::pair<QString, QString>> takeNotices(qint64 userId, const QString& deviceId, const QString& page);

    // Brings a file of an older server to the tables of this one, inside one
    // transaction: each record's size is counted once, and the deletes it kept with a
    // copy of each notice per device become tombstones read by position (see the
    // definition). Runs when the server opens its file; does nothing the second time.
    static void upgradeOlderFile(Connection& db);

private:
    // Forgets the devices unseen since `seenBeforeMs`, and the least recently seen ones
    // beyond the first `keep`.
    void forgetDevices(qint64 userId, qint64 seenBeforeMs, int keep);
    // The account's next sequence number, taken.
    qint64 nextSeq(qint64 userId);
    void markDeleted(qint64 userId, const QString& uuid, const Notice& notice, const QString& byDevice);
    // The device's place in the records of a kind, or in the deletes of a page: the
    // last one it has stored (0 before its first page).
    qint64 cursor(const char* table, const char* column, qint64 userId, const QString& deviceId, const QString& key);
    void moveCursor(
        const char* table, const char* column, qint64 userId, const QString& deviceId, const QString& key, qint64 seq);
    // Fills the page with the records after `from` written by other devices, up to
    // `size` and kPageBytes; returns the last one's number (`from` if none).
    qint64 readRecords(qint64 userId, const QString& deviceId, const QString& kind, qint64 from, int size, Page& page);
    // Fills the page with the notices after `from` of deletes made by other devices;
    // returns the last one's number (`from` if none).
    qint64 readNotices(qint64 userId, const QString& deviceId, const QString& page, qint64 from, Page& into);
    // What remains for the device after the two numbers.
    qint64 remainingAfter(qint64 userId, const QString& deviceId, const QString& kind, qint64 records, qint64 notices);

    Connection& m_db;
    // The highest sequence number of the account whose records were last put.
    qint64 m_seqUser = 0;
    qint64 m_lastSeq = -1;
};
