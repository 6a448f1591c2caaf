#pragma once

#include "fresh_preferences.h"
#include "seam_fakes.h"

#include "injection/app_container.h"
#include "ui/app_scope.h"
#include "ui/main_window.h"
#include "ui/router/navigator.h"
#include "ui/themes/theme_notifier.h"
#include "ui/widgets/page.h"

#include <QLabel>
#include <QTest>

#include <memory>

// The one window-in-a-scope of the screen tests: a main window inside a root scope
// over a container with private preferences, an in-memory credential store and a
// recording analytics sink. The seams named in `fakes` get the fakes below; a test
// window of a feature adds its own holders and fakes to `locator()`, which may be
// done after construction (holders are made on first use).
struct ScopedWindow {
    enum Fake : unsigned {
        Session = 1, // FakeUserSession
        Sync = 2, // RecordingSync
        Launcher = 4, // FakeUrlLauncher
        Picker = 8, // FakeImagePicker
        Country = 16, // FakeCountryService
    };

    FreshPreferences prefs;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<FakeUserSession> session = std::make_shared<FakeUserSession>();
    std::shared_ptr<RecordingSync> sync = std::make_shared<RecordingSync>();
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<FakeImagePicker> picker = std::make_shared<FakeImagePicker>();
    std::shared_ptr<FakeCountryService> country = std::make_shared<FakeCountryService>();
    std::unique_ptr<AppContainer> container;
    std::unique_ptr<ThemeNotifier> theme;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    explicit ScopedWindow(unsigned fakes, QSize size = QSize(420, 720))
    {
        PlatformServices services = prefs.services();
        services.analyticsSink = sink;
        container = std::make_unique<AppContainer>(services);
        ServiceLocator& found = locator();
        if (fakes & Session)
            found.registerInstance<UserSession>(session);
        if (fakes & Sync) {
            auto engine = sync;
            found.registerFactory<SyncEngine>([engine](ServiceLocator&) { return engine; });
        }
        if (fakes & Launcher)
            found.registerInstance<UrlLauncher>(launcher);
        if (fakes & Picker)
            found.registerInstance<ImagePicker>(picker);
        if (fakes & Country)
            found.registerInstance<CountryService>(country);
        theme = std::make_unique<ThemeNotifier>(prefs.storage(), [] { return 12; });
        scope = std::make_unique<AppScope>(*container, *theme);
        scope->attachTo(window.get());
        window->resize(size);
    }
    ScopedWindow(const ScopedWindow&) = delete;
    ScopedWindow& operator=(const ScopedWindow&) = delete;
    virtual ~ScopedWindow() { close(); }

    // Closes the window and then the scope (its holders end after their running
    // handlers). A feature window whose members those handlers use calls this first.
    void close()
    {
        window.reset();
        scope.reset();
    }

    ServiceLocator& locator() { return container->locator(); }
    Navigator* navigator() const { return window->navigator(); }
    Navigator* nav() const { return navigator(); }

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
    // The texts of the snack bars shown so far.
    QStringList snacks() const
    {
        QStringList texts;
        for (QLabel* label : window->findChildren<QLabel*>(QStringLiteral("snackBar")))
            texts << label->text();
        return texts;
    }
    // The text of the newest snack bar, waiting for one to appear.
    QString waitForSnack()
    {
        QString text;
        (void)QTest::qWaitFor(
            [&] {
                const QStringList shown = snacks();
                if (shown.isEmpty())
                    return false;
                text = shown.last();
                return true;
            },
            5000);
        return text;
    }
};
