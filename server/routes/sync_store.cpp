#include "sync_store.h"

#include "data/sqlite/connection.h"

#include <algorithm>

namespace {
QVariant id(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

// How stale a device's last-seen time may get before it is written again: not every
// call of a device writes.
constexpr qint64 kSeenPrecisionMs = 60 * 60 * 1000;

// The two places of a device: in the records of a kind, in the deletes of a page.
constexpr char kRecordCursors[] = "sync_cursors";
constexpr char kRecordCursorKey[] = "kind";
constexpr char kNoticeCursors[] = "sync_delete_cursors";
constexpr char kNoticeCursorKey[] = "page";

// A notice as it travels, {"uuid":…,"type":…}, counted against a page's bytes.
constexpr qint64 kNoticeFrame = 24;
} // namespace

void SyncStore::seeDevice(qint64 userId, const QString& deviceId, qint64 nowMs)
{
    const SqlRows seen
        = m_db.query(QStringLiteral("SELECT seen_at_ms FROM sync_devices WHERE user_id = ? AND device_id = ?"),
            {id(userId), deviceId});
    if (!seen.empty()) {
        if (seen.front().value(QStringLiteral("seen_at_ms")).toLongLong() < nowMs - kSeenPrecisionMs)
            m_db.execute(QStringLiteral("UPDATE sync_devices SET seen_at_ms = ? WHERE user_id = ? AND device_id = ?"),
                {id(nowMs), id(userId), deviceId});
        return;
    }
    forgetDevices(userId, nowMs - kForgetDeviceAfterMs, kMaxDevices - 1);
    // A device new to the account, or forgotten and back, starts before every record
    // and every delete: it downloads the whole set and is handed every delete on its
    // pages, so what it still holds of a deleted record goes (an edit of it kept as a
    // copy) and never comes back with its next upload.
    m_db.execute(QStringLiteral("INSERT INTO sync_devices(user_id, device_id, seen_at_ms) VALUES(?, ?, ?)"),
        {id(userId), deviceId, id(nowMs)});
}

void SyncStore::forgetDevices(qint64 userId, qint64 seenBeforeMs, int keep)
{
    int kept = 0;
    QStringList gone;
    for (const SqlRow& row : m_db.query(QStringLiteral("SELECT device_id, seen_at_ms FROM sync_devices "
                                                       "WHERE user_id = ? ORDER BY seen_at_ms DESC, device_id"),
             {id(userId)})) {
        if (row.value(QStringLiteral("seen_at_ms")).toLongLong() >= seenBeforeMs && kept < keep)
            ++kept;
        else
            gone << row.value(QStringLiteral("device_id")).toString();
    }
    for (const QString& device : gone) {
        for (const char* table : {kRecordCursors, kNoticeCursors, "sync_devices"})
            m_db.execute(QStringLiteral("DELETE FROM %1 WHERE user_id = ? AND device_id = ?").arg(QLatin1String(table)),
                {id(userId), device});
        // Its replacing upload, unfinished, is over: the device starts afresh.
        m_db.execute(
            QStringLiteral("DELETE FROM sync_replaces WHERE user_id = ? AND device_id = ?"), {id(userId), device});
    }
}

std::optional<SyncStore::Record> SyncStore::record(qint64 userId, const QString& kind, const QString& uuid)
{
    const SqlRows rows = m_db.query(
        QStringLiteral("SELECT uuid, version, CAST(body AS BLOB) AS body FROM sync_records WHERE user_id = ? AND "
                       "kind = ? AND uuid = ?"),
        {id(userId), kind, uuid});
    if (rows.empty())
        return std::nullopt;
    const SqlRow& row = rows.front();
    return Record {row.value(QStringLiteral("uuid")).toString(), row.value(QStringLiteral("version")).toLongLong(),
        row.value(QStringLiteral("body")).toByteArray()};
}

bool SyncStore::put(
    qint64 userId, const QString& kind, const Record& record, const QString& originDevice, bool equalFromOthersRefused)
{
    const SqlRows rows = m_db.query(
        QStringLiteral("SELECT version, origin FROM sync_records WHERE user_id = ? AND kind = ? AND uuid = ?"),
        {id(userId), kind, record.uuid});
    if (!rows.empty()) {
        const qint64 stored = rows.front().value(QStringLiteral("version")).toLongLong();
        if (stored > record.version)
            return false;
        if (equalFromOthersRefused && stored == record.version
            && rows.front().value(QStringLiteral("origin")).toString() != originDevice)
            return false;
    }
    overwrite(userId, kind, record, originDevice);
    return true;
}

qint64 SyncStore::lastSeq(qint64 userId)
{
    if (m_lastSeq >= 0 && m_seqUser == userId)
        return m_lastSeq;
    const SqlRows kept = m_db.query(QStringLiteral("SELECT seq FROM sync_sequences WHERE user_id = ?"), {id(userId)});
    if (!kept.empty())
        m_lastSeq = kept.front().value(QStringLiteral("seq")).toLongLong();
    else
        // An account of an older server's file, once: above every record still
        // stored and every device's cursor, since a number at or below a cursor (the
        // newest record deleted or replaced before a restart) would never be served
        // to that device.
        m_lastSeq = m_db.query(QStringLiteral("SELECT MAX(COALESCE((SELECT MAX(seq) FROM sync_records WHERE "
                                              "user_id = ?), 0), COALESCE((SELECT MAX(seq) FROM sync_cursors "
                                              "WHERE user_id = ?), 0)) AS seq"),
                            {id(userId), id(userId)})
                        .front()
                        .value(QStringLiteral("seq"))
                        .toLongLong();
    m_seqUser = userId;
    return m_lastSeq;
}

qint64 SyncStore::nextSeq(qint64 userId)
{
    const qint64 seq = lastSeq(userId) + 1;
    // The account's last number is kept in its row: no step of an upload reads the
    // highest of all its records.
    m_db.execute(
        QStringLiteral("INSERT OR REPLACE INTO sync_sequences(user_id, seq) VALUES(?, ?)"), {id(userId), id(seq)});
    m_lastSeq = seq;
    return seq;
}

void SyncStore::overwrite(qint64 userId, const QString& kind, const Record& record, const QString& originDevice)
{
    const qint64 seq = nextSeq(userId);
    m_db.execute(QStringLiteral("INSERT OR REPLACE INTO sync_records(user_id, kind, uuid, version, body, seq, origin, "
                                "bytes) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
        {id(userId), kind, record.uuid, id(record.version), QString::fromUtf8(record.body), id(seq), originDevice,
            id(record.body.size())});
    // Written again: the record is no longer deleted, and no device that has not read
    // its delete yet will.
    m_db.execute(QStringLiteral("DELETE FROM sync_deletes WHERE user_id = ? AND uuid = ?"), {id(userId), record.uuid});
}

void SyncStore::markDeleted(qint64 userId, const QString& uuid, const Notice& notice, const QString& byDevice)
{
    // One number for the delete, the same on each page that carries it.
    const qint64 seq = nextSeq(userId);
    for (const QString& page : notice.pages)
        m_db.execute(QStringLiteral("INSERT INTO sync_deletes(user_id, page, seq, type, uuid, origin) "
                                    "VALUES(?, ?, ?, ?, ?, ?)"),
            {id(userId), page, id(seq), notice.type, uuid, byDevice});
}

bool SyncStore::remove(
    qint64 userId, const QString& kind, const QString& uuid, const Notice& notice, const QString& byDevice)
{
    const bool removed
        = m_db.execute(QStringLiteral("DELETE FROM sync_records WHERE user_id = ? AND kind = ? AND uuid = ?"),
              {id(userId), kind, uuid})
        > 0;
    if (removed)
        markDeleted(userId, uuid, notice, byDevice);
    return removed;
}

qint64 SyncStore::beginReplace(qint64 userId, const QString& kind, const QString& deviceId)
{
    // The mark takes a number of its own: two replacing uploads never share one.
    const qint64 mark = nextSeq(userId);
    m_db.execute(QStringLiteral("INSERT OR REPLACE INTO sync_replaces(user_id, kind, mark, device_id) "
                                "VALUES(?, ?, ?, ?)"),
        {id(userId), kind, id(mark), deviceId});
    return mark;
}

bool SyncStore::replaceRunning(qint64 userId, const QString& kind, const QString& deviceId, qint64 mark)
{
    return !m_db.query(QStringLiteral("SELECT 1 FROM sync_replaces WHERE user_id = ? AND kind = ? AND mark = ? "
                                      "AND device_id = ?"),
                    {id(userId), kind, id(mark), deviceId})
                .empty();
}

void SyncStore::endReplace(qint64 userId, const QString& kind, qint64 mark)
{
    m_db.execute(QStringLiteral("DELETE FROM sync_replaces WHERE user_id = ? AND kind = ? AND mark = ?"),
        {id(userId), kind, id(mark)});
}

int SyncStore::removeUpTo(
    qint64 userId, const QString& kind, qint64 mark, int limit, const Notice& notice, const QString& byDevice)
{
    const SqlRows rows = m_db.query(QStringLiteral("SELECT rowid AS row, uuid FROM sync_records "
                                                   "WHERE user_id = ? AND kind = ? AND seq <= ? ORDER BY seq LIMIT ?"),
        {id(userId), kind, id(mark), limit});
    for (const SqlRow& row : rows) {
        m_db.execute(QStringLiteral("DELETE FROM sync_records WHERE rowid = ?"), {row.value(QStringLiteral("row"))});
        // What the set lost is deleted for every other device, as a delete is.
        markDeleted(userId, row.value(QStringLiteral("uuid")).toString(), notice, byDevice);
    }
    return int(rows.size());
}

SyncStore::Slice SyncStore::slice(qint64 userId, const QString& kind, qint64 afterSeq, int limit)
{
    Slice slice {{}, afterSeq};
    for (const SqlRow& row :
        m_db.query(QStringLiteral("SELECT uuid, version, CAST(body AS BLOB) AS body, seq FROM sync_records "
                                  "WHERE user_id = ? AND kind = ? AND seq > ? ORDER BY seq LIMIT ?"),
            {id(userId), kind, id(afterSeq), limit})) {
        slice.records.append({row.value(QStringLiteral("uuid")).toString(),
            row.value(QStringLiteral("version")).toLongLong(), row.value(QStringLiteral("body")).toByteArray()});
        slice.lastSeq = row.value(QStringLiteral("seq")).toLongLong();
    }
    return slice;
}

qint64 SyncStore::cursor(
    const char* table, const char* column, qint64 userId, const QString& deviceId, const QString& key)
{
    const SqlRows rows = m_db.query(QStringLiteral("SELECT seq FROM %1 WHERE user_id = ? AND device_id = ? AND %2 = ?")
                                        .arg(QLatin1String(table), QLatin1String(column)),
        {id(userId), deviceId, key});
    return rows.empty() ? 0 : rows.front().value(QStringLiteral("seq")).toLongLong();
}

void SyncStore::moveCursor(
    const char* table, const char* column, qint64 userId, const QString& deviceId, const QString& key, qint64 seq)
{
    m_db.execute(QStringLiteral("INSERT OR REPLACE INTO %1(user_id, device_id, %2, seq) VALUES(?, ?, ?, ?)")
                     .arg(QLatin1String(table), QLatin1String(column)),
        {id(userId), deviceId, key, id(seq)});
}

qint64 SyncStore::readRecords(
    qint64 userId, const QString& deviceId, const QString& kind, qint64 from, int size, Page& page)
{
    // The page is planned from the index alone (number, origin, size), so that the
    // texts of records that do not fit are not read.
    qint64 end = from;
    qint64 bytes = 0;
    for (const SqlRow& row : m_db.query(QStringLiteral("SELECT seq, bytes FROM sync_records WHERE user_id = ? AND "
                                                       "kind = ? AND seq > ? AND origin <> ? ORDER BY seq LIMIT ?"),
             {id(userId), kind, id(from), deviceId, size})) {
        const qint64 next = row.value(QStringLiteral("bytes")).toLongLong();
        if (end > from && bytes + next > kPageBytes)
            break;
        bytes += next;
        end = row.value(QStringLiteral("seq")).toLongLong();
    }
    if (end > from)
        m_db.eachRow(QStringLiteral("SELECT CAST(body AS BLOB) AS body FROM sync_records WHERE user_id = ? AND "
                                    "kind = ? AND seq > ? "
                                    "AND seq <= ? AND origin <> ? ORDER BY seq"),
            {id(userId), kind, id(from), id(end), deviceId},
            [&page](const SqlRow& row) { page.bodies.append(row.value(QStringLiteral("body")).toByteArray()); });
    return end;
}

qint64 SyncStore::readNotices(qint64 userId, const QString& deviceId, const QString& page, qint64 from, Page& into)
{
    qint64 end = from;
    qint64 bytes = 0;
    for (const SqlRow& row : m_db.query(QStringLiteral("SELECT seq, type, uuid FROM sync_deletes WHERE user_id = ? "
                                                       "AND page = ? AND seq > ? AND origin <> ? ORDER BY seq LIMIT ?"),
             {id(userId), page, id(from), deviceId, kNoticesPerPage})) {
        QString type = row.value(QStringLiteral("type")).toString();
        QString uuid = row.value(QStringLiteral("uuid")).toString();
        const qint64 next = kNoticeFrame + type.size() + uuid.size();
        if (end > from && bytes + next > kNoticePageBytes)
            break;
        bytes += next;
        into.notices.append({std::move(type), std::move(uuid)});
        end = row.value(QStringLiteral("seq")).toLongLong();
    }
    if (end == from) {
        // Nothing after the place but the device's own deletes, if anything: the
        // place moves past them, and later pages do not walk them again.
        const QVariant last
            = m_db.query(QStringLiteral("SELECT MAX(seq) AS seq FROM sync_deletes WHERE user_id = ? AND page = ?"),
                      {id(userId), page})
                  .front()
                  .value(QStringLiteral("seq"));
        if (!last.isNull() && last.toLongLong() > from) {
            end = last.toLongLong();
            moveCursor(kNoticeCursors, kNoticeCursorKey, userId, deviceId, page, end);
        }
    }
    return end;
}

qint64 SyncStore::remainingAfter(
    qint64 userId, const QString& deviceId, const QString& kind, qint64 records, qint64 notices)
{
    // The notices are counted up to a page's worth: how many deletes lie behind a device
    // new to the account does not make its every page cost more.
    return m_db
        .query(QStringLiteral("SELECT (SELECT COUNT(*) FROM sync_records WHERE user_id = ? AND kind = ? AND seq > ? "
                              "AND origin <> ?) + (SELECT COUNT(*) FROM (SELECT 1 FROM sync_deletes WHERE user_id = ? "
                              "AND page = ? AND seq > ? AND origin <> ? LIMIT ?)) AS n"),
            {id(userId), kind, id(records), deviceId, id(userId), kind, id(notices), deviceId, kNoticesPerPage})
        .front()
        .value(QStringLiteral("n"))
        .toLongLong();
}

namespace {
// A page's id: "<last record>/<last notice>".
QString pageIdOf(qint64 records, qint64 notices)
{
    return QStringLiteral("%1/%2").arg(records).arg(notices);
}

// The two numbers of a page id; none for any other text (an older server's ids
// among them: they acknowledge nothing, and the page is served again).
std::optional<std::pair<qint64, qint64>> pageIdParts(const QString& pageId)
{
    const QStringList parts = pageId.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return std::nullopt;
    bool recordsOk = false;
    bool noticesOk = false;
    const qint64 records = parts[0].toLongLong(&recordsOk);
    const qint64 notices = parts[1].toLongLong(&noticesOk);
    if (!recordsOk || !noticesOk || records < 0 || notices < 0)
        return std::nullopt;
    return std::make_pair(records, notices);
}
} // namespace

SyncStore::Page SyncStore::nextPage(qint64 userId, const QString& deviceId, const QString& kind, int size)
{
    Page page;
    const qint64 records = readRecords(
        userId, deviceId, kind, cursor(kRecordCursors, kRecordCursorKey, userId, deviceId, kind), size, page);
    const qint64 notices
        = readNotices(userId, deviceId, kind, cursor(kNoticeCursors, kNoticeCursorKey, userId, deviceId, kind), page);
    moveCursor(kRecordCursors, kRecordCursorKey, userId, deviceId, kind, records);
    moveCursor(kNoticeCursors, kNoticeCursorKey, userId, deviceId, kind, notices);
    page.remaining = remainingAfter(userId, deviceId, kind, records, notices);
    page.id = pageIdOf(records, notices);
    return page;
}

SyncStore::Page SyncStore::acknowledgedPage(
    qint64 userId, const QString& deviceId, const QString& kind, int size, const QString& acknowledged)
{
    qint64 records = cursor(kRecordCursors, kRecordCursorKey, userId, deviceId, kind);
    qint64 notices = cursor(kNoticeCursors, kNoticeCursorKey, userId, deviceId, kind);
    // Only a page's last record and last notice move the places: an id the server never
    // gave (or whose record was written again, or whose delete withdrawn, since) skips
    // nothing, and what follows the place is served again.
    const auto moveIfServed = [&](const char* rows, const char* cursors, const char* key, qint64 last, qint64& place) {
        if (last <= place
            || m_db.query(QStringLiteral("SELECT 1 FROM %1 WHERE user_id = ? AND %2 = ? AND seq = ? AND origin <> ?")
                              .arg(QLatin1String(rows), QLatin1String(key)),
                       {id(userId), kind, id(last), deviceId})
                   .empty())
            return;
        place = last;
        moveCursor(cursors, key, userId, deviceId, kind, place);
    };
    if (const auto parts = pageIdParts(acknowledged)) {
        moveIfServed("sync_records", kRecordCursors, kRecordCursorKey, parts->first, records);
        moveIfServed("sync_deletes", kNoticeCursors, kNoticeCursorKey, parts->second, notices);
    }
    Page page;
    const qint64 recordsEnd = readRecords(userId, deviceId, kind, records, size, page);
    const qint64 noticesEnd = readNotices(userId, deviceId, kind, notices, page);
    page.remaining = remainingAfter(userId, deviceId, kind, recordsEnd, noticesEnd);
    page.id = pageIdOf(recordsEnd, noticesEnd);
    return page;
}

QList<std::pair<QString, QString>> SyncStore::takeNotices(qint64 userId, const QString& deviceId, const QString& page)
{
    Page taken;
    const qint64 end
        = readNotices(userId, deviceId, page, cursor(kNoticeCursors, kNoticeCursorKey, userId, deviceId, page), taken);
    moveCursor(kNoticeCursors, kNoticeCursorKey, userId, deviceId, page, end);
    return taken.notices;
}

namespace {
struct DeletedKind {
    const char* kind;
    const char* type;
    QStringList pages;
};

// What a delete of each kind tells the other devices, and on which download pages:
// a catalogue work or material is named in projects too, a stage in the works.
const QList<DeletedKind>& deletedKinds()
{
    static const QList<DeletedKind> kinds {
        {"projects", "project_delete", {QStringLiteral("projects")}},
        {"works", "setting_work_delete", {QStringLiteral("projects"), QStringLiteral("works")}},
        {"steps", "setting_step_delete", {QStringLiteral("works"), QStringLiteral("steps")}},
        {"materials", "setting_material_delete", {QStringLiteral("projects"), QStringLiteral("materials")}},
        {"applicabilities", "setting_applicability_delete", {QStringLiteral("applicabilities")}},
    };
    return kinds;
}

// The highest number an account of an older file has used: of its sequence row, its
// records and its devices' cursors.
qint64 lastUsedSeq(Connection& db, qint64 userId)
{
    return db
        .query(QStringLiteral("SELECT MAX(COALESCE((SELECT seq FROM sync_sequences WHERE user_id = ?1), 0), "
                              "COALESCE((SELECT MAX(seq) FROM sync_records WHERE user_id = ?1), 0), "
                              "COALESCE((SELECT MAX(seq) FROM sync_cursors WHERE user_id = ?1), 0)) AS seq"),
            {id(userId)})
        .front()
        .value(QStringLiteral("seq"))
        .toLongLong();
}

// Each record's size, counted once for a file whose records carry none.
void countRecordSizes(Connection& db)
{
    if (db.columnNames(QStringLiteral("sync_records")).contains(QStringLiteral("bytes")))
        return;
    db.execute(QStringLiteral("ALTER TABLE sync_records ADD COLUMN bytes INTEGER NOT NULL DEFAULT 0"));
    db.execute(QStringLiteral("UPDATE sync_records SET bytes = length(CAST(body AS BLOB))"));
}

// A file of an older server kept its deletes (sync_tombstones; before that, only the
// notices queued for each device, sync_notices) and a copy of every notice for each
// device. The deletes become tombstones, numbered after everything the account used,
// in the order they were made; each device's place on a page lies just before the
// first notice still waiting for it there (after them all when none waits), so that
// it is told what it was not told yet, and devices the file did not know start
// before them all, as new devices do. A notice that waited for a record written
// again since (which the older server left in place) is dropped.
void moveQueuedNotices(Connection& db)
{
    const bool tombstones = db.hasTable(QStringLiteral("sync_tombstones"));
    const bool queued = db.hasTable(QStringLiteral("sync_notices"));
    if (!tombstones && !queued)
        return;
    struct Deleted {
        qint64 userId = 0;
        QString type;
        QString uuid;
        QStringList pages;
    };
    QList<Deleted> deletes;
    if (tombstones) {
        // Kept while their records stayed deleted: every one stands.
        for (const SqlRow& row :
            db.query(QStringLiteral("SELECT user_id, type, uuid, pages FROM sync_tombstones ORDER BY user_id, id")))
            deletes.append({row.value(QStringLiteral("user_id")).toLongLong(),
                row.value(QStringLiteral("type")).toString(), row.value(QStringLiteral("uuid")).toString(),
                row.value(QStringLiteral("pages")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)});
    } else {
        // Only the waiting notices tell the deletes; one whose record is stored again
        // is no delete any more.
        for (const SqlRow& row :
            db.query(QStringLiteral("SELECT user_id, type, uuid, GROUP_CONCAT(DISTINCT page) AS pages, MIN(id) AS "
                                    "first FROM sync_notices GROUP BY user_id, type, uuid ORDER BY user_id, first"))) {
            Deleted deleted {row.value(QStringLiteral("user_id")).toLongLong(),
                row.value(QStringLiteral("type")).toString(), row.value(QStringLiteral("uuid")).toString(),
                row.value(QStringLiteral("pages")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)};
            const auto kind = std::find_if(deletedKinds().cbegin(), deletedKinds().cend(),
                [&deleted](const DeletedKind& k) { return deleted.type == QLatin1String(k.type); });
            if (kind != deletedKinds().cend()
                && !db.query(QStringLiteral("SELECT 1 FROM sync_records WHERE user_id = ? AND kind = ? AND uuid = ?"),
                          {id(deleted.userId), QString::fromLatin1(kind->kind), deleted.uuid})
                        .empty())
                continue;
            deletes.append(std::move(deleted));
        }
    }
    QList<qint64> users;
    qint64 seq = 0;
    for (const Deleted& deleted : std::as_const(deletes)) {
        if (users.isEmpty() || users.last() != deleted.userId) {
            if (!users.isEmpty())
                db.execute(QStringLiteral("INSERT OR REPLACE INTO sync_sequences(user_id, seq) VALUES(?, ?)"),
                    {id(users.last()), id(seq)});
            users << deleted.userId;
            seq = lastUsedSeq(db, deleted.userId);
        }
        ++seq;
        for (const QString& page : deleted.pages)
            db.execute(QStringLiteral("INSERT INTO sync_deletes(user_id, page, seq, type, uuid, origin) "
                                      "VALUES(?, ?, ?, ?, ?, '')"),
                {id(deleted.userId), page, id(seq), deleted.type, deleted.uuid});
    }
    if (!users.isEmpty())
        db.execute(QStringLiteral("INSERT OR REPLACE INTO sync_sequences(user_id, seq) VALUES(?, ?)"),
            {id(users.last()), id(seq)});
    for (const SqlRow& device : db.query(QStringLiteral("SELECT user_id, device_id FROM sync_devices"))) {
        const qint64 userId = device.value(QStringLiteral("user_id")).toLongLong();
        const QString deviceId = device.value(QStringLiteral("device_id")).toString();
        for (const SqlRow& page : db.query(QStringLiteral("SELECT page, MAX(seq) AS last FROM sync_deletes "
                                                          "WHERE user_id = ? GROUP BY page"),
                 {id(userId)})) {
            const QString name = page.value(QStringLiteral("page")).toString();
            const QVariant first = queued
                ? db.query(QStringLiteral("SELECT MIN(d.seq) AS seq FROM sync_notices n JOIN sync_deletes d ON "
                                          "d.user_id = n.user_id AND d.uuid = n.uuid AND d.page = n.page AND "
                                          "d.type = n.type WHERE n.user_id = ? AND n.device_id = ? AND n.page = ?"),
                        {id(userId), deviceId, name})
                      .front()
                      .value(QStringLiteral("seq"))
                : QVariant();
            const qint64 place
                = first.isNull() ? page.value(QStringLiteral("last")).toLongLong() : first.toLongLong() - 1;
            db.execute(QStringLiteral("INSERT OR REPLACE INTO sync_delete_cursors(user_id, device_id, page, seq) "
                                      "VALUES(?, ?, ?, ?)"),
                {id(userId), deviceId, name, id(place)});
        }
    }
    db.exec(QStringLiteral("DROP TABLE IF EXISTS sync_notices; DROP TABLE IF EXISTS sync_tombstones;"));
}
} // namespace

std::optional<SyncStore::Notice> SyncStore::noticeOf(const QString& kind)
{
    for (const DeletedKind& k : deletedKinds())
        if (kind == QLatin1String(k.kind))
            return Notice {QString::fromLatin1(k.type), k.pages};
    return std::nullopt;
}

void SyncStore::upgradeOlderFile(Connection& db)
{
    db.transaction([](Connection& c) {
        countRecordSizes(c);
        // Pages and whole sets are read in the order records were written; the origin
        // makes the count of what remains for a device a walk of this index alone, and
        // the size lets a page be planned without reading the texts.
        c.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS sync_records_page ON sync_records(user_id, kind, seq, "
                              "origin, bytes); DROP INDEX IF EXISTS sync_records_seq;"));
        moveQueuedNotices(c);
    });
}
