/*
 * Makes a plain widget clickable by hanging an event filter on it, which waits for mouse releases
 * and runs the stored action.
 */
#include "ui/widgets/click_action.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

namespace {

class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* release = static_cast<QMouseEvent*>(event);
            const auto* widget = qobject_cast<QWidget*>(watched);
            // A press dragged off the widget and released elsewhere is no click.
            if (release->button() == Qt::LeftButton && widget
                && widget->rect().contains(release->position().toPoint())) {
                m_action();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

void onClick(QWidget* widget, std::function<void()> action)
{
    // The filter is the widget's child and dies with it. Each further call adds another filter; Qt
    // asks the one installed last first, and its true return keeps the click from the earlier
    // ones.
    widget->installEventFilter(new ClickFilter(widget, std::move(action)));
}
