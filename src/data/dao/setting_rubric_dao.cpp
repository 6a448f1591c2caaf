/*
 * Reads rubrics by parent, uri or id: each method hands a WHERE tail with its bound value to the
 * query helpers of RecordDao, which return a list or the first match.
 */
#include "data/dao/setting_rubric_dao.h"

QCoro::Task<QList<SettingRubricEntity>> SettingRubricDao::getList(std::optional<SettingRubricEntity> rubric)
{
    const qint64 parent = rubric ? rubric->id : 1;
    return queryList(QStringLiteral(" WHERE parentId = ? ORDER BY title ASC"), {QVariant::fromValue<qint64>(parent)});
}

QCoro::Task<std::optional<SettingRubricEntity>> SettingRubricDao::getRubricByUri(QString uri)
{
    return queryFirst(QStringLiteral(" WHERE uri = ?"), {uri});
}

QCoro::Task<std::optional<SettingRubricEntity>> SettingRubricDao::getRubricById(qint64 id)
{
    return queryFirst(QStringLiteral(" WHERE id = ?"), {QVariant::fromValue<qint64>(id)});
}
