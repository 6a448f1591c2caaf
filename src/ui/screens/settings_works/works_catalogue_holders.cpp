/*
 * Completes a set of works catalogue holders from a widget's app scope, keeping those already
 * present and asking only for the empty ones.
 */
#include "ui/screens/settings_works/works_catalogue_holders.h"

#include "bloc/setting_applicability/setting_applicability_bloc.h"
#include "bloc/setting_work/setting_work_bloc.h"
#include "core/services/sync_engine.h"
#include "ui/app_scope.h"

bool WorksCatalogueHolders::resolve(const QWidget* widget)
{
    if (works && sections && sync)
        return true;
    AppScope* scope = AppScope::of(widget);
    // Without a scope the set stays as it was.
    if (!scope)
        return false;
    if (!works)
        works = scope->holder<SettingWorkBloc>();
    if (!sections)
        sections = scope->holder<SettingApplicabilityBloc>();
    if (!sync)
        sync = scope->holder<SyncEngine>();
    return works && sections && sync;
}
