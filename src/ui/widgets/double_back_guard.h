#pragma once

#include <QLabel>
#include <QPointer>

class QWidget;

// Guards a list page against leaving on one stray back action: the first back only
// shows "tap to exit" for 4 seconds, a second one while it shows leaves. A page
// holds one and asks it from its willPop(); on the navigator's only page a
// confirmed back closes the program.
class DoubleBackGuard {
public:
    static constexpr int kShowMs = 4000;

    // False (and the snack bar shown over `anchor`'s window) on a first back
    // action; true on a second one while the snack bar still shows.
    bool tryLeave(QWidget* anchor);

private:
    QPointer<QLabel> m_shown;
};
