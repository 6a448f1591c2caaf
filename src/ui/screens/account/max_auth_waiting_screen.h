#pragma once

#include "bloc/user/user_bloc.h"
#include "domain/entities/max_auth_session_entity.h"
#include "ui/widgets/page.h"

#include <memory>

class AppBar;
class QLabel;
class QPushButton;
class QTimer;

// Waits while the user confirms the sign-in in the messenger: opens the bot chat,
// polls the session every 2 seconds while the program is in the foreground, and
// moves on when the server reports the session completed or in need of an SMS code.
class MaxAuthWaitingScreen : public Page {
    Q_OBJECT
public:
    explicit MaxAuthWaitingScreen(MaxAuthSessionEntity session, QWidget* parent = nullptr);
    ~MaxAuthWaitingScreen() override;
    void retranslate() override;

    const MaxAuthSessionEntity& session() const { return m_session; }
    QString statusText() const;
    QString title() const;
    bool isPolling() const;
    QPushButton* smsButton() const { return m_sms; }

    void pollNow();
    void openMaxAgain();
    void startSmsFallback();

private:
    void start();
    void startPolling();
    void openMaxIfNeeded();
    void onState();
    void present(const MaxAuthSessionEntity& session);
    void logFallback(const QString& reason);

    std::shared_ptr<UserBloc> m_bloc;
    bool m_started = false;
    MaxAuthSessionEntity m_session;
    QTimer* m_poll = nullptr;
    bool m_linkOpened = false;
    bool m_smsFallbackStarted = false;
    bool m_phoneSharedSent = false;
    bool m_fallbackSent = false;

    AppBar* m_bar = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_phone = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_sms = nullptr;
};
