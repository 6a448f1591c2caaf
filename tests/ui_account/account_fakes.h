#pragma once

#include "../shell/shell_fixtures.h"
#include "fake_server.h"
#include "seam_fakes.h"
#include "storage_fixtures.h"

#include "bloc/user/user_bloc.h"
#include "bloc/user/user_bloc_session.h"
#include "core/services/app_lifecycle.h"
#include "core/services/country_service.h"
#include "core/services/open_file_dialog.h"
#include "core/services/share_sheet.h"
#include "core/services/sync_engine.h"
#include "core/services/url_launcher.h"
#include "domain/internet_storage/city_search_repository.h"
#include "injection/app_container.h"
#include "ui/app_scope.h"
#include "ui/main_window.h"
#include "ui/router/navigator.h"
#include "ui/themes/theme_notifier.h"
#include "ui/widgets/page.h"

#include <QLabel>
#include <QTest>

#include <memory>
#include <stdexcept>

// Answers the country the test sets; an empty code fails.
struct FixedCountry : CountryService {
    QString code;
    explicit FixedCountry(QString c)
        : code(std::move(c))
    {
    }
    QCoro::Task<QString> getCountryCode() override
    {
        if (code.isEmpty())
            throw std::runtime_error("no locale");
        QString copy = code;
        co_return copy;
    }
};

struct RecordingLauncher : UrlLauncher {
    QStringList opened;
    bool canLaunch(const QUrl&) override { return true; }
    bool launchExternally(const QUrl& url) override
    {
        opened << url.toString();
        return true;
    }
};

struct RecordingSyncRequests : SyncEngine {
    QStringList requests;
    void add(SyncRequest request) override { requests << request.name; }
    QString stateName() const override { return QStringLiteral("SyncInitial"); }
    bool isClosed() const override { return false; }
    void close() override { }
};

// Places by name; a store only for the cities the test names.
struct FakeCitySearch : CitySearchRepository {
    std::vector<CityEntity> cities;
    std::map<QString, BaseStoreResultEntity> stores;
    QString failure; // when set, every search fails with it
    QCoro::Task<std::vector<CityEntity>> citySearch(QString text) override
    {
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        std::vector<CityEntity> found;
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
};

// A window in a root scope whose account holder talks to a fake server on 127.0.0.1.
struct AccountWindow {
    FakeServer server;
    FreshPreferences prefs;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::unique_ptr<AppContainer> container;
    std::shared_ptr<UserBlocSession> session;
    std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>();
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<RecordingSyncRequests> sync = std::make_shared<RecordingSyncRequests>();
    std::shared_ptr<FakeCitySearch> cities = std::make_shared<FakeCitySearch>();
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
    std::shared_ptr<FakeOpenFileDialog> openDialog = std::make_shared<FakeOpenFileDialog>();
    std::unique_ptr<DatabaseProvider> database = TestDatabase::freshProvider();
    std::unique_ptr<ThemeNotifier> theme;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    explicit AccountWindow(const QString& country = QStringLiteral("RU"))
    {
        PlatformServices services = prefs.services();
        services.analyticsSink = sink;
        container = std::make_unique<AppContainer>(services);
        session = std::make_shared<UserBlocSession>(server.url(), *prefs.store, *prefs.credentials);
        session->bloc().setFileServices({share, openDialog, database.get()});
        auto& locator = container->locator();
        locator.registerInstance<UserSession>(session);
        locator.registerInstance<CountryService>(std::make_shared<FixedCountry>(country));
        locator.registerInstance<AppLifecycle>(lifecycle);
        locator.registerInstance<UrlLauncher>(launcher);
        locator.registerInstance<CitySearchRepository>(cities);
        auto sync = this->sync;
        locator.registerFactory<SyncEngine>([sync](ServiceLocator&) { return sync; });
        theme = std::make_unique<ThemeNotifier>(prefs.storage(), [] { return 12; });
        scope = std::make_unique<AppScope>(*container, *theme);
        scope->attachTo(window.get());
        window->resize(420, 760);
    }
    ~AccountWindow()
    {
        window.reset();
        scope.reset();
        if (database->isOpen())
            TestAwait::await(database->close());
    }

    UserBloc& bloc() { return session->bloc(); }
    Navigator* navigator() { return window->navigator(); }

    template <typename T>
    T* open(T* page)
    {
        navigator()->push(page);
        window->show();
        return page;
    }
    // Waits until the top page is of type T.
    template <typename T>
    T* waitForTop(int ms = 5000)
    {
        T* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                found = qobject_cast<T*>(navigator()->currentPage());
                return found != nullptr;
            },
            ms);
        return found;
    }
    bool waitForRoute(const QString& route)
    {
        return QTest::qWaitFor(
            [&] { return navigator()->currentPage() && navigator()->currentPage()->routeName() == route; }, 5000);
    }
    // The text of the newest snack bar, waiting for one to appear.
    QString waitForSnack()
    {
        QString text;
        (void)QTest::qWaitFor(
            [&] {
                const auto bars = window->findChildren<QLabel*>(QStringLiteral("snackBar"));
                if (bars.isEmpty())
                    return false;
                text = bars.last()->text();
                return true;
            },
            5000);
        return text;
    }
    int requestsTo(const QString& path) const
    {
        int count = 0;
        for (const auto& r : server.requests)
            count += r.path == QStringLiteral("/api/") + path;
        return count;
    }
};

inline const QByteArray kUserJson
    = R"({"id":7,"name":"Иван Петров","email":"i@example.org","phone":"79001234567","api_token":"tok-1","type":1,"created_at":"2024-03-05T14:07:09.120"})";
