#pragma once

#include <QObject>

#include <Qt>

#include <optional>

// Whether the program is in the foreground. Announces a pause when every window is
// minimised or hidden (or the application is suspended) and a resume at the first
// active, visible state after a pause. Losing the focus is no pause; the start is
// no resume.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    enum class State { Resumed, Paused };

    explicit AppLifecycle(QObject* parent = nullptr);

    State state() const { return m_state; }

    // Moves to `state`, announcing it when it differs from the current one. The
    // watcher calls it; tests call it to play a pause or a resume.
    void report(State state);

Q_SIGNALS:
    void paused();
    void resumed();

private:
    State m_state = State::Resumed;
};

// What a window looks like to the watcher.
struct WindowLook {
    bool visible = false;
    bool minimised = false;
};

// The watcher of this machine's windows and application state.
class WindowLifecycle : public AppLifecycle {
    Q_OBJECT
public:
    explicit WindowLifecycle(QObject* parent = nullptr);

    // Paused when suspended or when no window is visible and not minimised; resumed
    // only from the active state with such a window; otherwise unchanged (nullopt).
    static std::optional<State> decide(Qt::ApplicationState appState, const QList<WindowLook>& windows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void evaluate();
};
