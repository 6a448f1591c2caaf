#include "sync_store.h"

#include "data/sqlite/connection.h"

#include <algorithm>

namespace {
QVariant id(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}
} // namespace

namespace {
// How stale a device's last-seen time may get before it is written again: not every
// call of a device writes.
constexpr qint64 kSeenPrecisionMs = 60 * 60 * 1000;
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
    m_db.execute(QStringLiteral("INSERT INTO sync_devices(user_id, device_id, seen_at_ms) VALUES(?, ?, ?)"),
        {id(userId), deviceId, id(nowMs)});
    // A device new to the account, or forgotten and back, downloads the whole set: it
    // is handed every delete as well, so what it still holds of a deleted record goes
    // (an edit of it kept as a copy) and never comes back with its next upload.
    for (const SqlRow& row :
        m_db.query(QStringLiteral("SELECT type, uuid, pages FROM sync_tombstones WHERE user_id = ? ORDER BY id"),
            {id(userId)}))
        for (const QString& page :
            row.value(QStringLiteral("pages")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_db.execute(QStringLiteral("INSERT INTO sync_notices(user_id, device_id, page, type, uuid) "
                                        "VALUES(?, ?, ?, ?, ?)"),
                {id(userId), deviceId, page, row.value(QStringLiteral("type")), row.value(QStringLiteral("uuid"))});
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
    for (const QString& device : gone)
        for (const char* table : {"sync_notices", "sync_cursors", "sync_devices"})
            m_db.execute(QStringLiteral("DELETE FROM %1 WHERE user_id = ? AND device_id = ?").arg(QLatin1String(table)),
                {id(userId), device});
}

std::optional<SyncStore::Record> SyncStore::record(qint64 userId, const QString& kind, const QString& uuid)
{
    const SqlRows rows = m_db.query(
        QStringLiteral("SELECT uuid, version, body FROM sync_records WHERE user_id = ? AND kind = ? AND uuid = ?"),
        {id(userId), kind, uuid});
    if (rows.empty())
        return std::nullopt;
    const SqlRow& row = rows.front();
    return Record {row.value(QStringLiteral("uuid")).toString(), row.value(QStringLiteral("version")).toLongLong(),
        row.value(QStringLiteral("body")).toString().toUtf8()};
}

bool SyncStore::put(
    qint64 userId, const QString& kind, const Record& record, const QString& originDevice, bool equalFromOthersRefused)
{
    const SqlRows rows = m_db.query(
        QStringLiteral("SELECT version, origin FROM sync_records WHERE user_id = ? AND kind = ? AND uuid = ?"),
        {id(userId), kind, record.uuid});
    if (!rows.empty()) {
        const qint64 stored = rows.front().value(QStringLiteral("version")).toLongLong();
        const bool own = rows.front().value(QStringLiteral("origin")).toString() == originDevice;
        if (record.base) {
            if (*record.base != stored && !(own && stored <= record.version))
                return false;
        } else if (stored > record.version || (equalFromOthersRefused && stored == record.version && !own)) {
            return false;
        }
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

void SyncStore::overwrite(qint64 userId, const QString& kind, const Record& record, const QString& originDevice)
{
    const qint64 seq = lastSeq(userId) + 1;
    // The account's last number is kept in its row: no step of an upload reads the
    // highest of all its records.
    m_db.execute(
        QStringLiteral("INSERT OR REPLACE INTO sync_sequences(user_id, seq) VALUES(?, ?)"), {id(userId), id(seq)});
    m_db.execute(QStringLiteral("INSERT OR REPLACE INTO sync_records(user_id, kind, uuid, version, body, seq, origin) "
                                "VALUES(?, ?, ?, ?, ?, ?, ?)"),
        {id(userId), kind, record.uuid, id(record.version), QString::fromUtf8(record.body), id(seq), originDevice});
    // Written again: the record is no longer deleted.
    m_db.execute(
        QStringLiteral("DELETE FROM sync_tombstones WHERE user_id = ? AND uuid = ?"), {id(userId), record.uuid});
    m_lastSeq = seq;
}

int SyncStore::removeUpTo(qint64 userId, const QString& kind, qint64 seq, int limit)
{
    return int(m_db.execute(QStringLiteral("DELETE FROM sync_records WHERE rowid IN (SELECT rowid FROM sync_records "
                                           "WHERE user_id = ? AND kind = ? AND seq <= ? ORDER BY seq LIMIT ?)"),
        {id(userId), kind, id(seq), limit}));
}

bool SyncStore::remove(qint64 userId, const QString& kind, const QString& uuid)
{
    return m_db.execute(QStringLiteral("DELETE FROM sync_records WHERE user_id = ? AND kind = ? AND uuid = ?"),
               {id(userId), kind, uuid})
        > 0;
}

SyncStore::Slice SyncStore::slice(qint64 userId, const QString& kind, qint64 afterSeq, int limit)
{
    Slice slice {{}, afterSeq};
    for (const SqlRow& row :
        m_db.query(QStringLiteral("SELECT uuid, version, body, seq FROM sync_records "
                                  "WHERE user_id = ? AND kind = ? AND seq > ? ORDER BY seq LIMIT ?"),
            {id(userId), kind, id(afterSeq), limit})) {
        slice.records.append({row.value(QStringLiteral("uuid")).toString(),
            row.value(QStringLiteral("version")).toLongLong(), row.value(QStringLiteral("body")).toString().toUtf8()});
        slice.lastSeq = row.value(QStringLiteral("seq")).toLongLong();
    }
    return slice;
}

qint64 SyncStore::cursor(qint64 userId, const QString& deviceId, const QString& kind)
{
    const SqlRows rows
        = m_db.query(QStringLiteral("SELECT seq FROM sync_cursors WHERE user_id = ? AND device_id = ? AND kind = ?"),
            {id(userId), deviceId, kind});
    return rows.empty() ? 0 : rows.front().value(QStringLiteral("seq")).toLongLong();
}

void SyncStore::moveCursor(qint64 userId, const QString& deviceId, const QString& kind, qint64 seq)
{
    m_db.execute(
        QStringLiteral("INSERT OR REPLACE INTO sync_cursors(user_id, device_id, kind, seq) VALUES(?, ?, ?, ?)"),
        {id(userId), deviceId, kind, id(seq)});
}

qint64 SyncStore::readAfter(
    qint64 userId, const QString& deviceId, const QString& kind, qint64 from, int size, Page& page)
{
    static const QString newer = QStringLiteral(" FROM sync_records WHERE user_id = ? AND kind = ? AND seq > ? "
                                                "AND origin <> ?");
    qint64 end = from;
    for (const SqlRow& row :
        m_db.query(QStringLiteral("SELECT body, seq") + newer + QStringLiteral(" ORDER BY seq LIMIT ?"),
            {id(userId), kind, id(from), deviceId, size})) {
        page.bodies.append(row.value(QStringLiteral("body")).toString().toUtf8());
        end = row.value(QStringLiteral("seq")).toLongLong();
    }
    page.remaining = m_db.query(QStringLiteral("SELECT COUNT(*) AS n") + newer, {id(userId), kind, id(end), deviceId})
                         .front()
                         .value(QStringLiteral("n"))
                         .toLongLong();
    return end;
}

SyncStore::Page SyncStore::nextPage(qint64 userId, const QString& deviceId, const QString& kind, int size)
{
    Page page;
    moveCursor(userId, deviceId, kind, readAfter(userId, deviceId, kind, cursor(userId, deviceId, kind), size, page));
    return page;
}

namespace {
// The two numbers of a page id "<record seq>:<notice id>"; none for any other text.
std::optional<std::pair<qint64, qint64>> pageIdParts(const QString& pageId)
{
    const QStringList parts = pageId.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool seqOk = false;
    bool noticeOk = false;
    const qint64 seq = parts[0].toLongLong(&seqOk);
    const qint64 notice = parts[1].toLongLong(&noticeOk);
    if (!seqOk || !noticeOk || seq < 0 || notice < 0)
        return std::nullopt;
    return std::make_pair(seq, notice);
}
} // namespace

SyncStore::Page SyncStore::acknowledgedPage(
    qint64 userId, const QString& deviceId, const QString& kind, int size, const QString& acknowledged)
{
    const QVariantList key {id(userId), deviceId, kind};
    qint64 from = cursor(userId, deviceId, kind);
    if (const auto parts = pageIdParts(acknowledged)) {
        // Only a page's last record moves the cursor: an id the server never gave (or
        // whose record was replaced since) skips nothing, and the page is served again.
        const bool served = !m_db.query(QStringLiteral("SELECT 1 FROM sync_records WHERE user_id = ? AND kind = ? "
                                                       "AND seq = ? AND origin <> ?"),
                                     {id(userId), kind, id(parts->first), deviceId})
                                 .empty();
        if (served && parts->first > from) {
            from = parts->first;
            moveCursor(userId, deviceId, kind, from);
        }
        m_db.execute(
            QStringLiteral("DELETE FROM sync_notices WHERE user_id = ? AND device_id = ? AND page = ? AND id <= ?"),
            {id(userId), deviceId, kind, id(parts->second)});
    }
    Page page;
    const qint64 end = readAfter(userId, deviceId, kind, from, size, page);
    qint64 lastNotice = 0;
    for (const SqlRow& row : m_db.query(QStringLiteral("SELECT id, type, uuid FROM sync_notices "
                                                       "WHERE user_id = ? AND device_id = ? AND page = ? ORDER BY id"),
             key)) {
        page.notices.append(
            {row.value(QStringLiteral("type")).toString(), row.value(QStringLiteral("uuid")).toString()});
        lastNotice = row.value(QStringLiteral("id")).toLongLong();
    }
    page.id = QStringLiteral("%1:%2").arg(end).arg(lastNotice);
    return page;
}

void SyncStore::queueNotice(qint64 userId, const QString& fromDevice, const QStringList& pages, const QString& type,
    const QString& uuid, qint64 nowMs)
{
    if (!m_db.query(QStringLiteral("SELECT 1 FROM sync_devices WHERE user_id = ? AND seen_at_ms < ? LIMIT 1"),
                 {id(userId), id(nowMs - kForgetDeviceAfterMs)})
             .empty())
        forgetDevices(userId, nowMs - kForgetDeviceAfterMs, kMaxDevices);
    m_db.execute(
        QStringLiteral("INSERT OR REPLACE INTO sync_tombstones(user_id, type, uuid, pages) VALUES(?, ?, ?, ?)"),
        {id(userId), type, uuid, pages.join(QLatin1Char(','))});
    for (const QString& page : pages)
        m_db.execute(QStringLiteral("INSERT INTO sync_notices(user_id, device_id, page, type, uuid) "
                                    "SELECT user_id, device_id, ?, ?, ? FROM sync_devices "
                                    "WHERE user_id = ? AND device_id <> ?"),
            {page, type, uuid, id(userId), fromDevice});
}

QList<std::pair<QString, QString>> SyncStore::takeNotices(qint64 userId, const QString& deviceId, const QString& page)
{
    const QVariantList key {id(userId), deviceId, page};
    QList<std::pair<QString, QString>> notices;
    for (const SqlRow& row : m_db.query(QStringLiteral("SELECT type, uuid FROM sync_notices "
                                                       "WHERE user_id = ? AND device_id = ? AND page = ? ORDER BY id"),
             key))
        notices.append({row.value(QStringLiteral("type")).toString(), row.value(QStringLiteral("uuid")).toString()});
    m_db.execute(QStringLiteral("DELETE FROM sync_notices WHERE user_id = ? AND device_id = ? AND page = ?"), key);
    return notices;
}
