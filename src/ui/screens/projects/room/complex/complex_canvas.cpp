/*
 * Draws the plan through PainterClass and turns mouse, wheel, trackpad and touch input into a
 * small set of callbacks. Mouse and single-finger input share pointerDown(), pointerMove() and
 * pointerUp(), which tell a tap from a drag. Pinches and the wheel have their own handlers, and
 * m_gestures switches dragging and zooming off while taps still work.
 */
#include "ui/screens/projects/room/complex/complex_canvas.h"

#include "l10n/app_localizations.h"

#include "core/complex/complex_worker.h"
#include "ui/screens/projects/room/complex/painter_class.h"
#include "ui/widgets/page.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>

// The worker is held by reference and must outlive the canvas. Handlers may be left empty; each is
// tested before it is called.
ComplexCanvas::ComplexCanvas(ComplexWorker& worker, Handlers handlers, QWidget* parent)
    : QWidget(parent)
    , m_worker(worker)
    , m_on(std::move(handlers))
{
    setObjectName(QStringLiteral("complexCanvas"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Qt no longer clears the background before a paint, so the painter has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void ComplexCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Theme theme = currentTheme(this);
    // The painter object lives for one paint only; the grid cache belongs to the canvas so that it
    // survives between paints.
    PainterClass(theme, m_worker, &m_gridCache, currentAppLocalizations(this)->unit_meters_short())
        .paint(painter, QSizeF(size()));
}

void ComplexCanvas::pointerDown(QPointF p)
{
    m_down = true;
    m_dragging = false;
    m_pressAt = p;
}

void ComplexCanvas::pointerMove(QPointF p)
{
    if (!m_down || !m_gestures)
        return;
    if (!m_dragging) {
        // Small movements still count as a tap: with a drag distance of 10, a move by (3, 4) gives
        // 7 and is ignored, one by (6, 5) gives 11 and starts the drag.
        if ((p - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        // Starts from the press point, not the current one, so the distance used up by the
        // threshold is not lost.
        if (m_on.dragStart)
            m_on.dragStart(m_pressAt);
    }
    if (m_on.dragUpdate)
        m_on.dragUpdate(p);
}

void ComplexCanvas::pointerUp(QPointF p)
{
    if (!m_down)
        return;
    m_down = false;
    if (m_dragging) {
        m_dragging = false;
        if (m_gestures && m_on.dragEnd)
            m_on.dragEnd();
        return;
    }
    if (m_on.tap)
        m_on.tap(p);
}

// Ends a drag in progress without reporting a tap.
void ComplexCanvas::cancelPointer()
{
    if (m_dragging && m_on.dragEnd)
        m_on.dragEnd();
    m_down = false;
    m_dragging = false;
}

void ComplexCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pointerDown(event->position());
    event->accept();
}

void ComplexCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // Move events carry no single button, so the set of held buttons is tested.
    if (event->buttons() & Qt::LeftButton)
        pointerMove(event->position());
    event->accept();
}

void ComplexCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pointerUp(event->position());
    event->accept();
}

void ComplexCanvas::wheelEvent(QWheelEvent* event)
{
    // Accepted even with gestures off, so the wheel does not scroll a parent.
    event->accept();
    if (!m_gestures || !m_on.wheel)
        return;
    m_on.wheel(wheelFactor(event->angleDelta().y()));
}

bool ComplexCanvas::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (!m_gestures)
            return true;
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_pinch = 1.0;
            if (m_on.scaleStart)
                m_on.scaleStart();
            break;
        case Qt::ZoomNativeGesture:
            // Each event brings a relative step, while scaleUpdate expects the factor since the
            // start: two steps of 0.1 give 1.21.
            m_pinch *= 1.0 + gesture->value();
            if (m_on.scaleUpdate)
                m_on.scaleUpdate(m_pinch);
            break;
        default:
            break;
        }
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(event);
        const auto& points = touch->points();
        if (event->type() == QEvent::TouchCancel) {
            cancelPointer();
            m_scaling = false;
            return true;
        }
        if (points.size() >= 2) {
            // Two fingers: zoom by their horizontal spread; a drag in progress ends.
            const double spread = std::abs(points[1].position().x() - points[0].position().x());
            if (!m_scaling) {
                if (m_dragging)
                    cancelPointer();
                // Forgets the press, so lifting the fingers causes no tap.
                m_down = false;
                m_scaling = true;
                m_startSpread = spread;
                if (m_gestures && m_on.scaleStart)
                    m_on.scaleStart();
            } else if (m_gestures && m_startSpread > 0.0 && m_on.scaleUpdate) {
                // A spread growing from 100 to 150 gives 1.5. Fingers that start exactly above
                // each other have spread 0 and report no zoom, which avoids a division by zero.
                m_on.scaleUpdate(spread / m_startSpread);
            }
            if (event->type() == QEvent::TouchEnd)
                m_scaling = false;
            return true;
        }
        if (points.isEmpty())
            return true;
        const QPointF p = points[0].position();
        if (m_scaling) {
            if (event->type() == QEvent::TouchEnd)
                m_scaling = false;
            return true; // the rest of a pinch is no drag
        }
        if (event->type() == QEvent::TouchBegin)
            pointerDown(p);
        else if (event->type() == QEvent::TouchUpdate)
            pointerMove(p);
        else
            pointerUp(p);
        return true;
    }
    default:
        return QWidget::event(event);
    }
}
