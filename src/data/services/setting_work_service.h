#pragma once

#include "data/repository/setting_work_repository.h"

// The lookup of catalogue works behind the type-ahead fields: by section, work
// type, group flag and text; groups first, then top works, then by title. Rows that
// cannot all be read give an empty list.
class SettingWorkService {
public:
    explicit SettingWorkService(DatabaseProvider& provider)
        : m_repository(provider)
    {
    }

    QCoro::Task<QList<SettingWorkEntity>> search(std::optional<QString> applicabilityUuid, qint64 type,
        std::optional<QString> query, std::optional<qint64> isGroup = std::nullopt)
    {
        return m_repository.getSearch(type, std::move(applicabilityUuid), isGroup, std::move(query));
    }

private:
    SettingWorkRepository m_repository;
};
