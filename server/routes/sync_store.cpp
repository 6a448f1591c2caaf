#include "sync_store.h"

#include "data/sqlite/connection.h"

namespace {
QVariant id(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}
} // namespace

void SyncStore::seeDevice(qint64 userId, const QString& deviceId)
{
    m_db.execute(
        QStringLiteral("INSERT OR IGNORE INTO sync_devices(user_id, device_id) VALUES(?, ?)"), {id(userId), deviceId});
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

bool SyncStore::put(qint64 userId, const QString& kind, const Record& record, const QString& originDevice)
{
    if (const auto stored = this->record(userId, kind, record.uuid); stored && stored->version > record.version)
        return false;
    const SqlRows last = m_db.query(
        QStringLiteral("SELECT COALESCE(MAX(seq), 0) AS seq FROM sync_records WHERE user_id = ?"), {id(userId)});
    const qint64 seq = last.front().value(QStringLiteral("seq")).toLongLong() + 1;
    m_db.execute(QStringLiteral("INSERT OR REPLACE INTO sync_records(user_id, kind, uuid, version, body, seq, origin) "
                                "VALUES(?, ?, ?, ?, ?, ?, ?)"),
        {id(userId), kind, record.uuid, id(record.version), QString::fromUtf8(record.body), id(seq), originDevice});
    return true;
}

void SyncStore::clear(qint64 userId, const QString& kind)
{
    m_db.execute(QStringLiteral("DELETE FROM sync_records WHERE user_id = ? AND kind = ?"), {id(userId), kind});
}

bool SyncStore::remove(qint64 userId, const QString& kind, const QString& uuid)
{
    return m_db.execute(QStringLiteral("DELETE FROM sync_records WHERE user_id = ? AND kind = ? AND uuid = ?"),
               {id(userId), kind, uuid})
        > 0;
}

QList<SyncStore::Record> SyncStore::all(qint64 userId, const QString& kind)
{
    QList<Record> records;
    for (const SqlRow& row : m_db.query(
             QStringLiteral("SELECT uuid, version, body FROM sync_records WHERE user_id = ? AND kind = ? ORDER BY seq"),
             {id(userId), kind}))
        records.append({row.value(QStringLiteral("uuid")).toString(), row.value(QStringLiteral("version")).toLongLong(),
            row.value(QStringLiteral("body")).toString().toUtf8()});
    return records;
}

SyncStore::Page SyncStore::nextPage(qint64 userId, const QString& deviceId, const QString& kind, int size)
{
    const SqlRows cursor
        = m_db.query(QStringLiteral("SELECT seq FROM sync_cursors WHERE user_id = ? AND device_id = ? AND kind = ?"),
            {id(userId), deviceId, kind});
    qint64 from = cursor.empty() ? 0 : cursor.front().value(QStringLiteral("seq")).toLongLong();
    Page page;
    static const QString newer = QStringLiteral(" FROM sync_records WHERE user_id = ? AND kind = ? AND seq > ? "
                                                "AND origin <> ?");
    for (const SqlRow& row :
        m_db.query(QStringLiteral("SELECT body, seq") + newer + QStringLiteral(" ORDER BY seq LIMIT ?"),
            {id(userId), kind, id(from), deviceId, size})) {
        page.bodies.append(row.value(QStringLiteral("body")).toString().toUtf8());
        from = row.value(QStringLiteral("seq")).toLongLong();
    }
    m_db.execute(
        QStringLiteral("INSERT OR REPLACE INTO sync_cursors(user_id, device_id, kind, seq) VALUES(?, ?, ?, ?)"),
        {id(userId), deviceId, kind, id(from)});
    page.remaining = m_db.query(QStringLiteral("SELECT COUNT(*) AS n") + newer, {id(userId), kind, id(from), deviceId})
                         .front()
                         .value(QStringLiteral("n"))
                         .toLongLong();
    return page;
}

void SyncStore::queueNotice(
    qint64 userId, const QString& fromDevice, const QStringList& pages, const QString& type, const QString& uuid)
{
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
