/*
 * Wraps each widget of the caller in a row with a handle and follows the drag through an event
 * filter on the handles. A press marks the row, a move that reaches another row updates the
 * bookkeeping and rebuilds the layout, and a release asks the bookkeeping for a report and hands
 * it to the callback. The rows stay in the caller's order in m_rows; the layout alone follows the
 * working order.
 */
#include "ui/widgets/reorderable_list_simple.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The toolkit's drag handle: three short bars.
class DragHandle : public QWidget {
public:
    explicit DragHandle(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(24, 24);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = palette().color(QPalette::Highlight);
        // The bars start at y 7, 11.5 and 16, each 16 wide and 2 high.
        for (int i = 0; i < 3; ++i)
            p.fillRect(QRectF(4, 7 + i * 4.5, 16, 2), colour);
    }
};

// The key is the widget's address, which workingOrder() casts back, so a key may be used as a
// widget only while that widget lives.
ReorderBookkeeping::Key keyOf(const QWidget* child)
{
    return reinterpret_cast<ReorderBookkeeping::Key>(child);
}

} // namespace

ReorderableItemSimple::ReorderableItemSimple(QWidget* child, QWidget* parent)
    : QFrame(parent)
    , m_child(child)
    , m_handle(new DragHandle(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 10, 8);
    layout->addWidget(child, 1);
    layout->addWidget(m_handle);
    setDragging(false);
}

void ReorderableItemSimple::setDragging(bool dragging)
{
    // Every other row sits on the surface between two divider lines; the dragged row
    // is lifted on the surface without borders.
    setFrameShape(dragging ? QFrame::NoFrame : QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(dragging ? QPalette::Midlight : QPalette::AlternateBase);
}

ReorderableListSimple::ReorderableListSimple(
    OnReorder onReorder, int bottomSpace, ReorderableListSimpleSide, QWidget* parent)
    : QScrollArea(parent)
    , m_onReorder(std::move(onReorder))
    , m_content(new QWidget(this))
    , m_layout(new QVBoxLayout(m_content))
{
    m_layout->setContentsMargins(0, 0, 0, bottomSpace);
    m_layout->setSpacing(0);
    setWidget(m_content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

void ReorderableListSimple::setChildren(const QList<QWidget*>& children)
{
    // Cleared first, so that a late move or release from an old handle finds no drag and reports
    // nothing.
    m_dragged = nullptr;
    for (ReorderableItemSimple* row : m_rows) {
        // Children the caller passes again move to new rows; the others go with
        // their old row.
        if (children.contains(row->child()))
            row->child()->setParent(m_content);
        // Deletion waits for the event loop, so the row is hidden at once. The wait matters when
        // onReorder calls this method: the old handle is then still delivering its release event.
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    m_children = children;
    QList<ReorderBookkeeping::Key> keys;
    for (QWidget* child : children) {
        auto* row = new ReorderableItemSimple(child, m_content);
        row->handle()->installEventFilter(this);
        m_rows << row;
        keys << keyOf(child);
    }
    m_bookkeeping.reset(keys);
    layOut();
}

QList<QWidget*> ReorderableListSimple::workingOrder() const
{
    QList<QWidget*> order;
    for (ReorderBookkeeping::Key key : m_bookkeeping.workingOrder())
        order << reinterpret_cast<QWidget*>(key);
    return order;
}

QWidget* ReorderableListSimple::firstHandle() const
{
    return m_rows.isEmpty() ? nullptr : m_rows.first()->handle();
}

void ReorderableListSimple::layOut()
{
    // Deleting a layout item leaves its widget alive, so the rows survive and are added again
    // below; the old stretch goes with its item.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    for (QWidget* child : workingOrder())
        for (ReorderableItemSimple* row : m_rows)
            if (row->child() == child)
                m_layout->addWidget(row);
    // Takes up the spare height, so that a short list stays at the top.
    m_layout->addStretch();
}

// The bottom edge is excluded: with rows at 0 to 50 and 50 to 100, y 50 belongs to the second.
// Above or below the rows the result is null.
ReorderableItemSimple* ReorderableListSimple::rowAt(int contentY) const
{
    for (ReorderableItemSimple* row : m_rows)
        if (contentY >= row->y() && contentY < row->y() + row->height())
            return row;
    return nullptr;
}

bool ReorderableListSimple::eventFilter(QObject* watched, QEvent* event)
{
    auto* handle = qobject_cast<QWidget*>(watched);
    auto* row = handle ? qobject_cast<ReorderableItemSimple*>(handle->parentWidget()) : nullptr;
    // QScrollArea watches its own content widget through this same filter, so events that are not
    // a handle's must reach the base class.
    if (!row)
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragged = row;
        row->setDragging(true);
        return true;
    case QEvent::MouseMove:
        if (m_dragged) {
            // The event's position is relative to the handle, while rowAt() compares with row
            // positions in the content widget.
            const QPoint inContent = handle->mapTo(m_content, static_cast<QMouseEvent*>(event)->position().toPoint());
            ReorderableItemSimple* over = rowAt(inContent.y());
            if (over && over != m_dragged) {
                m_bookkeeping.move(keyOf(m_dragged->child()), keyOf(over->child()));
                layOut();
            }
            // Scrolls along with the drag, keeping 40 pixels above and below the pointer in view.
            ensureVisible(inContent.x(), inContent.y(), 0, 40);
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (m_dragged) {
            QPointer<ReorderableItemSimple> dragged = m_dragged;
            // The drag is over before the callback runs, so the callback may replace the rows with
            // setChildren().
            m_dragged = nullptr;
            dragged->setDragging(false);
            if (const auto report = m_bookkeeping.end(keyOf(dragged->child())); report && m_onReorder)
                m_onReorder(report->first, report->second);
        }
        return true;
    default:
        return QScrollArea::eventFilter(watched, event);
    }
}
