#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/setting_material_entity.h"

// A row of table "SettingMaterial" is the entity's fields; absent values take the definition's
// defaults.
using SettingMaterialModel = SettingMaterialFields;
using SettingMaterialMapper = RecordMapper<SettingMaterialEntity>;
#include "domain/entities/setting_rubric_entity.h"

// The SQL of table "SettingMaterial" (catalogue materials).
class SettingMaterialDao : public RecordDao<SettingMaterialModel, SettingMaterialEntity, SettingMaterialMapper> {
public:
    explicit SettingMaterialDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    QCoro::Task<QList<SettingMaterialEntity>> getAll();
    // Without text: the materials filed under the rubric (no rubric or the root: key 0).
    // With a text, even empty: the title match in every rubric. `page` picks a window
    // of that list, in the same order.
    QCoro::Task<QList<SettingMaterialEntity>> getList(
        std::optional<SettingRubricEntity> rubric, std::optional<QString> text, RowPage page = {});
    // Absent or empty text: any 10 materials; otherwise up to 100 title matches.
    QCoro::Task<QList<SettingMaterialEntity>> getSearch(std::optional<QString> text);
    QCoro::Task<std::optional<SettingMaterialEntity>> getById(qint64 id);
    // Case-insensitive for ASCII letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<SettingMaterialEntity>> getByUUID(QString uuid);
    // Writes the material as every change made here is written (CatalogueWrites: a uuid
    // when it has none, now, edited, a raised version), inserted when it has no row id;
    // the material as written, isNew set when it was given its first uuid.
    QCoro::Task<SettingMaterialEntity> save(SettingMaterialEntity material);
    QCoro::Task<qint64> deleteById(qint64 id) { return deleteRow(id); }
    // Removes every material that no catalogue work's material norm names, in one
    // transaction; the uuids of the removed materials (empty ones left out).
    QCoro::Task<QStringList> deleteAllUnusedSettingsMaterials();
    // Removes the material with the norms that name it, in one transaction; each work
    // that loses norms gets its materialCount lowered and the work save marks. Rows
    // of the material removed (0 or 1).
    QCoro::Task<qint64> deleteWithNorms(qint64 id);

    // The rubric key of the list without text: the rubric's id, 0 for none and for the root (1).
    static qint64 rubricKey(const std::optional<SettingRubricEntity>& rubric);
    // " WHERE title LIKE ? OR …" with the four patterns: the text as typed, lower
    // case, upper case and capitalised, each inside "%…%".
    static QVariantList titlePatterns(const QString& text);
    // Those four forms of the text.
    static QStringList titleForms(const QString& text);

private:
    // The rows of selectSql() whose title matches the text (in any of its forms),
    // narrowed by the catalogue's title index where it can answer, then `tail`.
    QCoro::Task<QList<SettingMaterialEntity>> queryTitleMatches(QString text, QString tail, QVariantList tailArgs = {});
};
