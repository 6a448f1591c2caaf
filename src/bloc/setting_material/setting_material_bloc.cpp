#include "bloc/setting_material/setting_material_bloc.h"

#include "data/repository/setting_material_repository.h"

SettingMaterialBloc::SettingMaterialBloc(DatabaseProvider& provider, QObject* parent)
    : Bloc(SettingMaterialInitial {}, parent)
    , m_repository(std::make_unique<SettingMaterialRepository>(provider))
{
    setOneAtATime(true);
}

SettingMaterialBloc::~SettingMaterialBloc() = default;

QCoro::Task<> SettingMaterialBloc::load()
{
    QList<SettingMaterialEntity> materials;
    try {
        materials = co_await m_repository->getAllSettingMaterials(m_rubric, m_text);
    } catch (const std::exception& e) {
        emitState(SettingMaterialErrorState {QString::fromUtf8(e.what())});
        co_return;
    }
    emitState(SettingMaterialFetchedState {materials});
}

QCoro::Task<> SettingMaterialBloc::on(SettingMaterialSelectRubricEvent event)
{
    m_rubric = std::move(event.rubric);
    m_text = std::move(event.text);
    co_await load();
}

QCoro::Task<> SettingMaterialBloc::on(SettingMaterialRefreshEvent)
{
    co_await load();
}

QCoro::Task<> SettingMaterialBloc::on(SettingMaterialDeleteEvent event)
{
    // The norms naming the material go with it, so no work points at a missing (or a
    // later, reused) id.
    try {
        if (event.material.id)
            co_await m_repository->deleteSettingMaterialWithNorms(*event.material.id);
    } catch (const std::exception& e) {
        emitState(SettingMaterialErrorState {QString::fromUtf8(e.what())});
        co_return;
    }
    co_await load();
}

QCoro::Task<> SettingMaterialBloc::on(DeleteAllSettingMaterialsEvent)
{
    QStringList removed;
    try {
        removed = co_await m_repository->deleteAllUnusedSettingMaterials();
    } catch (const std::exception& e) {
        emitState(SettingMaterialErrorState {QString::fromUtf8(e.what())});
        co_return;
    }
    emitState(SettingMaterialUnusedDeletedState {removed});
    co_await load();
}
