/*
 * Derives pause and resume announcements from the state of the application and its windows. A
 * state change or a window event leads to evaluate(), which takes a snapshot of the windows;
 * decide() judges it without side effects, and report() announces only a real change.
 */
#include "core/services/app_lifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

AppLifecycle::AppLifecycle(QObject* parent)
    : QObject(parent)
{
}

void AppLifecycle::report(State state)
{
    if (state == m_state)
        return;
    // Stored before the signal, so a slot that asks state() sees the new value.
    m_state = state;
    if (state == State::Paused)
        Q_EMIT paused();
    else
        Q_EMIT resumed();
}

WindowLifecycle::WindowLifecycle(QObject* parent)
    : AppLifecycle(parent)
{
    // Without a QGuiApplication nothing is watched, and the state moves only through report().
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, &WindowLifecycle::evaluate);
        // A filter on the application sees the events of all its objects, hence the QWindow check
        // in eventFilter().
        app->installEventFilter(this);
    }
}

std::optional<AppLifecycle::State> WindowLifecycle::decide(
    Qt::ApplicationState appState, const QList<WindowLook>& windows)
{
    if (appState == Qt::ApplicationSuspended)
        return State::Paused;
    bool anyShown = false;
    for (const WindowLook& look : windows)
        anyShown = anyShown || (look.visible && !look.minimised);
    // No windows at all, as before the first one opens, says nothing; windows that exist but are
    // all hidden or minimised mean a pause.
    if (!anyShown)
        return windows.isEmpty() ? std::nullopt : std::optional<State>(State::Paused);
    if (appState == Qt::ApplicationActive)
        return State::Resumed;
    // A window is shown but the application is not active: a running program stays resumed, a
    // paused one stays paused.
    return std::nullopt;
}

bool WindowLifecycle::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Expose:
        if (qobject_cast<QWindow*>(watched))
            // After the window has taken its new state.
            QTimer::singleShot(0, this, &WindowLifecycle::evaluate);
        break;
    default:
        break;
    }
    return AppLifecycle::eventFilter(watched, event);
}

void WindowLifecycle::evaluate()
{
    QList<WindowLook> looks;
    const auto windows = QGuiApplication::topLevelWindows();
    for (const QWindow* window : windows) {
        // Pop-ups and tool tips do not make the program visible on their own.
        if (window->type() == Qt::Popup || window->type() == Qt::ToolTip)
            continue;
        looks << WindowLook {window->isVisible(), window->windowStates().testFlag(Qt::WindowMinimized)};
    }
    if (const auto state = decide(QGuiApplication::applicationState(), looks))
        report(*state);
}
