#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppLifecycle;
class MonotonicClock;
class PushPopup;
class PushStore;
class QWidget;
class SyncEngine;
class UserSession;
struct UserSessionState;

// The root's background work: a full sync every period once a user is known, none
// while the program is paused, and on every return to the foreground a refresh of
// the account, a push download and at most one pop-up of the newest unread message.
class BackgroundSync : public QObject {
    Q_OBJECT
public:
    struct Periods {
        int timerMs = 20000; // between ticks; the first tick is one period after the start
        int minimumSpacingMs = 2000; // between two full syncs asked for by the shell (whole seconds)
        int pushWaitMs = 2000; // between the push download request and the unread check
        int popupWaitMs = 500; // between finding an unread message and showing it
    };

    struct Seams {
        UserSession& user;
        std::shared_ptr<SyncEngine> engine; // the root's own engine
        std::function<std::shared_ptr<SyncEngine>()> makeEngine; // a new engine for pushes
        std::function<std::shared_ptr<PushStore>()> pushStore;
        PushPopup& popup;
        AppLifecycle& lifecycle;
        MonotonicClock& clock;
        std::function<QWidget*()> navigator; // the navigator, or null when there is none
        Periods periods;
    };

    explicit BackgroundSync(Seams seams, QObject* parent = nullptr);
    ~BackgroundSync() override;

    // Listens to the account holder and asks it to load the stored user.
    void initState();
    // Stops the timer; nothing runs afterwards.
    void dispose();

    bool timerStarted() const { return m_timerStarted; }
    bool popupShownThisPeriod() const { return m_popupFlag; }

    void startTimer();
    void stopTimer();
    void checkAndStartSync();

private:
    void onUserState(const UserSessionState& state);
    void onTick();
    void onPaused();
    void onResumed();
    QCoro::Task<> loadPushesAndCheckUnread();
    QCoro::Task<> checkAndShowUnreadPush();
    void endWhenPushesLoaded(std::shared_ptr<SyncEngine> engine);
    // A full sync that stopped on something only the user can mend (a full disk) says
    // so once, until a full sync ends well again.
    void onEngineState();
    // Projects an upload left out because the server refused them for good are told in
    // a notice that stays until the user closes it; refusals told while it is open join
    // it. The engine tells each refusal once, so the notice comes once per refusal.
    void showRefused(const QStringList& tooLarge, const QStringList& notAccepted);

    Seams m_seams;
    QTimer* m_timer = nullptr;
    bool m_timerStarted = false;
    std::optional<qint64> m_lastSyncStartMs;
    bool m_popupFlag = false;
    bool m_disposed = false;
    bool m_stopShown = false;
    QPointer<QWidget> m_refusedNotice;
    QStringList m_refusedTooLarge; // the titles the open notice names
    QStringList m_refusedNotAccepted;
    // Push engines whose download still runs; each is closed once it ends.
    std::vector<std::shared_ptr<SyncEngine>> m_pushEngines;
};
