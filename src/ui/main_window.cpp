#include "ui/main_window.h"

#include "ui/router/navigator.h"
#include "ui/widgets/haptic_tap_listener.h"

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_navigator(new Navigator(this))
{
    setWindowTitle(QStringLiteral("TARVIK"));
    // Every page sits inside the tap wrapper.
    setCentralWidget(new HapticTapListener(m_navigator));
    setMinimumSize(360, 560);
    resize(1100, 760);
}

void MainWindow::start(const QString& initialRoute)
{
    m_navigator->pushNamedAndRemoveUntil(initialRoute, Navigator::removeAll());
}
