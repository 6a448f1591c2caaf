#pragma once

#include "core/sketch/v2_sketch_editor.h"
#include "ui/screens/projects/room/complex2/painter/v2_painter.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

// The painter configuration of the editor's present state (the canvas and, magnified,
// the drag lens).
V2PainterConfig painterConfigOf(const V2SketchEditor& editor);

// The drag lens: the sketch at 1.8 times the canvas zoom around the finger, with the
// lengths and angles of the walls being drawn or dragged. Ignores the pointer.
class V2DragLens : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 220;
    static constexpr int kHeight = 150;

    V2DragLens(const V2SketchEditor& editor, std::function<QString(const V2SketchEditor::LensValue&)> chipText,
        QWidget* parent = nullptr);
    QStringList chipTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const V2SketchEditor& m_editor;
    std::function<QString(const V2SketchEditor::LensValue&)> m_chipText;
    V2LabelCache m_labels;
};

// The sketch editor's canvas: paints the editor's sketch and turns pointer input into
// its gestures, and holds the overlays over the drawing (summary header, photo
// button, floating menu, drag lens, two-finger hint).
//
// The left button is one finger: a click is a tap, a press moved past the platform's
// start-drag distance a one-finger gesture. A middle- or right-button drag pans in
// every mode; the wheel zooms about the cursor, 1.1 a notch. A trackpad pinch or two
// touch fingers are a two-finger gesture.
class V2SketchCanvas : public QWidget {
    Q_OBJECT
public:
    V2SketchCanvas(V2SketchEditor& editor, QWidget* parent = nullptr);

    // The overlays the screen builds; the canvas places them.
    void setOverlays(QWidget* summary, QWidget* photoButton, QWidget* menu);
    void setLensChipText(std::function<QString(const V2SketchEditor::LensValue&)> chipText);
    // Re-places the overlays and shows or hides the lens and the hint; repaints.
    void refresh();

    V2DragLens* lens() const { return m_lens; }
    QWidget* twoFingerHint() const { return m_hint; }
    QLabel* twoFingerHintText() const { return m_hintText; }
    // The painter of the last paint (tests).
    const std::optional<V2Painter>& lastPainter() const { return m_lastPainter; }

    static double wheelFactor(int angleDelta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeOverlays();
    // Lays the editor's view out at the canvas's size (once shown).
    void layoutEditor();
    void pointerDown(QPointF p);
    void pointerMove(QPointF p);
    void pointerUp(QPointF p);
    bool touchEvent(QEvent* event);

    V2SketchEditor& m_editor;
    QPointer<QWidget> m_summary;
    QPointer<QWidget> m_photo;
    QPointer<QWidget> m_menu;
    V2DragLens* m_lens = nullptr;
    QWidget* m_hint = nullptr;
    QLabel* m_hintText = nullptr;
    std::optional<V2Painter> m_lastPainter;
    V2LabelCache m_labels;
    // The view was fitted by a layout and nobody has moved it since: a new canvas size
    // fits it anew, as the panels under the canvas take their height after the first
    // layout. The first press, wheel or gesture ends it.
    bool m_followSize = false;

    bool m_down = false;
    bool m_gesture = false;
    QPointF m_pressAt;
    bool m_panning = false;
    QPointF m_panFrom;
    bool m_pinching = false;
    bool m_pinchDone = false;
    double m_pinchSpread = 0.0;
    double m_nativeScale = 1.0;
};
