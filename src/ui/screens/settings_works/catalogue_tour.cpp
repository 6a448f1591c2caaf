/*
 * Decides whether a page's guided tour is due and starts it in two delayed steps. The stored flag
 * is read first; then one timer collects the targets and builds the overlay, and a second one
 * starts it. Either the page or the overlay may disappear between steps, so each step is tied to
 * an object whose destruction cancels it.
 */
#include "ui/screens/settings_works/catalogue_tour.h"

#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/widgets/page.h"

#include <QPointer>
#include <QTimer>

std::shared_ptr<PreferenceStorage> CatalogueTour::storageOf(const Page* page)
{
    if (AppScope* scope = AppScope::of(page))
        return scope->container().get<PreferenceStorage>();
    return nullptr;
}

QCoro::Task<> CatalogueTour::offer(Page* page, std::shared_ptr<PreferenceStorage> storage, PreferenceKey<bool> flag,
    std::function<QList<TourTarget>()> targets)
{
    // The page may be destroyed while the flag is being read, so it is checked again after the
    // await.
    QPointer<Page> self(page);
    if (!storage)
        co_return;
    std::optional<bool> shown;
    try {
        shown = co_await storage->get(flag);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("CatalogueTour"), QStringLiteral("tour flag unreadable: ") + QString::fromUtf8(e.what()));
        // An unreadable flag means no tour, instead of one that might repeat.
        co_return;
    }
    if (shown.value_or(false) || !self)
        co_return;
    // The pauses are timers owned by the page and then by the overlay, not suspended
    // coroutines: a page closed meanwhile takes its pending step with it.
    const int wait = AppScope::timingsOf(self).catalogueTourDelayMs;
    // The page is the timer's context, so the raw pointer is valid whenever this runs.
    QTimer::singleShot(wait, page, [page, wait, storage, flag, targets = std::move(targets)] {
        if (!page->isVisible())
            return;
        QList<TourTarget> list = targets();
        if (list.isEmpty())
            return;
        // The overlay's parent is the window, so it can outlive the page; the next timer therefore
        // guards the page and discards the overlay if the page is gone or hidden.
        auto* tour = new TourOverlay(std::move(list), page->l10n()->cancel(), page->window());
        tour->rememberIn(storage, flag);
        QTimer::singleShot(wait, tour, [page = QPointer<Page>(page), tour] {
            if (page && page->isVisible())
                tour->start();
            else
                tour->deleteLater();
        });
    });
}
