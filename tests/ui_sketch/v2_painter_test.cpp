// The sketch painter: what it draws for each state of a sketch and its configuration.
#include "core/helpers/number_helper.h"
#include "sketch_shapes.h"
#include "ui/screens/projects/room/complex2/painter/v2_painter.h"
#include "ui/themes/sketch_colours.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using SketchShapes::rectangle;
using SketchShapes::wall;

// The canvas is declared after the image, so it ends before the image it paints on is destroyed.
// The painter goes back by value because the tests read what paint() recorded in it, not the
// pixels.
V2Painter painted(const V2Sketch& sketch, V2PainterConfig config, QSize size = {800, 600})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&image);
    V2Painter painter(sketch, std::move(config));
    painter.paint(canvas, QSizeF(size));
    return painter;
}

V2PainterConfig at(double scale)
{
    V2PainterConfig config;
    config.scale = scale;
    config.offset = {100, 100};
    return config;
}

bool hasLabel(const V2Painter& p, const QString& text)
{
    for (const V2Painter::Label& label : p.labels()) {
        if (label.text == text)
            return true;
    }
    return false;
}

} // namespace

TEST(SketchPainter, EmptySketchGridCornerAndHint)
{
    const V2Sketch empty;
    const V2Painter p = painted(empty, at(0.7));
    // 35 px at scale 0.7 is a grid of 50 cm. The same grid at 0.119 would be 5.95 px apart, and
    // the step is then 0.
    EXPECT_DOUBLE_EQ(p.gridStep(), 35.0);
    EXPECT_TRUE(p.hintDrawn());
    V2PainterConfig withVertex = at(0.7);
    // Vertex 0 counts as active although the sketch has no walls: the hint goes by whether the
    // value is set, not by its being non-zero.
    withVertex.activeVertex = 0;
    EXPECT_FALSE(painted(empty, withVertex).hintDrawn());
    EXPECT_EQ(painted(empty, at(0.119)).gridStep(), 0.0);
}

TEST(SketchPainter, GhostClosingEdgeOnlyFromTwoWalls)
{
    V2Sketch open;
    open.edges = {wall(0, 400)};
    EXPECT_FALSE(painted(open, at(1)).ghostDrawn());
    open.edges.push_back(wall(90, 300));
    EXPECT_TRUE(painted(open, at(1)).ghostDrawn());
    // The rectangle already closes, so having two or more walls does not by itself call for a
    // ghost.
    EXPECT_FALSE(painted(rectangle(), at(1)).ghostDrawn());
}

TEST(SketchPainter, UnconfirmedWallsAreAmberAndMarked)
{
    const SketchColours colours = SketchColours::standard();
    V2Sketch sketch = rectangle();
    // The label below still reads 400, so that figure cannot come from the field cleared here.
    // Index 2 is labelled as wall 3.
    sketch.edges[2].lengthCm.reset();
    const V2Painter p = painted(sketch, at(1));
    ASSERT_EQ(p.wallStrokes().size(), 4u);
    EXPECT_EQ(p.wallStrokes()[2].colour, colours.unconfirmed);
    EXPECT_EQ(p.wallStrokes()[2].width, 4);
    EXPECT_EQ(p.wallStrokes()[0].colour, colours.wall);
    const QString third = QStringLiteral("3: ") + V2Painter::formatCm(400) + QStringLiteral("  ?");
    EXPECT_TRUE(hasLabel(p, third));
    V2PainterConfig active = at(1);
    // Being active outranks being unconfirmed for colour and width (accent and 5 instead of amber
    // and 4), while the label keeps its question mark.
    active.activeWall = 2;
    const V2Painter q = painted(sketch, active);
    EXPECT_EQ(q.wallStrokes()[2].colour, colours.accent);
    EXPECT_EQ(q.wallStrokes()[2].width, 5);
    EXPECT_TRUE(hasLabel(q, third));
}

TEST(SketchPainter, ShortWallsLoseTheirLabels)
{
    V2Sketch sketch = rectangle();
    // Opposite walls are shortened together so the shape still closes. At scale 2 they are 50 px
    // long and get their labels back.
    sketch.edges[1] = wall(90, 25);
    sketch.edges[3] = wall(270, 25);
    EXPECT_EQ(painted(sketch, at(1)).labels().size(), 2u); // 25 px walls: no label
    EXPECT_EQ(painted(sketch, at(2)).labels().size(), 4u);
}

TEST(SketchPainter, DraftLabelAndGuideRay)
{
    V2Sketch sketch;
    V2PainterConfig snapped = at(1);
    snapped.draftEnd = QPointF(0, 200);
    snapped.draftAngle = 90;
    snapped.snapAngle = 90;
    const V2Painter p = painted(sketch, snapped);
    EXPECT_TRUE(p.guideRayDrawn());
    EXPECT_TRUE(hasLabel(p, V2Painter::formatCm(200) + QStringLiteral("  90°")));
    V2PainterConfig loose = snapped;
    loose.snapAngle.reset();
    // This end lies hypot(12.2, 199.6), about 199.97 cm, away at roughly 93.5°. Without a snap
    // angle the label carries the length alone, even though draftAngle is set.
    loose.draftEnd = QPointF(-12.2, 199.6);
    loose.draftAngle = 93.5;
    const V2Painter q = painted(sketch, loose);
    EXPECT_FALSE(q.guideRayDrawn());
    EXPECT_TRUE(hasLabel(q, V2Painter::formatCm(std::hypot(12.2, 199.6))));
}

TEST(SketchPainter, PreviewOfAStoredDiagonalIsDrawnOnce)
{
    V2Sketch sketch = rectangle();
    sketch.diagonals = {{0, 2, 500.0}};
    V2PainterConfig config = at(1);
    // The preview has no length, so it is matched to the stored diagonal by its vertices 0 and 2.
    // The pair 1 and 3 has no stored match and is drawn.
    config.diagonalPreview = V2Diagonal {0, 2, std::nullopt};
    const V2Painter p = painted(sketch, config);
    EXPECT_EQ(p.previewsDrawn(), 0);
    EXPECT_TRUE(hasLabel(p, QStringLiteral("D ") + V2Painter::formatCm(500)));
    config.diagonalPreview = V2Diagonal {1, 3, std::nullopt};
    EXPECT_EQ(painted(sketch, config).previewsDrawn(), 1);
}

TEST(SketchPainter, ProtrusionsOnExistingWallsOnly)
{
    V2Sketch sketch = rectangle();
    sketch.protrusions = {V2Protrusion {3, 10, 50, 30, 10, true}, V2Protrusion {4, 10, 50, 30, 10, true}};
    EXPECT_EQ(painted(sketch, at(1)).protrusionsDrawn(), 1); // the closing wall's, not the one beyond
}

TEST(SketchPainter, ArcLabelAndRepaintRule)
{
    V2Sketch sketch = rectangle();
    sketch.edges[0].radiusCm = 50;
    sketch.edges[0].inside = true;
    const V2Painter p = painted(sketch, at(1));
    EXPECT_TRUE(hasLabel(p,
        QStringLiteral("1: ") + V2Painter::formatCm(400) + QStringLiteral("  ⌒") + V2Painter::formatCm(50)
            + QStringLiteral("↺")));
    const V2Painter same(sketch, at(1));
    EXPECT_FALSE(same.shouldRepaint(V2Painter(sketch, at(1))));
    EXPECT_TRUE(same.shouldRepaint(V2Painter(sketch, at(1.5))));
    // Equal content is not enough to skip a repaint: the painters are compared by which sketch
    // object they were given.
    const V2Sketch copy = sketch;
    EXPECT_TRUE(same.shouldRepaint(V2Painter(copy, at(1))));
}
