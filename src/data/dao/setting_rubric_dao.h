#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/setting_rubric_entity.h"

// A row of table "SettingRubric" is the entity itself; absent values take the
// definition's defaults (0, "", the time of reading for dateUpdate).
using SettingRubricModel = SettingRubricEntity;
using SettingRubricMapper = RecordMapper<SettingRubricEntity>;

// The SQL of table "SettingRubric" (read only).
class SettingRubricDao : public RecordDao<SettingRubricModel, SettingRubricEntity, SettingRubricMapper> {
public:
    explicit SettingRubricDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    // The children of the rubric (of the root, 1, when none is given), by title.
    QCoro::Task<QList<SettingRubricEntity>> getList(std::optional<SettingRubricEntity> rubric);
    QCoro::Task<std::optional<SettingRubricEntity>> getRubricByUri(QString uri);
    QCoro::Task<std::optional<SettingRubricEntity>> getRubricById(qint64 id);
};
