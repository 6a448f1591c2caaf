#pragma once

#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QString>

class Navigator;

// The program's one window: its whole content is the navigator's stack of pages.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    Navigator* navigator() const { return m_navigator; }

    // Opens the first route ("welcome" or "/") as the only page.
    void start(const QString& initialRoute);

    // The first size of the program's window: the usual 1100 × 760, made smaller
    // where the screen's free area (without panels, less room for the title bar)
    // cannot hold it, and never below the window's least size.
    static QSize firstSize(const QRect& availableArea);
    // Gives the window its first size on the screen it opens on.
    void fitToScreen();

protected:
    // The mouse's back button is a back action.
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Navigator* m_navigator = nullptr;
};
