#pragma once

#include "data/dao/record_dao.h"
#include "data/mappers/setting_work_mapper.h"

// The SQL of table "SettingWorkGroup" (members of group works). Only the link's own
// values are written; links read here carry works of defaults, not the real ones.
class SettingWorkGroupDao : private RecordDao<SettingWorkGroupFields, SettingWorkGroupEntity, SettingWorkGroupMapper> {
public:
    explicit SettingWorkGroupDao(DatabaseProvider& provider)
        : RecordDao(provider)
    {
    }

    // The links of exactly that group.
    QCoro::Task<QList<SettingWorkGroupEntity>> getByGroupId(qint64 groupId);
    // Case-insensitive for ASCII letters; "%" and "_" match only themselves.
    QCoro::Task<std::optional<SettingWorkGroupEntity>> getByUUID(QString uuid);
    // A taken id fails.
    // Writes the row's own values only.
    QCoro::Task<qint64> create(SettingWorkGroupEntity link);
    QCoro::Task<qint64> update(SettingWorkGroupEntity link);
    QCoro::Task<qint64> deleteItem(qint64 id) { return deleteRow(id); }
    QCoro::Task<qint64> deleteByGroupId(qint64 groupId);
    QCoro::Task<> deleteAll();
};
