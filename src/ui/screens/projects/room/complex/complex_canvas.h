#pragma once

#include "ui/screens/projects/room/complex/painter_class.h"

#include <QPointF>
#include <QWidget>

#include <functional>

class ComplexWorker;

// The drawing surface of the wall-based editor: paints the worker's outline and
// turns the pointer into the editor's gestures. A left-button drag (or one finger)
// is the one-pointer gesture, a click (or a short touch) the tap; the wheel zooms
// (towards the user 0.9, anything else, horizontal included, 1.1); a trackpad
// pinch or two fingers zoom by their horizontal spread. While gestures are off only
// taps go through.
class ComplexCanvas : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(QPointF)> dragStart;
        std::function<void(QPointF)> dragUpdate;
        std::function<void()> dragEnd;
        std::function<void(QPointF)> tap;
        std::function<void()> scaleStart;
        std::function<void(double)> scaleUpdate; // spread now / spread at the start
        std::function<void(double)> wheel; // 0.9 or 1.1
    };

    ComplexCanvas(ComplexWorker& worker, Handlers handlers, QWidget* parent = nullptr);

    // Off while the user picks a diagonal's corners: drags, zoom and wheel do nothing.
    void setGesturesEnabled(bool on) { m_gestures = on; }
    bool gesturesEnabled() const { return m_gestures; }

    // The factor a wheel turn zooms by.
    static double wheelFactor(int verticalAngleDelta) { return verticalAngleDelta < 0 ? 0.9 : 1.1; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void pointerDown(QPointF p);
    void pointerMove(QPointF p);
    void pointerUp(QPointF p);
    void cancelPointer();

    ComplexWorker& m_worker;
    OutlineGridCache m_gridCache;
    Handlers m_on;
    bool m_gestures = true;
    bool m_down = false;
    bool m_dragging = false;
    QPointF m_pressAt;
    bool m_scaling = false;
    double m_startSpread = 0.0;
    double m_pinch = 1.0;
};
