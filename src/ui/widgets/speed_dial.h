#pragma once

#include <QToolButton>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// A round add button that unfolds upward into labelled actions over a dimmed page.
// Choosing an action closes the dial, then runs the action after a short wait.
class SpeedDial : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedDial(QWidget* page, double dimOpacity = 0.5, QWidget* parent = nullptr);

    // Adds an action; returns its button (tests click it).
    QToolButton* addAction(const QString& iconName, std::function<void()> action);
    void setActionText(int index, const QString& text);
    // The button in a row of its own, at the row's end (for Page::setFloatingButton).
    QWidget* endAligned();
    // Read from the page's scope when an entry is tapped.
    int actionDelayMs() const;

    bool isOpen() const { return m_open; }
    void open();
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* m_page;
    QWidget* m_overlay;
    QVBoxLayout* m_actions;
    QList<QToolButton*> m_buttons;
    bool m_open = false;
};
