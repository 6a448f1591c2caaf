// The estimate's price refresh from the retailer's catalogue.
#include "bloc/estimate/estimate_bloc.h"

#include "core/services/interface_texts.h"
#include "data/repository/material_repository.h"
#include "data/repository/setting_material_repository.h"
#include "domain/internet_storage/catalog_search_repository.h"
#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

#include <cmath>

namespace {

const QString kEstimatePricesTag = QStringLiteral("EstimateBloc");

// A price the retailer may set: a real number, not below zero.
bool usablePrice(const std::optional<double>& price)
{
    return price && std::isfinite(*price) && *price >= 0.0;
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace

QCoro::Task<> EstimateBloc::on(EstimateUpdatePricesEvent e)
{
    // Kept for the whole run: the refresh goes on to its end even when the screen
    // that started it is gone.
    std::shared_ptr<PreferenceStorage> preferences = m_export.preferences;
    std::shared_ptr<CatalogSearchRepository> retailer = m_export.retailer;
    std::optional<BaseStoreResultEntity> store;
    if (preferences && retailer)
        store = co_await preferences->getBaseStore();
    if (!store) {
        devLog(kEstimatePricesTag, QStringLiteral("EstimateUpdatePricesEvent: no retailer store is chosen"));
        emitState(EstimateErrorState {interfaceTexts()->prices_no_store()});
        co_return;
    }

    MaterialRepository materials(provider());
    SettingMaterialRepository catalogue(provider());
    auto refreshed = std::make_shared<QList<MaterialEntity>>();
    QString failure;
    try {
        *refreshed = co_await materials.getListByProjectId(e.projectId);
        for (MaterialEntity& material : *refreshed) {
            // A material of the user's own, or one whose catalogue material is gone,
            // has nothing to look up.
            if (!material.settingMaterial || *material.settingMaterial <= 0)
                continue;
            std::optional<SettingMaterialEntity> linked = co_await catalogue.getById(*material.settingMaterial);
            if (!linked)
                continue;
            emitState(EstimateUpdateMaterialState {material});
            emitState(EmptyState {});
            std::optional<SettingMaterialEntity> answer = co_await retailer->getMaterial(*store, *linked);
            if (answer && usablePrice(answer->price)) {
                // What the answer lacks keeps the stored value.
                SettingMaterialEntity next = *linked;
                next.price = answer->price;
                if (hasText(answer->title))
                    next.title = answer->title;
                if (hasText(answer->uri))
                    next.uri = answer->uri;
                material.price = next.price;
                if (hasText(answer->title))
                    material.title = answer->title;
                // A change of the catalogue as any other: marked and raised, it goes up
                // with the next sync and no other device's later save drops it. An
                // answer that changes nothing is no edit (it would make another
                // device's own edit of the material a conflict).
                const bool changed
                    = next.price != linked->price || next.title != linked->title || next.uri != linked->uri;
                if (changed)
                    co_await catalogue.saveSettingMaterial(std::move(next));
            }
            co_await materials.updateMaterial(material);
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull()) {
        devLog(kEstimatePricesTag, QStringLiteral("EstimateUpdatePricesEvent failed: ") + failure);
        emitState(EstimateErrorState {interfaceTexts()->prices_update_failed()});
        co_return;
    }
    // A refresh with nothing to look up must still be announced after an earlier one.
    if (std::holds_alternative<EstimateUpdatePricesState>(state()))
        emitState(EmptyState {});
    emitState(EstimateUpdatePricesState {refreshed});
}
