/*
 * Reads, inserts, updates and deletes the rows of SettingWorkMaterial, which can be looked up from
 * either side of the link, the work or the material. Lookups differ just in the WHERE tail given
 * to the inherited query helpers, and writes turn the entity into plain values before the job
 * starts.
 */
#include "data/dao/setting_work_material_dao.h"

QCoro::Task<QList<SettingWorkMaterialEntity>> SettingWorkMaterialDao::getList()
{
    // The empty tail passes no condition and no ORDER BY, so callers must not count on an order.
    return queryList(QString(), {});
}

QCoro::Task<QList<SettingWorkMaterialEntity>> SettingWorkMaterialDao::getBySettingWork(SettingWorkEntity work)
{
    // A work without an id binds NULL, and "settingWork = NULL" is true for no row, not even for
    // rows whose settingWork is NULL.
    return queryList(
        QStringLiteral(" WHERE settingWork = ?"), {work.id ? QVariant::fromValue<qint64>(*work.id) : QVariant()});
}

QCoro::Task<QList<SettingWorkMaterialEntity>> SettingWorkMaterialDao::getBySettingMaterial(qint64 settingMaterialId)
{
    return queryList(QStringLiteral(" WHERE settingMaterial = ?"), {QVariant::fromValue<qint64>(settingMaterialId)});
}

QCoro::Task<std::optional<SettingWorkMaterialEntity>> SettingWorkMaterialDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<> SettingWorkMaterialDao::deleteAll()
{
    return runJob([](Connection& c) { c.execute(QStringLiteral("DELETE FROM SettingWorkMaterial")); });
}

QCoro::Task<qint64> SettingWorkMaterialDao::create(SettingWorkMaterialEntity norm)
{
    const SettingWorkMaterialFields& fields = norm;
    return runJob([row = RecordStatements::toRow(SettingWorkMaterialFields::definition(), fields)](
                      Connection& c) { return c.insert(SettingWorkMaterialFields::definition().table(), row); });
}

QCoro::Task<qint64> SettingWorkMaterialDao::update(SettingWorkMaterialEntity norm)
{
    const SettingWorkMaterialFields& fields = norm;
    QVariantList args
        = RecordStatements::values(RecordStatements::toRow(SettingWorkMaterialFields::definition(), fields));
    // Must stay last: the values before it follow the column order, and the id fills the
    // placeholder after them.
    args << (fields.id ? QVariant::fromValue<qint64>(*fields.id) : QVariant());
    return runJob([args = std::move(args)](Connection& c) { return c.execute(updateSql(), args); });
}
