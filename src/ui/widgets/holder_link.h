#pragma once

#include "state_holder/state_holder.h"
#include "ui/app_scope.h"

#include <memory>

// Links a screen to its family's holder on the screen's first show: keeps the shared
// holder in `holder` and calls `changed` on the screen at each of its new states.
// True when the link was made now: the screen then sends its first request (after
// the link, so that no state of it is missed). The first show is remembered in
// `started`; outside every scope nothing is linked, and nothing is tried again.
template <typename Holder, typename Screen, typename Receiver>
bool linkHolderOnFirstShow(Screen* screen, bool& started, std::shared_ptr<Holder>& holder, void (Receiver::*changed)())
{
    if (started)
        return false;
    started = true;
    AppScope* scope = AppScope::of(screen);
    if (!scope)
        return false;
    holder = scope->template holder<Holder>();
    QObject::connect(holder.get(), &StateHolder::changed, static_cast<Receiver*>(screen), changed);
    return true;
}
