#pragma once

#include "core/sketch/v2_sketch.h"
#include "ui/themes/sketch_colours.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QPen;

// Label pills drawn once and reused by later paints: turned text is rasterised anew
// on every paint otherwise. Owned by whoever paints repeatedly (the canvas, the lens).
class V2LabelCache {
public:
    // The pill of `text` on `background` at `devicePixelRatio`, turned by `angleDeg`
    // (to the half degree); the pill's centre is the image's centre.
    const QImage& label(
        const QString& text, const QColor& background, const QColor& ink, qreal devicePixelRatio, double angleDeg);
    int size() const { return static_cast<int>(m_images.size()); }

private:
    QHash<QString, QImage> m_images;
};

// What one paint of the sketch shows besides the sketch itself: the view transform
// (screen point = offset + scale · point in cm) and what the gestures and modes want
// marked. Made anew for every build of the canvas.
struct V2PainterConfig {
    double scale = 1.0; // screen pixels per centimetre
    QPointF offset; // screen position of the sketch's (0, 0)
    int activeWall = -1;
    std::optional<int> activeVertex; // the diagonal mode's start corner
    std::optional<V2Diagonal> diagonalPreview;
    std::optional<QPointF> draftEnd; // cm
    std::optional<double> draftAngle;
    std::optional<double> snapAngle; // absent when the draft is not snapped
    bool closingSnap = false;
    int selectedColumn = -1;
    int selectedProtrusion = -1;

    bool operator==(const V2PainterConfig&) const = default;
};

// Draws a sketch on the editor's canvas (and, magnified, in the drag lens): the grid,
// the ghost of the closing wall, the outline with its walls coloured by state,
// protrusions, columns, the draft, length labels, diagonals, corners and the first-use
// hint. Changes neither the sketch nor the configuration.
class V2Painter {
public:
    // A label as the last paint placed it (tests read them).
    struct Label {
        QString text;
        QColor background;
        QPointF centre;
        QRectF box; // the turned pill's bounding rectangle on the canvas
    };
    // How a wall was stroked.
    struct WallStroke {
        QColor colour;
        double width = 0.0;
    };

    static const QString kHint;

    // `labels`, when given, keeps the label pills between paints.
    V2Painter(const V2Sketch& sketch, V2PainterConfig config, V2LabelCache* labels = nullptr);

    void paint(QPainter& canvas, const QSizeF& size);
    // Whether the painting differs from `previous`'s: another sketch object or any
    // other configuration.
    bool shouldRepaint(const V2Painter& previous) const;

    const V2PainterConfig& config() const { return m_config; }
    // Centimetres as the canvas labels show them: metres in the shared perimeter format.
    static QString formatCm(double cm);

    // What the last paint drew.
    double gridStep() const { return m_gridStep; } // 0 when no grid
    bool ghostDrawn() const { return m_ghost; }
    bool hintDrawn() const { return m_hint; }
    bool guideRayDrawn() const { return m_guideRay; }
    int previewsDrawn() const { return m_previews; }
    int protrusionsDrawn() const { return m_protrusions; }
    const std::vector<WallStroke>& wallStrokes() const { return m_wallStrokes; }
    const std::vector<Label>& labels() const { return m_labels; }

private:
    QPointF toScreen(double x, double y) const;
    void drawGrid(const QSizeF& size);
    void drawGhostClosing();
    void drawShape();
    void drawProtrusions();
    void drawColumns();
    void drawDraftSegment();
    void drawWallLengthLabels(bool closedLabels);
    void drawSingleEdgeLabel(int i, QPointF p, QPointF q);
    void drawDiagonals();
    void drawVertices();
    void drawHint(const QSizeF& size);
    void drawRotatedLabel(QPointF centre, const QString& text, const QColor& background, double angleDeg);
    void drawDashedLine(QPointF a, QPointF b, const QPen& pen, double dash, double gap);
    static double uprightAngle(QPointF from, QPointF to);

    const V2Sketch* m_sketch;
    V2PainterConfig m_config;
    V2LabelCache* m_labelCache = nullptr;
    SketchColours m_colours;
    QPainter* m_canvas = nullptr;
    std::vector<QPointF> m_points; // cm
    int m_sign = -1;

    double m_gridStep = 0.0;
    bool m_ghost = false;
    bool m_hint = false;
    bool m_guideRay = false;
    int m_previews = 0;
    int m_protrusions = 0;
    std::vector<WallStroke> m_wallStrokes;
    std::vector<Label> m_labels;
};
