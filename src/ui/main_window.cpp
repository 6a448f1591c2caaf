#include "ui/main_window.h"

#include "ui/router/navigator.h"
#include "ui/widgets/haptic_tap_listener.h"
#include "ui/widgets/tour_overlay.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_navigator(new Navigator(this))
{
    setWindowTitle(QStringLiteral("TARVIK"));
    // Every page sits inside the tap wrapper.
    setCentralWidget(new HapticTapListener(m_navigator));
    setMinimumSize(360, 560);
    resize(1100, 760);
    // Esc is the keyboard's back action; it reaches here only when no dialog or
    // open popup took it. A guided tour over the page is closed first, as its skip
    // button closes it.
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(back, &QShortcut::activated, this, [this] {
        for (TourOverlay* tour : findChildren<TourOverlay*>())
            if (tour->isVisible()) {
                tour->skip();
                return;
            }
        m_navigator->backAction();
    });
    connect(m_navigator, &Navigator::leaveRequested, this, &QWidget::close);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) {
        m_navigator->backAction();
        event->accept();
        return;
    }
    QMainWindow::mouseReleaseEvent(event);
}

QSize MainWindow::firstSize(const QRect& availableArea)
{
    // The title bar and the frame the window manager adds around the window.
    constexpr int kFrameAllowance = 48;
    const QSize usual(1100, 760);
    if (availableArea.isEmpty())
        return usual;
    return QSize(std::clamp(availableArea.width() - 16, 360, usual.width()),
        std::clamp(availableArea.height() - kFrameAllowance, 560, usual.height()));
}

void MainWindow::fitToScreen()
{
    if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen())
        resize(firstSize(shown->availableGeometry()));
}

void MainWindow::start(const QString& initialRoute)
{
    m_navigator->pushNamedAndRemoveUntil(initialRoute, Navigator::removeAll());
}
