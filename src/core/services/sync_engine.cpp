#include "core/services/sync_engine.h"

#include <QTimer>

bool SyncEngine::isBusy() const
{
    const QString name = stateName();
    return name == QLatin1String("SyncLoadingState") || name == QLatin1String("SyncProgressState");
}

void IdleSyncEngine::add(SyncRequest request)
{
    if (m_closed)
        return;
    QTimer::singleShot(0, this, [this, name = request.name] { Q_EMIT requestFinished(name); });
}
