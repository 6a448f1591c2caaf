/*
 * Completes a set of shared holders, keeping those already handed in and taking the others from
 * the widget's AppScope. resolve() may be repeated, since filled slots are not replaced.
 */
#include "ui/screens/settings_materials/catalogue_screen_holders.h"

#include "bloc/setting_material/edit/setting_material_edit_bloc.h"
#include "bloc/setting_material/setting_material_bloc.h"
#include "bloc/setting_room/setting_room_bloc.h"
#include "bloc/setting_rubric/setting_rubric_bloc.h"
#include "bloc/setting_step/setting_step_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "core/services/sync_engine.h"
#include "ui/app_scope.h"

namespace {
template <typename T>
void fill(std::shared_ptr<T>& slot, AppScope* scope)
{
    if (!slot && scope)
        slot = scope->holder<T>();
}
} // namespace

bool CatalogueScreenHolders::resolve(const QWidget* widget)
{
    const auto complete = [this] { return materials && materialEdit && rubrics && steps && rooms && works && sync; };
    // A full set needs no scope, so a screen given every holder works outside one.
    if (complete())
        return true;
    AppScope* scope = AppScope::of(widget);
    if (!scope)
        return false;
    fill(materials, scope);
    fill(materialEdit, scope);
    fill(rubrics, scope);
    fill(steps, scope);
    fill(rooms, scope);
    fill(works, scope);
    fill(sync, scope);
    // Checked again, because completeness now depends on what the scope returned.
    return complete();
}
