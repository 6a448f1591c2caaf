/*
 * Gives callers one entry to SettingsApplicabilityDao: the inline methods move their arguments
 * into the dao and return its task unchanged, and updateCounts does the same from its source file.
 * Since no method here is a coroutine, none of the returned tasks holds a frame of this class.
 */
#pragma once

#include "data/dao/settings_applicability_dao.h"

// Catalogue sections for the catalogue screens, the works import and export, the
// generators, the assistant and the sync engine. Fills no uuid: callers save first.
class SettingApplicabilityRepository {
public:
    explicit SettingApplicabilityRepository(DatabaseProvider& provider)
        : m_dao(provider)
    {
    }

    QCoro::Task<QList<SettingApplicabilityEntity>> getAllSettingApplicabilities() { return m_dao.getList(); }
    // An optional result makes the caller handle a section that is not there.
    QCoro::Task<std::optional<SettingApplicabilityEntity>> getByUUID(QString uuid)
    {
        return m_dao.getByUUID(std::move(uuid));
    }
    QCoro::Task<QList<SettingApplicabilityEntity>> getSearch(QString text) { return m_dao.getSearch(std::move(text)); }
    QCoro::Task<qint64> createSettingsApplicability(SettingApplicabilityEntity section)
    {
        return m_dao.create(std::move(section));
    }
    // The task carries no value, so a caller cannot tell from it how many rows were written; the
    // two deletes below behave the same way.
    QCoro::Task<> updateSettingsApplicability(SettingApplicabilityEntity section)
    {
        return m_dao.update(std::move(section));
    }
    QCoro::Task<> deleteApplicability(QString uuid) { return m_dao.deleteByUUID(std::move(uuid)); }
    QCoro::Task<> deleteProjectDataForApplicabilityUuid(QString uuid)
    {
        return m_dao.deleteProjectDataForApplicabilityUuid(std::move(uuid));
    }
    // This count and the next take the same section uuid but go to separate dao queries, so one
    // cannot stand in for the other.
    QCoro::Task<qint64> countProjectWorksByApplicability(QString uuid)
    {
        return m_dao.countProjectWorksByApplicability(std::move(uuid));
    }
    QCoro::Task<qint64> countSettingWorksByApplicability(QString uuid)
    {
        return m_dao.countSettingWorksByApplicability(std::move(uuid));
    }
    QCoro::Task<QList<ApplicabilityBlockingProject>> getProjectsWithWorksForApplicability(QString uuid)
    {
        return m_dao.getProjectsWithWorksForApplicability(std::move(uuid));
    }
    // Recounts every section's catalogue works, all in one transaction.
    QCoro::Task<> updateCounts();

private:
    SettingsApplicabilityDao m_dao;
};
