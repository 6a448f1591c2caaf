#pragma once

#include "data/dao/setting_work_dao.h"

// The works catalogue as the application reads and writes it.
class SettingWorkRepository {
public:
    explicit SettingWorkRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<SettingWorkEntity>> getAllSettingWorks() { return m_dao.getList(); }
    QCoro::Task<std::optional<SettingWorkEntity>> getById(qint64 id) { return m_dao.getById(id); }
    QCoro::Task<std::optional<SettingWorkEntity>> getByUUID(QString uuid) { return m_dao.getByUUID(std::move(uuid)); }
    QCoro::Task<QList<SettingWorkEntity>> getSearch(std::optional<qint64> type,
        std::optional<QString> applicability_uuid = std::nullopt, std::optional<qint64> isGroup = std::nullopt,
        std::optional<QString> query = std::nullopt)
    {
        return m_dao.getSearch(std::move(applicability_uuid), isGroup, std::move(query), type);
    }
    // The same search, reusing the works of a search read before while no row has been
    // written since (see SettingWorkDao::getSearchReusing).
    QCoro::Task<SettingWorkDao::StampedWorks> getSearchReusing(std::optional<qint64> type,
        std::optional<QString> applicability_uuid, std::optional<qint64> isGroup, std::optional<QString> query,
        SettingWorkDao::StampedWorks known)
    {
        return m_dao.getSearchReusing(std::move(applicability_uuid), isGroup, std::move(query), type, std::move(known));
    }
    QCoro::Task<QList<SettingWorkEntity>> getRankingCandidates(
        qint64 type, std::optional<QString> applicability_uuid = std::nullopt)
    {
        return m_dao.getRankingCandidates(type, std::move(applicability_uuid));
    }
    QCoro::Task<QList<SettingWorkGroupEntity>> getGroupsByWork(SettingWorkEntity group)
    {
        return m_dao.getGroups(std::move(group));
    }
    QCoro::Task<QList<SettingWorkMaterialEntity>> getMaterialsByWork(SettingWorkEntity work)
    {
        return m_dao.getMaterials(std::move(work));
    }
    QCoro::Task<QList<SettingWorkEntity>> getChildrenSettingWorks(SettingWorkEntity group)
    {
        return m_dao.getChildren(std::move(group));
    }
    QCoro::Task<QList<SettingWorkEntity>> getIsEditedWorks() { return m_dao.getEditedWorks(); }
    // The one write of a catalogue work outside the works form's save (which writes its
    // norms and members with it, SettingWorkCatalogueDao): a uuid when it has none, now,
    // the edit mark and a version above any known here; inserted when it has no row id.
    QCoro::Task<SettingWorkEntity> saveSettingWork(SettingWorkEntity work) { return m_dao.save(std::move(work)); }
    QCoro::Task<qint64> deleteSettingWorkById(qint64 id) { return m_dao.deleteItem(id); }
    // Leaves the links and norms in place.
    QCoro::Task<> deleteAllSettingWorks() { return m_dao.deleteAll(); }

private:
    SettingWorkDao m_dao;
};
