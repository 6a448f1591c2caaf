/*
 * Stores company values or details and afterwards requests a settings sync, as coroutines that can
 * outlive the page that started them. Both follow the same path: await the store, on an exception
 * report it and stop, otherwise pass on to requestSync.
 */
#include "ui/screens/settings/company_save.h"

#include "core/services/sync_engine.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/page.h"

#include <QPointer>

namespace {

void requestSync(const std::shared_ptr<SyncEngine>& engine)
{
    if (engine && !engine->isClosed())
        engine->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettings), {}});
}

void reportFailure(const char* what, const std::exception& e, const QPointer<QWidget>& window)
{
    devLog(QStringLiteral("Settings"), QString::fromLatin1(what) + QString::fromUtf8(e.what()));
    const auto l10n = currentAppLocalizations(window);
    MessageBox::information(window, l10n->company_details_not_saved(), QString::fromUtf8(e.what()), l10n->ok());
}

} // namespace

QCoro::Task<> saveCompanyThenSync(
    MainDataProvider* provider, std::shared_ptr<SyncEngine> engine, CompanyValues values, QWidget* window)
{
    // Provider and window may be destroyed while the store is awaited; a QPointer then reads as
    // null where the raw pointer would dangle. engine and values are held by value in the
    // coroutine.
    QPointer<MainDataProvider> alive(provider);
    QPointer<QWidget> shownOver(window);
    try {
        co_await provider->saveCompany(std::move(values));
    } catch (const std::exception& e) {
        reportFailure("company not stored: ", e, shownOver);
        co_return;
    }
    // With the provider gone, the engine is not asked either.
    if (alive)
        requestSync(engine);
}

QCoro::Task<> saveDetailsThenSync(
    MainDataProvider* provider, std::shared_ptr<SyncEngine> engine, DetailsValues values, QWidget* window)
{
    QPointer<MainDataProvider> alive(provider);
    QPointer<QWidget> shownOver(window);
    try {
        co_await provider->saveDetails(std::move(values));
    } catch (const std::exception& e) {
        reportFailure("details not stored: ", e, shownOver);
        co_return;
    }
    if (alive)
        requestSync(engine);
}
