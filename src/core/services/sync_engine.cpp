/*
 * Tells from the current state's name whether a sync is running.
 */
#include "core/services/sync_engine.h"

bool SyncEngine::isBusy() const
{
    const QString name = stateName();
    return name == QLatin1String("SyncLoadingState") || name == QLatin1String("SyncProgressState");
}
