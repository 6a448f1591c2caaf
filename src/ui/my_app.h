#pragma once

#include "core/services/app_startup.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class AppContainer;
class AppScope;
class BackgroundSync;
class PushPopup;
#include "ui/main_window.h"
#include "ui/themes/theme_notifier.h"
class UpdateChecker;
struct UpdateInfo;

// The root of the interface: owns the root scope (feature holders, theme notifier,
// company-details provider, catalogue of the current locale) and the main window
// whose navigator opens "welcome" when no user was stored and "/" otherwise. The
// window follows the theme notifier, the locale follows setLocale. From
// startBackgroundSync() to its end it runs the background sync of the signed-in user.
class MyApp : public QObject {
    Q_OBJECT
public:
    MyApp(AppContainer& container, StartupResult startup, ThemeNotifier& themeNotifier,
        UpdateChecker* updateChecker = nullptr, QObject* parent = nullptr);
    ~MyApp() override;

    // showWindow() and then startBackgroundSync().
    void start();
    // Builds the window, applies the theme, opens the first route and shows it; a
    // newer version found before the window existed is announced then.
    void showWindow();
    // The background sync of the signed-in user, until the end; started once the
    // database has passed its check (the program's start shows the window before).
    void startBackgroundSync();

    // Switches the interface language at once.
    void setLocale(const QString& languageCode);

    // How long a theme change takes to fade in.
    static constexpr int kThemeFadeMs = 200;

    AppScope* scope() const { return m_scope; }
    MainWindow* window() const { return m_window.data(); }
    BackgroundSync* backgroundSync() const { return m_backgroundSync.get(); }
    QString initialRoute() const { return m_startup.initialRoute(); }

private:
    void applyTheme();
    void showUpdateNotice(const UpdateInfo& info);
    // The notice of the copies that keep edits made here; it stays until closed.
    void showKeptCopies(const QStringList& copies);

    StartupResult m_startup;
    QPointer<ThemeNotifier> m_themeNotifier;
    AppScope* m_scope = nullptr;
    QPointer<MainWindow> m_window;
    QPointer<UpdateChecker> m_updateChecker;
    AppContainer& m_container;
    std::unique_ptr<PushPopup> m_pushPopup;
    std::unique_ptr<BackgroundSync> m_backgroundSync;
    QPointer<QWidget> m_keptCopiesNotice;
    QStringList m_keptCopiesTold; // the titles the open notice names
};
