#include "ui/screens/settings_works/catalogue_tour.h"

#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"
#include "injection/app_container.h"
#include "l10n/app_localizations.h"
#include "ui/app_scope.h"
#include "ui/widgets/page.h"

#include <QPointer>
#include <QTimer>

#include <QCoroTimer>

namespace {
QCoro::Task<> waitMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}
} // namespace

std::shared_ptr<PreferenceStorage> CatalogueTour::storageOf(const Page* page)
{
    if (AppScope* scope = AppScope::of(page))
        return scope->container().get<PreferenceStorage>();
    return nullptr;
}

QCoro::Task<> CatalogueTour::offer(Page* page, std::shared_ptr<PreferenceStorage> storage, PreferenceKey<bool> flag,
    std::function<QList<TourTarget>()> targets)
{
    QPointer<Page> self(page);
    if (!storage)
        co_return;
    std::optional<bool> shown;
    try {
        shown = co_await storage->get(flag);
    } catch (const std::exception& e) {
        devLog(QStringLiteral("CatalogueTour"), QStringLiteral("tour flag unreadable: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || shown.value_or(false))
        co_return;
    const int wait = AppScope::timingsOf(self).catalogueTourDelayMs;
    co_await waitMs(wait);
    if (!self || !self->isVisible())
        co_return;
    QList<TourTarget> list = targets();
    if (list.isEmpty())
        co_return;
    QPointer<TourOverlay> tour = new TourOverlay(std::move(list), self->l10n()->cancel(), self->window());
    tour->rememberIn(storage, flag);
    co_await waitMs(wait);
    if (!self || !self->isVisible() || !tour) {
        if (tour)
            tour->deleteLater();
        co_return;
    }
    tour->start();
}
