#pragma once

#include <QMainWindow>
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

protected:
    // The mouse's back button is a back action.
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Navigator* m_navigator = nullptr;
};
