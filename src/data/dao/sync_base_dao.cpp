#include "data/dao/sync_base_dao.h"

#include "data/sqlite/connection.h"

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
    const SqlRows rows
        = c.query(QStringLiteral("SELECT version FROM %1 WHERE uuid = ? COLLATE NOCASE").arg(table(kind)), {uuid});
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(QStringLiteral("version")).toLongLong();
}

void SyncBaseDao::set(Connection& c, Kind kind, const QString& uuid, qint64 version)
{
    if (uuid.isEmpty())
        return;
    drop(c, kind, uuid);
    c.execute(QStringLiteral("INSERT OR REPLACE INTO %1(uuid, version) VALUES(?, ?)").arg(table(kind)),
        {uuid, QVariant::fromValue<qint64>(version)});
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
