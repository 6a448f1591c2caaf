#include "data/dao/sync_base_dao.h"

#include "data/sqlite/connection.h"

namespace {

// Each look-up by uuid in any letter case reads the table's index of that collation
// (Schema::lookupIndexes).
QString readSql(SyncBaseDao::Kind kind)
{
    return QStringLiteral("SELECT uuid, version FROM %1 WHERE uuid = ? COLLATE NOCASE").arg(SyncBaseDao::table(kind));
}

} // namespace

QString SyncBaseDao::table(Kind kind)
{
    switch (kind) {
    case Kind::project:
        return QString::fromLatin1(kProjectTable);
    case Kind::settingWork:
        return QString::fromLatin1(kSettingWorkTable);
    case Kind::settingMaterial:
        return QString::fromLatin1(kSettingMaterialTable);
    case Kind::settingStep:
        return QString::fromLatin1(kSettingStepTable);
    case Kind::settingApplicability:
        return QString::fromLatin1(kSettingApplicabilityTable);
    }
    return QString::fromLatin1(kProjectTable);
}

std::optional<qint64> SyncBaseDao::version(Connection& c, Kind kind, const QString& uuid)
{
    const SqlRows rows = c.query(readSql(kind), {uuid});
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(QStringLiteral("version")).toLongLong();
}

void SyncBaseDao::set(Connection& c, Kind kind, const QString& uuid, qint64 version)
{
    if (uuid.isEmpty())
        return;
    const QVariant value = QVariant::fromValue<qint64>(version);
    // A download meets the same record again and again (a material from every norm
    // that names it, a member work from each of its groups): the one row already
    // written under this very uuid is changed only when its version differs.
    const SqlRows rows = c.query(readSql(kind), {uuid});
    if (rows.size() == 1 && rows.front().value(QStringLiteral("uuid")).toString() == uuid) {
        if (rows.front().value(QStringLiteral("version")).toLongLong() != version)
            c.execute(QStringLiteral("UPDATE %1 SET version = ? WHERE uuid = ?").arg(table(kind)), {value, uuid});
        return;
    }
    // Otherwise one row under this uuid's letters takes the place of any other.
    if (!rows.empty())
        drop(c, kind, uuid);
    c.execute(QStringLiteral("INSERT OR REPLACE INTO %1(uuid, version) VALUES(?, ?)").arg(table(kind)), {uuid, value});
}

void SyncBaseDao::drop(Connection& c, Kind kind, const QString& uuid)
{
    c.execute(QStringLiteral("DELETE FROM %1 WHERE uuid = ? COLLATE NOCASE").arg(table(kind)), {uuid});
}

bool SyncBaseDao::editGoesUpOver(Connection& c, Kind kind, const QString& uuid, qint64 serverVersion)
{
    const std::optional<qint64> base = version(c, kind, uuid);
    return base && *base == serverVersion;
}
