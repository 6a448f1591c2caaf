#pragma once

#include "domain/repositories/preference_storage/preference_keys.h"
#include "ui/widgets/tour_overlay.h"

#include <QList>

#include <QCoroTask>

#include <functional>
#include <memory>

class Page;
class PreferenceStorage;

// Offers a page's guided tour once its flag is not set: after a pause the targets
// are taken (none: no tour this visit), the overlay is built, and after a second
// pause shown. Finishing or skipping it sets the flag. Without a storage nothing
// happens. The task ends once the flag is read; the pauses run on timers owned by
// the page, so a page closed meanwhile leaves nothing waiting.
namespace CatalogueTour {
QCoro::Task<> offer(Page* page, std::shared_ptr<PreferenceStorage> storage, PreferenceKey<bool> flag,
    std::function<QList<TourTarget>()> targets);
// The storage of the page's scope, or null outside one.
std::shared_ptr<PreferenceStorage> storageOf(const Page* page);
} // namespace CatalogueTour
