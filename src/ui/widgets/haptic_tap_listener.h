#pragma once

#include <QWidget>

// Wraps the navigator (and so every page): shows its content unchanged and lets
// every pointer event reach it as it would without the wrapper. No feedback is
// played on the desktop.
class HapticTapListener : public QWidget {
    Q_OBJECT
public:
    explicit HapticTapListener(QWidget* content, QWidget* parent = nullptr);

    // The wrapped content (an empty zero-size box when none was given).
    QWidget* content() const { return m_content; }

private:
    QWidget* m_content;
};
