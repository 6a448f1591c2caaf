#include "ui/main_window.h"

#include "ui/router/navigator.h"

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_navigator(new Navigator(this))
{
    setWindowTitle(QStringLiteral("TARVIK"));
    setCentralWidget(m_navigator);
    setMinimumSize(360, 560);
    resize(1100, 760);
}

void MainWindow::start(const QString& initialRoute)
{
    m_navigator->pushNamedAndRemoveUntil(initialRoute, Navigator::removeAll());
}
