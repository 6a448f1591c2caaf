#pragma once

#include "data/repository/setting_material_repository.h"

// The lookup of catalogue materials by text: the first 10 for an empty query,
// otherwise at most 100 whose title contains it.
class SettingMaterialService {
public:
    explicit SettingMaterialService(DatabaseProvider& provider)
        : m_repository(provider)
    {
    }

    QCoro::Task<QList<SettingMaterialEntity>> search(QString query)
    {
        return m_repository.getSearchSettingMaterials(std::move(query));
    }

private:
    SettingMaterialRepository m_repository;
};
