#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <cstdio>

// For the start-up bench (bench/startup_time.sh): prints "first window shown" once a
// shown window's first frame has been drawn and handed to the display, that is once
// the display has mapped and exposed it. The program and the bench's reference
// windows report through this one helper, so that each is timed to the same point.
// Header-only: the reference windows link nothing of the program.
class FirstFrameReport : public QObject {
public:
    // `window` must be shown (it then has its native window).
    static void watch(QWidget* window)
    {
        QWindow* native = window->windowHandle();
        if (!native)
            return;
        native->installEventFilter(new FirstFrameReport(native));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* native = static_cast<QWindow*>(watched);
        if (event->type() != QEvent::Expose || !native->isExposed())
            return false;
        // The window paints and flushes its frame while it handles the expose; handled
        // here first, so that the line follows the frame rather than precedes it.
        native->removeEventFilter(this);
        watched->event(event);
        std::fputs("first window shown\n", stdout);
        std::fflush(stdout);
        deleteLater();
        return true;
    }

private:
    explicit FirstFrameReport(QObject* parent)
        : QObject(parent)
    {
    }
};
