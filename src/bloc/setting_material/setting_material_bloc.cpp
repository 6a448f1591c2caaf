/*
 * Shows the material catalogue page by page under a rubric and text filter, and deletes from it.
 * The filter lives in m_rubric and m_text, but the loaded rows live only in the current fetched
 * state, from which the handlers read how far the list has been scrolled. Selecting a rubric
 * starts again at one page, asking for more appends a page, and refreshes and deletes reload as
 * many rows as were showing. A database failure replaces the list with an error state.
 */
#include "bloc/setting_material/setting_material_bloc.h"

#include "data/repository/setting_material_repository.h"

#include <algorithm>

SettingMaterialBloc::SettingMaterialBloc(DatabaseProvider& provider, QObject* parent)
    : Bloc(SettingMaterialInitial {}, parent)
    , m_repository(std::make_unique<SettingMaterialRepository>(provider))
{
    // The handlers wait on the database between reading the current state and replacing it. Two
    // overlapping requests for more could start at the same offset and append the same page twice.
    setOneAtATime(true);
}

SettingMaterialBloc::~SettingMaterialBloc() = default;

qsizetype SettingMaterialBloc::loadedRows() const
{
    const auto* fetched = std::get_if<SettingMaterialFetchedState>(&state());
    // Any other state, such as an error, counts as 0 rows.
    return fetched ? fetched->materials.size() : 0;
}

QCoro::Task<> SettingMaterialBloc::load(qsizetype rows)
{
    // Raises 0 to one full page, so a refresh after an error still loads a list.
    rows = std::max<qsizetype>(rows, kPageSize);
    QList<SettingMaterialEntity> materials;
    // One row more than asked tells whether the list goes on.
    const RowPage page {0, rows + 1};
    try {
        materials = co_await m_repository->getAllSettingMaterials(m_rubric, m_text, page);
    } catch (const std::exception& e) {
        emitState(SettingMaterialErrorState {QString::fromUtf8(e.what())});
        co_return;
    }
    // With rows at 100, 101 are requested: 101 back means there are more and the extra one is cut
    // off, 100 or fewer means the end.
    const bool complete = materials.size() <= rows;
    if (!complete)
        materials.resize(rows);
    emitState(SettingMaterialFetchedState {std::move(materials), complete, 0});
}

QCoro::Task<> SettingMaterialBloc::on(SettingMaterialSelectRubricEvent event)
{
    m_rubric = std::move(event.rubric);
    m_text = std::move(event.text);
    co_await load();
}

QCoro::Task<> SettingMaterialBloc::on(SettingMaterialRefreshEvent)
{
    co_await load(loadedRows());
}

QCoro::Task<> SettingMaterialBloc::on(SettingMaterialMoreEvent)
{
    const auto* fetched = std::get_if<SettingMaterialFetchedState>(&state());
    if (!fetched || fetched->complete)
        co_return;
    // Copied before the wait, because fetched points into the current state.
    QList<SettingMaterialEntity> materials = fetched->materials;
    const qsizetype kept = materials.size();
    // The rows already held are the offset: with 100 kept, reading goes on at the 101st.
    const RowPage next {kept, kPageSize + 1};
    QList<SettingMaterialEntity> page;
    try {
        page = co_await m_repository->getAllSettingMaterials(m_rubric, m_text, next);
    } catch (const std::exception& e) {
        emitState(SettingMaterialErrorState {QString::fromUtf8(e.what())});
        co_return;
    }
    const bool complete = page.size() <= kPageSize;
    if (!complete)
        page.resize(kPageSize);
    materials.append(std::move(page));
    // The last value is where the new rows begin; load() passes 0, as it replaces the whole list.
    emitState(SettingMaterialFetchedState {std::move(materials), complete, kept});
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
    // Runs for a material without an id too, where nothing was deleted.
    co_await load(loadedRows());
}

QCoro::Task<> SettingMaterialBloc::on(DeleteAllSettingMaterialsEvent)
{
    QStringList removed;
    // Taken before the state below replaces the fetched one; read afterwards it would be 0, and
    // the list would shrink to a single page.
    const qsizetype rows = loadedRows();
    try {
        removed = co_await m_repository->deleteAllUnusedSettingMaterials();
    } catch (const std::exception& e) {
        emitState(SettingMaterialErrorState {QString::fromUtf8(e.what())});
        co_return;
    }
    emitState(SettingMaterialUnusedDeletedState {removed});
    co_await load(rows);
}
