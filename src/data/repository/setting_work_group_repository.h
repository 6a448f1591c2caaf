/*
 * Moves entities and texts into a SettingWorkGroupDao and returns its tasks, so results and
 * failures are the dao's own.
 */
#pragma once

#include "data/dao/setting_work_group_dao.h"

// The members of group works. Calls pass straight through.
class SettingWorkGroupRepository {
public:
    explicit SettingWorkGroupRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<SettingWorkGroupEntity>> getByGroupId(qint64 groupId) { return m_dao.getByGroupId(groupId); }
    QCoro::Task<std::optional<SettingWorkGroupEntity>> getByUUID(QString uuid)
    {
        return m_dao.getByUUID(std::move(uuid));
    }
    QCoro::Task<qint64> insertSettingWorkGroup(SettingWorkGroupEntity link) { return m_dao.create(std::move(link)); }
    QCoro::Task<qint64> updateSettingWorkGroup(SettingWorkGroupEntity link) { return m_dao.update(std::move(link)); }
    // Takes the id of a single link, while the next method takes the id of a group. Both are
    // qint64, so the compiler does not notice one passed for the other.
    QCoro::Task<qint64> deleteSettingWorkGroupById(qint64 id) { return m_dao.deleteItem(id); }
    QCoro::Task<qint64> deleteSettingWorkGroupByGroupId(qint64 groupId) { return m_dao.deleteByGroupId(groupId); }
    QCoro::Task<> deleteAllSettingWorkGroup() { return m_dao.deleteAll(); }

private:
    SettingWorkGroupDao m_dao;
};
