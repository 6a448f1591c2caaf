/*
 * Finds an event's name by its variant position, so the name table must follow the variant's
 * order.
 */
#include "bloc/sync/bloc/sync_event.h"

#include "core/services/sync_engine.h"

QString syncEventName(const SyncEvent& event)
{
    return QString::fromLatin1(SyncEvents::names[event.index()]);
}
