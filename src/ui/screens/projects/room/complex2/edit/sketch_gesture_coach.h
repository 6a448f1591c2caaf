#pragma once

#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// The gesture coach's demonstration at a moment t of its loop (0 … 1 over 2800 ms):
// where each finger stands (relative to the middle of the demonstration) and how
// much of it shows.
struct GestureCoachFrame {
    double oneFingerOpacity = 0.0;
    QPointF oneFinger;
    double panOpacity = 0.0;
    QPointF pan; // the middle of the two fingers
    double pinchOpacity = 0.0;
    double pinchSpread = 38.0; // pixels between the two fingers
};

namespace GestureCoachDemo {
constexpr int kPeriodMs = 2800;
// The ease-in-out curve of every movement.
double ease(double progress);
GestureCoachFrame frameAt(double t);
} // namespace GestureCoachDemo

// The moving part of the coach: the small drawing on its card with the fingers over
// it, shown at a given moment of the loop.
class GestureCoachDemoView : public QWidget {
public:
    explicit GestureCoachDemoView(QWidget* parent = nullptr);
    void setProgress(double t);
    double progress() const { return m_t; }
    QSize sizeHint() const override { return {300, 260}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_t = 0.0;
    QPixmap m_icon; // the touch drawing, white
};

// The full-size coach over the sketch editor, shown the first time the editor is
// opened: the three canvas gestures, demonstrated in a 2800 ms loop, and a button
// that closes it. It keeps to its parent's size and takes every pointer event.
class SketchGestureCoach : public QWidget {
    Q_OBJECT
public:
    // Milliseconds of a steady clock; the loop's moment is read from it.
    using Clock = std::function<qint64()>;

    explicit SketchGestureCoach(QWidget* parent, Clock clock = {});

    void setClock(Clock clock);
    // Starts the loop from its beginning; stop() freezes it.
    void start();
    void stop();
    bool isRunning() const;
    // The moment of the loop now, 0 … 1.
    double progress() const;
    GestureCoachDemoView* demo() const { return m_demo; }
    QPushButton* closeButton() const { return m_button; }

Q_SIGNALS:
    // "Понятно" was pressed.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void tick();
    void fitText();

    Clock m_clock;
    qint64 m_startedAt = 0;
    QTimer* m_timer = nullptr;
    GestureCoachDemoView* m_demo = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_button = nullptr;
};
