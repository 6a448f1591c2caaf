#pragma once

#include "core/services/sync_engine.h"
#include "ui/widgets/page.h"

#include <QPointer>

#include <memory>
#include <optional>

class AppBar;
class DrawerWidget;
class QLabel;
class QProgressBar;

// "sync_data": the waiting page of a long manual sync. It sends its one request to
// the root sync engine (once, however often the page is shown again), shows the
// engine's loading messages over an endless bar, and closes itself: at once on an
// error (its message in a red bar for 4 seconds), 500 ms after the works sync's end
// or a projects sync's complete state, and, when the engine ended the request with
// neither (a gate refused it), at once with "sync_not_available". While its request
// waits for another run to end, that run's states are not its own: it reads none of
// them. (Projects the server refused are told by the shell's notice, which stays.)
class SyncDataScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kCloseDelayMs = 500;
    static constexpr int kErrorMs = 4000;

    explicit SyncDataScreen(SyncRequest request, QWidget* parent = nullptr);

    void retranslate() override;

    const SyncRequest& request() const { return m_request; }
    QLabel* messageLabel() const { return m_message; }
    QProgressBar* progressBar() const { return m_progress; }
    DrawerWidget* drawer() const { return m_drawer; }
    bool sent() const { return m_sent; }
    bool closing() const { return m_closing; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void send();
    void onState();
    void onFinished(const QString& name);
    void onWaiting(const QString& name);
    void onStarted(const QString& name);
    void closeWithError(const QString& text);
    void showMessage();
    // The endless bar in the accent colour on a translucent light track.
    void paintBar();

    SyncRequest m_request;
    QPointer<SyncEngine> m_engine;
    std::shared_ptr<SyncEngine> m_engineHold;
    std::optional<QString> m_shown;
    bool m_sent = false;
    bool m_closing = false;
    bool m_waiting = false; // the request waits for another run: its states are that run's
    AppBar* m_bar = nullptr;
    DrawerWidget* m_drawer = nullptr;
    QLabel* m_message = nullptr;
    QProgressBar* m_progress = nullptr;
};
