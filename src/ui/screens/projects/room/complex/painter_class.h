#pragma once

#include "ui/themes/outline_colours.h"
#include "ui/themes/theme.h"

#include <QFont>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <utility>
#include <vector>

class ComplexWorker;
class QPainter;

// The sheet with its grid as last drawn, kept by the canvas between paints: the grid
// depends only on the size, the zoom and the colours, so a drag or a pan repaints the
// outline over the same picture.
struct OutlineGridCache {
    QPixmap picture;
    QSizeF size;
    double zoom = 0.0;
    QColor sheet;
    QColor grid;
};

// Draws the wall-based editor's canvas from its worker: the grid, the outline with
// its straight and bowed walls, the selected wall and its corner marks, the
// dimension chains with their labels and the summary line, the typed diagonals; in
// pencil mode the dot grid and the stroke instead. Made for one paint; everything is
// rebuilt from the worker's corners each time.
class PainterClass {
public:
    // One side of the bounding box that a dimension chain runs along.
    enum Side { Top = 0, Right = 1, Bottom = 2, Left = 3 };
    // Occupied intervals (low, high) of one row of labels, in screen pixels.
    using Row = std::vector<std::pair<double, double>>;
    using Rows = std::vector<Row>;

    // A dimension label as laid out in the last paint.
    struct Label {
        Side side;
        int row;
        QString text;
        QPointF anchor; // top-left corner, or the centre of a turned label
    };

    // With a cache the grid is drawn once and reused while it stays the same.
    // `metres` is the short name of a metre in the interface language; the summary
    // line writes its measures with it.
    PainterClass(const Theme& theme, ComplexWorker& worker, OutlineGridCache* gridCache = nullptr,
        QString metres = QStringLiteral("m"));

    void paint(QPainter& canvas, const QSizeF& size);

    // Whether the straight segment p → q stays clear of the outline's area (world
    // units): a thin triangle along it is intersected with the outline.
    static bool lineNotInPath(QPointF p, QPointF q, const QPainterPath& outline);
    // Puts the interval [a, b] in the first row where it overlaps nothing (touching
    // counts as free), adding a row when none is free; answers the row.
    static int reserveLabelRow(Rows& rows, double a, double b);

    // What the last paint laid out (tests and the screen read it).
    const QPainterPath& outlinePath() const { return m_outlinePath; }
    const std::array<std::vector<QPointF>, 4>& projections() const { return m_projections; }
    const std::vector<Label>& labels() const { return m_labels; }
    const QString& summaryText() const { return m_summary; }

private:
    void drawGrid();
    void drawGridOn(QPainter& c) const;
    bool drawBack();
    void drawActiveWall();
    void drawMeasurements();
    void drawDiagonals();
    void drawPencil();
    void drawSide(Side side, const std::vector<QPointF>& points);
    void paintVerticalLabel(const QString& text, double width, double height, QPointF centre);
    QPointF toScreen(QPointF world) const;

    const Theme& m_theme;
    OutlineColours m_colours;
    ComplexWorker& m_worker;
    OutlineGridCache* m_gridCache = nullptr;
    QPainter* m_canvas = nullptr;
    QSizeF m_size;
    double m_zoom = 1.0;
    QPointF m_pan;
    QFont m_labelFont;
    QPainterPath m_outlinePath; // world space
    std::array<std::vector<QPointF>, 4> m_projections;
    std::array<Rows, 4> m_rows;
    std::vector<Label> m_labels;
    QString m_summary;
    QString m_metres;
};
