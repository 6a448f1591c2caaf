#include "ui/screens/settings/company_save.h"

#include "core/helpers/dev_log.h"
#include "core/services/sync_engine.h"

#include <QPointer>

namespace {

void requestSync(const std::shared_ptr<SyncEngine>& engine)
{
    if (engine && !engine->isClosed())
        engine->add(SyncRequest {QString::fromLatin1(SyncEvents::syncSettings), {}});
}

void logFailure(const char* what, const std::exception& e)
{
    devLog(QStringLiteral("Settings"), QString::fromLatin1(what) + QString::fromUtf8(e.what()));
}

} // namespace

QCoro::Task<> saveCompanyThenSync(MainDataProvider* provider, std::shared_ptr<SyncEngine> engine, CompanyValues values)
{
    QPointer<MainDataProvider> alive(provider);
    try {
        co_await provider->saveCompany(std::move(values));
    } catch (const std::exception& e) {
        logFailure("company not stored: ", e);
        co_return;
    }
    if (alive)
        requestSync(engine);
}

QCoro::Task<> saveDetailsThenSync(MainDataProvider* provider, std::shared_ptr<SyncEngine> engine, DetailsValues values)
{
    QPointer<MainDataProvider> alive(provider);
    try {
        co_await provider->saveDetails(std::move(values));
    } catch (const std::exception& e) {
        logFailure("details not stored: ", e);
        co_return;
    }
    if (alive)
        requestSync(engine);
}
