#pragma once

#include "../shell/shell_fixtures.h"
#include "seam_fakes.h"

#include "core/services/analytics_service.h"
#include "core/services/sync_engine.h"
#include "core/services/url_launcher.h"
#include "core/services/user_session.h"
#include "injection/app_container.h"
#include "ui/app_scope.h"
#include "ui/main_window.h"
#include "ui/themes/theme_notifier.h"

#include <functional>
#include <memory>

// Records each request together with what was stored under "settings" at that moment.
struct RecordingSync : SyncEngine {
    QStringList requests;
    QStringList storedAtRequest;
    std::function<QString()> readStored;
    void add(SyncRequest request) override
    {
        requests << request.name;
        storedAtRequest << (readStored ? readStored() : QString());
    }
    QString stateName() const override { return QStringLiteral("SyncInitial"); }
    bool isClosed() const override { return false; }
    void close() override { }
};

struct FakeUrlLauncher : UrlLauncher {
    bool openable = true;
    QStringList asked;
    QStringList opened;
    bool canLaunch(const QUrl& url) override
    {
        asked << url.toString();
        return openable;
    }
    bool launchExternally(const QUrl& url) override
    {
        opened << url.toString();
        return true;
    }
};

// A window in a root scope whose outside services are the fakes above.
struct SettingsWindow {
    FreshPreferences prefs;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::unique_ptr<AppContainer> container;
    std::shared_ptr<CountingUserSession> session = std::make_shared<CountingUserSession>();
    std::shared_ptr<RecordingSync> sync = std::make_shared<RecordingSync>();
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<FakeImagePicker> picker = std::make_shared<FakeImagePicker>();
    std::unique_ptr<ThemeNotifier> theme;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    SettingsWindow()
    {
        PlatformServices services = prefs.services();
        services.analyticsSink = sink;
        container = std::make_unique<AppContainer>(services);
        auto& locator = container->locator();
        locator.registerInstance<UserSession>(session);
        auto sync = this->sync;
        locator.registerFactory<SyncEngine>([sync](ServiceLocator&) { return sync; });
        locator.registerInstance<UrlLauncher>(launcher);
        locator.registerInstance<ImagePicker>(picker);
        auto store = prefs.store;
        sync->readStored = [store] { return store->getString(QStringLiteral("settings")).value_or(QString()); };
        theme = std::make_unique<ThemeNotifier>(prefs.storage(), [] { return 12; });
        scope = std::make_unique<AppScope>(*container, *theme);
        scope->attachTo(window.get());
        window->resize(420, 720);
    }
    ~SettingsWindow()
    {
        window.reset();
        scope.reset();
    }
};
