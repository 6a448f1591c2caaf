/*
 * Gives the account and city tests a window whose collaborators are all under the test's control.
 * A city search answers from lists held in memory, and a user session sends its requests to a
 * local server with canned replies. The window's constructor wires these into the session and the
 * service locator, so a page opened afterwards finds them there. Tests keep steering the page by
 * changing the same shared fakes through the window's fields. When the window goes, the pages are
 * closed before the database is.
 */
#pragma once

#include "fake_server.h"
#include "scoped_window.h"
#include "storage_fixtures.h"

#include "bloc/user/user_bloc.h"
#include "bloc/user/user_bloc_session.h"
#include "core/services/app_lifecycle.h"
#include "core/services/open_file_dialog.h"
#include "core/services/share_sheet.h"
#include "domain/internet_storage/city_search_repository.h"

#include <QTest>

#include <memory>

// Places by name; a store only for the cities the test names.
struct FakeCitySearch : CitySearchRepository {
    std::vector<CityEntity> cities;
    // Looked up by the exact name, so "Королёв" and "Королев" are different keys here even though
    // the city screen treats them as one city.
    std::map<QString, BaseStoreResultEntity> stores;
    QString failure; // when set, every search fails with it
    bool storeServiceDown = false; // when set, no store lookup reaches the retailer
    QCoro::Task<std::vector<CityEntity>> citySearch(QString text) override
    {
        // The body is a coroutine because of its co_return, so the exception is kept in the task
        // and comes out where the caller awaits it, not at the call.
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        std::vector<CityEntity> found;
        // Matches keep the order of `cities`, which lets a test compare whole suggestion lists. An
        // empty text matches every city.
        for (const CityEntity& c : cities)
            if (c.name.startsWith(text, Qt::CaseInsensitive))
                found.push_back(c);
        co_return found;
    }
    QCoro::Task<std::optional<BaseStoreResultEntity>> defineBaseStoreForCity(CityEntity city) override
    {
        auto it = stores.find(city.name);
        std::optional<BaseStoreResultEntity> store;
        if (it != stores.end())
            store = it->second;
        co_return store;
    }
    QCoro::Task<BaseStoreLookup> lookUpBaseStoreForCity(CityEntity city) override
    {
        BaseStoreLookup lookup;
        // A failed lookup and an empty `store` are separate answers: the first says the retailer
        // could not be asked, the second that it has no store for the city.
        if (storeServiceDown)
            lookup.failed = true;
        else
            lookup.store = co_await defineBaseStoreForCity(std::move(city));
        co_return lookup;
    }
};

// A window in a root scope whose account holder talks to a fake server on 127.0.0.1.
struct AccountWindow : ScopedWindow {
    FakeServer server;
    std::shared_ptr<UserBlocSession> userSession;
    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>();
    std::shared_ptr<FakeCitySearch> cities = std::make_shared<FakeCitySearch>();
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
    std::shared_ptr<FakeOpenFileDialog> openDialog = std::make_shared<FakeOpenFileDialog>();
    // The window owns the provider; the session is handed a plain pointer to it in the
    // constructor.
    std::unique_ptr<DatabaseProvider> database = TestDatabase::freshProvider();

    explicit AccountWindow(const QString& countryCode = QStringLiteral("RU"))
        : ScopedWindow(Sync | Launcher | Country, QSize(420, 760))
    {
        country->code = countryCode;
        userSession = std::make_shared<UserBlocSession>(server.url(), *prefs.store, *prefs.credentials);
        // The first slot is the save dialog. Left null, it makes an export go to the share sheet;
        // a test that wants the dialog calls setFileServices again with one.
        userSession->bloc().setFileServices({nullptr, share, openDialog, database.get()});
        ServiceLocator& found = locator();
        // Each instance is registered under the type the lookup asks for, so the fake city search
        // is found as CitySearchRepository. This has to happen before a page is opened.
        found.registerInstance<UserSession>(userSession);
        found.registerInstance<AppLifecycle>(lifecycle);
        found.registerInstance<CitySearchRepository>(cities);
    }
    ~AccountWindow() override
    {
        // The window closes first so that its pages are done with the database by the time it
        // shuts. Closing the database is itself a task, and it is awaited here while the members
        // it uses still exist.
        close();
        if (database->isOpen())
            TestAwait::await(database->close());
    }

    UserBloc& bloc() { return userSession->bloc(); }
    int requestsTo(const QString& path) const
    {
        int count = 0;
        // The comparison adds 0 or 1. The path is given without its "/api/" prefix and must match
        // in full, so "user" does not count "/api/user/7".
        for (const auto& r : server.requests)
            count += r.path == QStringLiteral("/api/") + path;
        return count;
    }
};

// Other tests depend on these values: the phone appears as "+7 (900) 123-45-67", and the support
// reference is stored under a name built from this api_token.
inline const QByteArray kUserJson
    = R"({"id":7,"name":"Иван Петров","email":"i@example.org","phone":"79001234567","api_token":"tok-1","type":1,"created_at":"2024-03-05T14:07:09.120"})";
