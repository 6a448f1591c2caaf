#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/mapper.h"
#include "domain/entities/setting_step_entity.h"

// A row of table "Steps" is the entity's fields; absent values take the definition's
// defaults.
using SettingStepModel = SettingStepFields;
using SettingStepMapper = RecordMapper<SettingStepEntity>;

// The SQL of table "Steps" (stages).
class SettingStepDao : public RecordDao<SettingStepModel, SettingStepEntity, SettingStepMapper> {
public:
    explicit SettingStepDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    // Ordered by sort.
    QCoro::Task<QList<SettingStepEntity>> getList();
    QCoro::Task<std::optional<SettingStepEntity>> getByUUID(QString uuid);
    // The user's writes of a stage; each counts a save of it (its version, which no
    // write of the fields touches).
    QCoro::Task<qint64> create(SettingStepEntity step);
    QCoro::Task<qint64> update(SettingStepEntity step);
    QCoro::Task<qint64> deleteById(qint64 id) { return deleteRow(id); }
    QCoro::Task<qint64> deleteByUUID(QString uuid);
    // Adds 1 to the sort of every stage with a <= sort < b (a save of each).
    QCoro::Task<> sortUp(qint64 a, qint64 b);
    // Subtracts 1 from the sort of every stage with a < sort <= b (a save of each).
    QCoro::Task<> sortDown(qint64 a, qint64 b);
    // Moves the stage at position `from` of the list to position `to` in one
    // transaction: renumbers the list 0, 1, 2, …, shifts the stages between (sortDown
    // or sortUp) and places the moved one. Positions must lie inside the list.
    QCoro::Task<> moveStep(QList<SettingStepEntity> steps, int from, int to);
};
