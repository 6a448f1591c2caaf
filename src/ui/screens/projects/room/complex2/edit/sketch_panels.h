#pragma once

#include "core/sketch/v2_sketch.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RoomDataComplex2EditWidget;

// The bottom panels of the sketch editor's sketching, height and radius modes. Each
// follows the editor: it refreshes whenever the editor does.
namespace SketchPanels {
// The panel of `mode`; none for sizing and diagonal mode (the carousels).
QWidget* make(RoomDataComplex2EditWidget& editor, V2EditorMode mode);
} // namespace SketchPanels

// Sketching: the drawing hints, the wall count and Done, which closes the contour
// (from two walls on).
class SketchHintsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SketchHintsPanel(RoomDataComplex2EditWidget& editor);
    void refresh();
    QLabel* hint() const { return m_hint; }
    QLabel* subHint() const { return m_subHint; }
    QLabel* count() const { return m_count; }
    QPushButton* doneButton() const { return m_done; }

private:
    QPointer<RoomDataComplex2EditWidget> m_editor;
    QLabel* m_badge = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_subHint = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_done = nullptr;
};

// Height mode: the ceiling height as typed; each change shows in the summary at once.
class SketchHeightPanel : public QWidget {
    Q_OBJECT
public:
    explicit SketchHeightPanel(RoomDataComplex2EditWidget& editor);
    void refresh();
    QLineEdit* field() const { return m_field; }
    QToolButton* closeButton() const { return m_close; }

private:
    QPointer<RoomDataComplex2EditWidget> m_editor;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_label = nullptr;
    QLineEdit* m_field = nullptr;
    QToolButton* m_close = nullptr;
};

// Radius mode: the arc of the active wall. The field is refilled from the wall only
// when the wall or its radius changed elsewhere, so a text being typed stays.
class SketchRadiusPanel : public QWidget {
    Q_OBJECT
public:
    explicit SketchRadiusPanel(RoomDataComplex2EditWidget& editor);
    void refresh();
    QLabel* noWall() const { return m_noWall; }
    QLabel* title() const { return m_title; }
    QLineEdit* field() const { return m_field; }
    QToolButton* clearButton() const { return m_clear; }
    QAbstractButton* insideButton() const { return m_inside; }
    QAbstractButton* outsideButton() const { return m_outside; }
    QToolButton* closeButton() const { return m_close; }

private:
    V2Edge* activeEdge() const;
    void typed(const QString& text);
    void straighten();
    void bend(bool inside);

    QPointer<RoomDataComplex2EditWidget> m_editor;
    int m_syncedWall = -1;
    double m_syncedCm = 0.0;
    QWidget* m_body = nullptr;
    QLabel* m_noWall = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_label = nullptr;
    QLineEdit* m_field = nullptr;
    QToolButton* m_clear = nullptr;
    QAbstractButton* m_inside = nullptr;
    QAbstractButton* m_outside = nullptr;
    QToolButton* m_close = nullptr;
};
