/*
 * Writes catalogue works and materials in two stages: the record is stamped with its uuid, time,
 * edited mark and version, then inserted or updated depending on whether it has a usable row id.
 * The saves and the insert share both stages and return the record as written. Lowering a counter
 * loads the work first and goes through the same save, except when no mark is wanted, where the
 * row is updated with its version untouched.
 */
#include "data/dao/catalogue_writes.h"

#include "data/dao/connection_records.h"
#include "data/dao/sync_base_dao.h"
#include "data/sqlite/connection.h"
#include "ground/date_time_value.h"
#include "ground/uuid_generator.h"

#include <algorithm>

namespace {

using ConnectionRecords::idValue;

bool hasRowId(const std::optional<qint64>& id)
{
    return id && *id >= 1;
}

// The version of the row of that id, when there is one.
std::optional<qint64> storedVersion(Connection& c, const QString& table, qint64 id)
{
    const SqlRows rows = c.query(
        QStringLiteral("SELECT COALESCE(version, 0) AS version FROM \"%1\" WHERE id = ?").arg(table), {idValue(id)});
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(QStringLiteral("version")).toLongLong();
}

// The version a change made here is written with: above the record's own, above the
// stored row's and above the server's copy this device was last level with, and 1 at
// least (a record never written).
qint64 raisedVersion(Connection& c, SyncBaseDao::Kind kind, const QString& table, const std::optional<qint64>& id,
    const QString& uuid, qint64 own)
{
    // With own version 3, a stored row at 5 and a server copy at 7, the result goes 3, 6, 8. With
    // neither a stored row nor a server copy, the record's own version is kept as it is, or 1 if
    // lower.
    qint64 version = std::max<qint64>(own, 1);
    if (hasRowId(id))
        if (const std::optional<qint64> stored = storedVersion(c, table, *id))
            version = std::max(version, *stored + 1);
    if (const std::optional<qint64> base = SyncBaseDao::version(c, kind, uuid))
        version = std::max(version, *base + 1);
    return version;
}

// The marks every catalogue write sets: a uuid, now, edited, the raised version.
template <typename Fields>
void mark(Connection& c, SyncBaseDao::Kind kind, Fields& record, qint64 ownVersion)
{
    // The uuid has to exist first, because the version of the server's copy is looked up by it
    // below.
    UuidGenerator::ensure(record.uuid);
    record.dateUpdate = DateTimeValue::now();
    record.isEdited = 1;
    record.version
        = raisedVersion(c, kind, Fields::definition().table(), record.id, record.uuid.value_or(QString()), ownVersion);
}

template <typename Fields>
Fields insertMarked(Connection& c, Fields record)
{
    // An id of 0 or less would be inserted literally; without it the database picks one.
    if (!hasRowId(record.id))
        record.id.reset();
    record.id = ConnectionRecords::insertFields<Fields>(c, record);
    return record;
}

template <typename Fields>
Fields saveMarked(Connection& c, Fields record)
{
    if (!hasRowId(record.id))
        return insertMarked(c, std::move(record));
    ConnectionRecords::updateFields<Fields>(c, record);
    return record;
}

} // namespace

SettingMaterialFields CatalogueWrites::saveMaterial(Connection& c, SettingMaterialFields material)
{
    mark(c, SyncBaseDao::Kind::settingMaterial, material, material.version.value_or(0));
    return saveMarked(c, std::move(material));
}

SettingWorkFields CatalogueWrites::saveWork(Connection& c, SettingWorkFields work)
{
    mark(c, SyncBaseDao::Kind::settingWork, work, work.version);
    return saveMarked(c, std::move(work));
}

SettingWorkFields CatalogueWrites::insertWork(
    Connection& c, SettingWorkFields work, std::optional<qint64> replacedVersion)
{
    // A row already removed can't be found by its id, so its version is passed in: work version 2
    // replacing version 4 starts at 5.
    const qint64 own = replacedVersion ? std::max(work.version, *replacedVersion + 1) : work.version;
    mark(c, SyncBaseDao::Kind::settingWork, work, own);
    return insertMarked(c, std::move(work));
}

void CatalogueWrites::lowerCount(Connection& c, qint64 workId, LostCount counter, qint64 lost, bool markEdited)
{
    std::optional<SettingWorkFields> work
        = ConnectionRecords::first<SettingWorkFields>(c, QStringLiteral(" WHERE id = ?"), {idValue(workId)});
    if (!work)
        return;
    std::optional<qint64>& count = counter == LostCount::materials ? work->materialCount : work->worksCount;
    // An absent count is taken as 0, and 2 less 3 is stored as 0.
    count = std::max<qint64>(count.value_or(0) - lost, 0);
    if (markEdited)
        saveWork(c, *work);
    else
        ConnectionRecords::updateFields<SettingWorkFields>(c, *work);
}
