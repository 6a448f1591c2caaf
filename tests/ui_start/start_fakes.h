#pragma once

#include "../shell/shell_fixtures.h"

#include "core/services/app_lifecycle.h"
#include "core/services/country_service.h"
#include "core/services/push_store.h"
#include "core/services/sync_engine.h"
#include "core/services/user_session.h"
#include "injection/app_container.h"
#include "ui/app_scope.h"
#include "ui/main_window.h"
#include "ui/themes/theme_notifier.h"
#include "ui/widgets/push_popup.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <memory>
#include <stdexcept>

// The account holder, answering what the test sets.
struct FakeUserSession : UserSession {
    std::optional<UserEntity> user;
    bool restore = false;
    int inits = 0;
    int refreshes = 0;
    std::optional<UserEntity> currentUser() const override { return user; }
    bool restorePending() const override { return restore; }
    void init() override { ++inits; }
    void refresh() override { ++refreshes; }
    void announce(const QString& type = QStringLiteral("UserData"))
    {
        Q_EMIT stateChanged(UserSessionState {type, user});
    }
};

// A sync engine that records its requests; the test sets its state and ends them.
struct RecordingSyncEngine : SyncEngine {
    QStringList requests;
    QString state = QStringLiteral("SyncInitial");
    bool closed = false;
    void add(SyncRequest request) override
    {
        if (!closed)
            requests << request.name;
    }
    QString stateName() const override { return state; }
    bool isClosed() const override { return closed; }
    void close() override { closed = true; }
    void finish(const QString& name) { Q_EMIT requestFinished(name); }
};

struct FakePushStore : PushStore {
    std::optional<PushMessage> latest;
    int marks = 0;
    QCoro::Task<> markOlderThanLatestAsRead() override
    {
        ++marks;
        co_return;
    }
    QCoro::Task<std::optional<PushMessage>> getLatestUnreadPush() override
    {
        std::optional<PushMessage> copy = latest;
        co_return copy;
    }
};

struct RecordingPopup : PushPopup {
    QList<QString> shown;
    void show(QWidget*, const PushMessage& message) override { shown << message.uuid; }
};

// A country service that answers the given code, or fails when it is empty.
struct FakeCountryService : CountryService {
    QString code;
    explicit FakeCountryService(QString c)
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

// A country service that answers only once the test opens the gate.
class GatedCountryService : public QObject, public CountryService {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
    QCoro::Task<QString> getCountryCode() override
    {
        co_await qCoro(this, &GatedCountryService::opened);
        co_return QStringLiteral("RU");
    }
Q_SIGNALS:
    void opened();
};

// A window inside a root scope over a container with private preferences, whose
// account holder is the fake above.
struct ScopedWindow {
    FreshPreferences prefs;
    std::unique_ptr<AppContainer> container = std::make_unique<AppContainer>(prefs.services());
    std::shared_ptr<FakeUserSession> session = std::make_shared<FakeUserSession>();
    std::unique_ptr<ThemeNotifier> theme;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    ScopedWindow()
    {
        container->locator().registerInstance<UserSession>(session);
        container->locator().registerInstance<CountryService>(
            std::make_shared<FakeCountryService>(QStringLiteral("RU")));
        theme = std::make_unique<ThemeNotifier>(prefs.storage(), [] { return 12; });
        scope = std::make_unique<AppScope>(*container, *theme);
        scope->attachTo(window.get());
        window->resize(420, 720);
    }
    ~ScopedWindow()
    {
        window.reset();
        scope.reset();
    }
};
