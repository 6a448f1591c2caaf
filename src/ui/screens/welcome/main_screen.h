#pragma once

#include "ui/widgets/page.h"

#include <QCoroTask>

#include <functional>

class AppBar;
class DrawerWidget;
class QLabel;

// The splash ("/"): the logo while, after one second, it decides where the user
// lands: the welcome slides, the project list or the first-project wizard.
class MainScreen : public Page {
    Q_OBJECT
public:
    using ProjectCounter = std::function<QCoro::Task<qint64>()>;

    // Without a counter the projects are counted by the project list's holder.
    explicit MainScreen(ProjectCounter countProjects = {}, int delayMs = 1000, QWidget* parent = nullptr);

    void retranslate() override;
    DrawerWidget* drawer() const { return m_drawer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> route();
    QCoro::Task<qint64> countProjects();

    ProjectCounter m_countProjects;
    int m_delayMs;
    bool m_started = false;
    AppBar* m_bar = nullptr;
    DrawerWidget* m_drawer = nullptr;
    QLabel* m_loading = nullptr;
};
