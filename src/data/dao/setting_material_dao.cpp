#include "data/dao/setting_material_dao.h"

#include "core/helpers/string_extension.h"

namespace {
const QString kTitleMatch = QStringLiteral(" WHERE title LIKE ? OR title LIKE ? OR title LIKE ? OR title LIKE ?");
}

qint64 SettingMaterialDao::rubricKey(const std::optional<SettingRubricEntity>& rubric)
{
    const qint64 id = rubric ? rubric->id : 0;
    return id == 1 ? 0 : id;
}

QVariantList SettingMaterialDao::titlePatterns(const QString& text)
{
    QVariantList patterns;
    for (const QString& form : {text, text.toLower(), text.toUpper(), capitalize(text)})
        patterns << QLatin1Char('%') + form + QLatin1Char('%');
    return patterns;
}

QCoro::Task<QList<SettingMaterialEntity>> SettingMaterialDao::getAll()
{
    return queryList(QString(), {});
}

QCoro::Task<QList<SettingMaterialEntity>> SettingMaterialDao::getList(
    std::optional<SettingRubricEntity> rubric, std::optional<QString> text)
{
    if (text)
        return queryList(kTitleMatch, titlePatterns(*text));
    return queryList(QStringLiteral(" WHERE rubricId = ?"), {QVariant::fromValue<qint64>(rubricKey(rubric))});
}

QCoro::Task<QList<SettingMaterialEntity>> SettingMaterialDao::getSearch(std::optional<QString> text)
{
    if (!text || text->isEmpty())
        return queryList(QStringLiteral(" LIMIT 10"), {});
    return queryList(kTitleMatch + QStringLiteral(" LIMIT 100"), titlePatterns(*text));
}

QCoro::Task<std::optional<SettingMaterialEntity>> SettingMaterialDao::getById(qint64 id)
{
    return queryFirst(QStringLiteral(" WHERE id = ?"), {QVariant::fromValue<qint64>(id)});
}

QCoro::Task<std::optional<SettingMaterialEntity>> SettingMaterialDao::getByUUID(QString uuid)
{
    return queryFirst(QStringLiteral(" WHERE ") + RecordStatements::kUuidLike, {RecordStatements::escapeLike(uuid)});
}

QCoro::Task<> SettingMaterialDao::deleteAllUnusedSettingsMaterials()
{
    // NULL links are left out of the list: "id NOT IN (…, NULL)" would match no row
    // at all and keep every unused material.
    static const QString sql
        = QStringLiteral("DELETE FROM SettingMaterial WHERE id NOT IN ("
                         "SELECT DISTINCT settingMaterial FROM SettingWorkMaterial WHERE settingMaterial IS NOT NULL)");
    return runJob([](Connection& c) { c.execute(sql); });
}
