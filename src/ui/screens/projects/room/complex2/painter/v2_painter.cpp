/*
 * Draws a sketch held in centimetres onto a QPainter in one pass. paint() resolves the vertices
 * once into m_points and the outside direction into m_sign, then calls the draw methods from the
 * bottom layer to the top. Those methods depend on that state and on m_canvas, which is set only
 * for the length of paint(), so they cannot be called on their own. Positions go through
 * toScreen(), while line widths, dots and labels are in pixels and keep their size at any zoom.
 * Along the way the pass records what it drew, and V2LabelCache keeps rendered label images from
 * one paint to the next.
 */
#include "ui/screens/projects/room/complex2/painter/v2_painter.h"

#include "core/services/interface_texts.h"
#include "l10n/app_localizations.h"

#include "core/helpers/number_helper.h"
#include "core/sketch/v2_geometry.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A grid line every half metre, dropped once the lines would be less than 6 pixels apart, which is
// below a scale of 0.12.
constexpr double kGridCm = 50.0;
constexpr double kMinGridPx = 6.0;
constexpr double kMinLabelPx = 30.0;
constexpr double kArcRadiusMin = 0.001;

QPen roundPen(const QColor& colour, double width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QFont pixelFont(int pixels, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

} // namespace

const QString V2Painter::kHint = QStringLiteral("Коснитесь экрана и потяните, чтобы создать первую стену");

// Returns the label as an image already turned, rendering it only on the first request. The
// reference points into m_images, which a later call may clear, so it is to be used before the
// next call.
const QImage& V2LabelCache::label(
    const QString& text, const QColor& background, const QColor& ink, qreal devicePixelRatio, double angleDeg)
{
    // Rounding to half degrees lets nearly equal angles share an image: 12.3 degrees becomes 25
    // halves and is drawn at 12.5.
    const int halfDegrees = static_cast<int>(std::lround(angleDeg * 2.0));
    // The key holds what tells one image from another. The ink is left out, which relies on
    // drawRotatedLabel() passing the same ink colour for its labels.
    const QString key = text + QLatin1Char('\n') + background.name(QColor::HexArgb) + QLatin1Char('\n')
        + QString::number(devicePixelRatio) + QLatin1Char('\n') + QString::number(halfDegrees);
    auto found = m_images.constFind(key);
    if (found != m_images.constEnd())
        return *found;
    if (m_images.size() > 2000)
        m_images.clear(); // a long session of drafts: start again
    const QFont font = pixelFont(12, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text) + 10;
    const double h = metrics.height() + 5;
    // Sized in device pixels and rounded up so the edge is not cut: 50.3 wide at a ratio of 2
    // needs 101. With the ratio set on the image, the drawing below works in logical units.
    QImage image(
        QSize(static_cast<int>(std::ceil(w * devicePixelRatio)), static_cast<int>(std::ceil(h * devicePixelRatio))),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    const QRectF box(0, 0, w, h);
    p.drawRoundedRect(box, 4, 4);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text);
    // The painter has to let go of the image before it is replaced by its turned copy.
    p.end();
    // 720 halves are a full turn, which needs no resampling. Otherwise the image grows to the
    // bounding box of the turned label, and it must carry the pixel ratio so that it is drawn at
    // its logical size.
    if (halfDegrees % 720 != 0) {
        image = image.transformed(QTransform().rotate(halfDegrees / 2.0), Qt::SmoothTransformation);
        image.setDevicePixelRatio(devicePixelRatio);
    }
    return *m_images.insert(key, image);
}

// Keeps the sketch by address, so it must outlive the painter. The cache may be null; labels are
// then drawn directly.
V2Painter::V2Painter(const V2Sketch& sketch, V2PainterConfig config, V2LabelCache* labels)
    : m_sketch(&sketch)
    , m_config(std::move(config))
    , m_labelCache(labels)
    , m_colours(SketchColours::standard())
{
}

bool V2Painter::shouldRepaint(const V2Painter& previous) const
{
    // The sketch is compared by address, not by content, so a change inside the same sketch shows
    // here only through the configuration.
    return previous.m_sketch != m_sketch || !(previous.m_config == m_config);
}

QString V2Painter::formatCm(double cm)
{
    // Metres in the number style and with the metre of the interface language.
    return NumberHelper::formatterMeasure(interfaceTexts()->unit_meters_short()).format(cm / 100.0);
}

QPointF V2Painter::toScreen(double x, double y) const
{
    // The offset is in pixels and is added after scaling: at scale 2 with offset (10, 20), the
    // point (100, 50) lands on (210, 120). The y axis is not flipped, so it grows downwards in the
    // sketch too.
    return {m_config.offset.x() + m_config.scale * x, m_config.offset.y() + m_config.scale * y};
}

void V2Painter::paint(QPainter& canvas, const QSizeF& size)
{
    m_canvas = &canvas;
    // The record of the previous pass is cleared first, as the draw methods only add to it.
    m_gridStep = 0.0;
    m_ghost = m_hint = m_guideRay = false;
    m_previews = m_protrusions = 0;
    m_wallStrokes.clear();
    m_labels.clear();
    m_points.clear();
    for (const PlanePoint& p : V2Geometry::resolveVertices(*m_sketch))
        m_points.emplace_back(p.x, p.y);
    std::vector<PlanePoint> plane;
    plane.reserve(m_points.size());
    for (const QPointF& p : m_points)
        plane.push_back({p.x(), p.y()});
    // The sign that turns a wall's normal (-y, x) to the outside of the sketch; wall labels,
    // protrusions and arcs share it.
    m_sign = V2Geometry::_outsideSign(plane);
    const size_t m = m_points.size();

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.fillRect(QRectF(QPointF(0, 0), size), m_colours.sheet);
    // From here the order is the stacking order: the labels lie over walls, columns and
    // protrusions, and the vertices come after the lines so that their dots cover the line ends.
    drawGrid(size);
    if (!m_sketch->closed && m >= 3)
        drawGhostClosing();
    if (m >= 2)
        drawShape();
    drawProtrusions();
    drawColumns();
    // The draft starts from the last vertex, so at least one has to exist.
    if (m_config.draftEnd && m >= 1)
        drawDraftSegment();
    drawWallLengthLabels(m_sketch->closed && m >= 3);
    drawDiagonals();
    drawVertices();
    // Shown only while a single vertex stands alone and is not the active one.
    if (!m_config.activeVertex && m == 1)
        drawHint(size);
    canvas.restore();
    m_canvas = nullptr;
}

void V2Painter::drawGrid(const QSizeF& size)
{
    const double step = m_config.scale * kGridCm;
    // When skipped, m_gridStep stays 0, which records that no grid was drawn.
    if (step < kMinGridPx)
        return;
    m_gridStep = step;
    QPainter& c = *m_canvas;
    c.save();
    c.setRenderHint(QPainter::Antialiasing, false);
    const auto lines = [&](double origin, double extent, bool vertical) {
        // Finds the first line at or right of zero. With a step of 50, an origin at 130 starts at
        // 30; an origin at -20 leaves a remainder of -20, which the added step also brings to 30.
        double start = std::fmod(origin, step);
        if (start < 0)
            start += step;
        for (double v = start; v < extent; v += step) {
            // Counts lines from the sketch's origin, not from the canvas edge, so the metre lines
            // stay put while panning. For the origin at 130, the line at 30 is number -2 and a
            // metre line. The test against 0 holds for negative numbers too, where an odd one
            // leaves -1.
            const long k = std::lround((v - origin) / step);
            c.setPen(QPen(k % 2 == 0 ? m_colours.gridMetre : m_colours.gridHalf, 1));
            if (vertical)
                c.drawLine(QPointF(v, 0), QPointF(v, size.height()));
            else
                c.drawLine(QPointF(0, v), QPointF(size.width(), v));
        }
    };
    lines(m_config.offset.x(), size.width(), true);
    lines(m_config.offset.y(), size.height(), false);
    c.restore();
}

void V2Painter::drawGhostClosing()
{
    m_ghost = true;
    const QPointF last = m_points.back();
    const QPointF first = m_points.front();
    drawDashedLine(toScreen(last.x(), last.y()), toScreen(first.x(), first.y()),
        QPen(SketchColours::withAlpha(m_colours.accent, 0.2), 1.5), 6, 4);
}

void V2Painter::drawShape()
{
    QPainter& c = *m_canvas;
    const int m = static_cast<int>(m_points.size());
    if (m_sketch->closed) {
        const PlanePath contour = V2Geometry::buildContourPathCm(*m_sketch);
        // A faint fill: its edge needs no smoothing, which spares a pass over every pixel.
        c.setRenderHint(QPainter::Antialiasing, false);
        c.setPen(Qt::NoPen);
        c.setBrush(SketchColours::withAlpha(m_colours.accent, 0.08));
        for (const PlanePath::Contour& part : contour.contours()) {
            QPolygonF polygon;
            polygon.reserve(static_cast<qsizetype>(part.size()));
            for (const PlanePoint& p : part)
                polygon << toScreen(p.x, p.y);
            c.drawPolygon(polygon, Qt::WindingFill);
        }
        c.setBrush(Qt::NoBrush);
        c.setRenderHint(QPainter::Antialiasing, true);
    }
    // Straight walls of one stroke go down in one call.
    std::vector<std::pair<WallStroke, QVector<QLineF>>> straight;
    // Finds the group of lines with this stroke or opens one. The reference is good only until the
    // next call, which may grow the vector and move the groups.
    const auto batch = [&](const WallStroke& stroke) -> QVector<QLineF>& {
        for (auto& [s, lines] : straight) {
            if (s.colour == stroke.colour && s.width == stroke.width)
                return lines;
        }
        straight.push_back({stroke, {}});
        return straight.back().second;
    };
    for (int i = 0; i < static_cast<int>(m_sketch->edges.size()); ++i) {
        // An open sketch has no wall from its last vertex back to the first. In a closed one the
        // modulo below makes that wall: with 4 vertices, wall 3 runs from 3 to 0.
        if (!m_sketch->closed && i + 1 >= m)
            break;
        const V2Edge& edge = m_sketch->edges[i];
        WallStroke stroke;
        // Being active outranks a missing confirmation, and unconfirmed walls stand out only once
        // the sketch is closed.
        if (i == m_config.activeWall)
            stroke = {m_colours.accent, 5};
        else if (m_sketch->closed && !edge.hasConfirmedLength())
            stroke = {m_colours.unconfirmed, 4};
        else
            stroke = {m_colours.wall, 3};
        // One entry for each wall drawn, curved or straight, in wall order, though the straight
        // ones are painted later in groups.
        m_wallStrokes.push_back(stroke);
        const QPointF a = m_points[i % m];
        const QPointF b = m_points[(i + 1) % m];
        // At or below this tiny radius a wall counts as straight and joins a group; a curved one
        // is flattened to a polyline and stroked at once.
        if (edge.radiusCm > kArcRadiusMin) {
            PlanePath arc;
            arc.moveTo({a.x(), a.y()});
            V2Geometry::_appendSemiEllipse(arc, {a.x(), a.y()}, {b.x(), b.y()}, edge.inside, m_sign, edge.radiusCm);
            QPolygonF line;
            for (const PlanePoint& p : arc.contours().front())
                line << toScreen(p.x, p.y);
            c.setPen(roundPen(stroke.colour, stroke.width));
            c.setBrush(Qt::NoBrush);
            c.drawPolyline(line);
        } else {
            batch(stroke).push_back(QLineF(toScreen(a.x(), a.y()), toScreen(b.x(), b.y())));
        }
    }
    for (const auto& [stroke, lines] : straight) {
        c.setPen(roundPen(stroke.colour, stroke.width));
        c.drawLines(lines);
    }
}

void V2Painter::drawProtrusions()
{
    if (m_points.size() < 2)
        return;
    QPainter& c = *m_canvas;
    const int m = static_cast<int>(m_points.size());
    const int walls = static_cast<int>(m_sketch->edges.size());
    for (int i = 0; i < static_cast<int>(m_sketch->protrusions.size()); ++i) {
        const V2Protrusion& item = m_sketch->protrusions[i];
        if (item.wallIndex < 0 || item.wallIndex >= walls)
            continue;
        int end = item.wallIndex + 1;
        // The wall after which no vertex follows is valid only as the closing wall, which ends at
        // vertex 0. On a closed sketch of 4 walls, wall 3 gets end 4 and wraps; on an open one
        // such an item is skipped.
        if (end >= m) {
            if (!(m_sketch->closed && item.wallIndex == walls - 1))
                continue;
            end = 0;
        }
        if (item.wallIndex >= m)
            continue;
        const QPointF a = m_points[item.wallIndex];
        const QPointF b = m_points[end];
        const double l = distance(a, b);
        // A wall without length has no direction, and the division below would fail.
        if (l <= 0)
            continue;
        // u runs along the wall and n across it, both one centimetre long. For a wall from (0, 0)
        // to (400, 0) with offset 100, length 80, depth 30 and sign +1, p0 is (100, 0), p1 (180,
        // 0), p2 (100, 30) and p3 (180, 30).
        const QPointF u = (b - a) / l;
        const QPointF n(-u.y(), u.x());
        const double s = item.outward ? m_sign : -m_sign;
        const QPointF p0 = a + u * item.offsetCm;
        const QPointF p1 = p0 + u * item.lengthCm;
        const QPointF p2 = p0 + n * (s * item.depthCm);
        const QPointF p3 = p1 + n * (s * item.depthCm);
        QPainterPath quad;
        // Goes p0, p2, p3, p1 to follow the outline; taken in number order the sides would cross.
        quad.moveTo(toScreen(p0.x(), p0.y()));
        quad.lineTo(toScreen(p2.x(), p2.y()));
        quad.lineTo(toScreen(p3.x(), p3.y()));
        quad.lineTo(toScreen(p1.x(), p1.y()));
        quad.closeSubpath();
        const bool selected = i == m_config.selectedProtrusion;
        c.fillPath(quad, SketchColours::withAlpha(m_colours.accent, selected ? 0.2 : 0.33));
        c.strokePath(quad, QPen(m_colours.accent, selected ? 2.5 : 1.5));
        // Counts only those drawn, not the ones skipped above for an unusable wall.
        ++m_protrusions;
    }
}

void V2Painter::drawColumns()
{
    QPainter& c = *m_canvas;
    for (int i = 0; i < static_cast<int>(m_sketch->columns.size()); ++i) {
        const V2Column& column = m_sketch->columns[i];
        const QPointF centre = toScreen(column.xCm, column.yCm);
        const bool selected = i == m_config.selectedColumn;
        c.setBrush(SketchColours::withAlpha(selected ? m_colours.accent : m_colours.idle, 0.2));
        c.setPen(QPen(selected ? m_colours.accent : m_colours.wall, selected ? 2.5 : 1.5));
        if (column.shape == V2ColumnShape::circle) {
            // For a circle widthCm is the diameter and depthCm is not used: 40 cm at scale 2 gives
            // a radius of 40 pixels.
            const double r = column.widthCm / 2.0 * m_config.scale;
            c.drawEllipse(centre, r, r);
        } else {
            const double w = column.widthCm * m_config.scale;
            const double h = column.depthCm * m_config.scale;
            c.drawRect(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h));
        }
        if (selected) {
            c.setPen(Qt::NoPen);
            c.setBrush(m_colours.accent);
            c.drawEllipse(centre, 3, 3);
        }
    }
    c.setBrush(Qt::NoBrush);
}

void V2Painter::drawDraftSegment()
{
    QPainter& c = *m_canvas;
    const QPointF fromCm = m_points.back();
    const QPointF endCm = *m_config.draftEnd;
    const QPointF from = toScreen(fromCm.x(), fromCm.y());
    const QPointF end = toScreen(endCm.x(), endCm.y());
    if (m_config.snapAngle) {
        m_guideRay = true;
        // The snap angle is in degrees and measured in the sketch's downward y, so 90 points down
        // the screen.
        const double a = *m_config.snapAngle * std::numbers::pi / 180.0;
        // Far enough to leave the canvas at any usual zoom; drawDashedLine() limits how much of it
        // is really dashed.
        const QPointF far = toScreen(fromCm.x() + 1000000.0 * std::cos(a), fromCm.y() + 1000000.0 * std::sin(a));
        drawDashedLine(from, far, QPen(SketchColours::withAlpha(m_colours.accent, 0.4), 1.2), 8, 6);
    }
    c.setPen(roundPen(m_colours.accent, 3));
    c.drawLine(from, end);
    // The length is taken in centimetres, before scaling, so it does not depend on the zoom.
    QString text = formatCm(distance(fromCm, endCm));
    if (m_config.snapAngle)
        text += QStringLiteral("  %1°").arg(std::lround(*m_config.snapAngle));
    const QPointF d = end - from;
    const double l = distance(from, end);
    QPointF centre = (from + end) / 2.0;
    // Moves the label 16 pixels square to the segment, below it when drawn from left to right. A
    // segment without length keeps the label on its point, as there is no direction to divide out.
    if (l > 0)
        centre += QPointF(-d.y(), d.x()) / l * 16.0;
    drawRotatedLabel(centre, text, m_colours.accent, uprightAngle(from, end));
    c.setPen(QPen(m_colours.onAccent, 2));
    c.setBrush(m_colours.accent);
    c.drawEllipse(end, 9, 9);
    c.setBrush(Qt::NoBrush);
}

void V2Painter::drawWallLengthLabels(bool closedLabels)
{
    const int m = static_cast<int>(m_points.size());
    for (int i = 0; i < static_cast<int>(m_sketch->edges.size()); ++i) {
        // A closed sketch labels its closing wall too; otherwise the labels stop at the last wall
        // that has a vertex at both ends.
        if (closedLabels) {
            drawSingleEdgeLabel(i, m_points[i % m], m_points[(i + 1) % m]);
        } else {
            if (i + 1 >= m)
                break;
            drawSingleEdgeLabel(i, m_points[i], m_points[i + 1]);
        }
    }
}

void V2Painter::drawSingleEdgeLabel(int i, QPointF pCm, QPointF qCm)
{
    const QPointF p = toScreen(pCm.x(), pCm.y());
    const QPointF q = toScreen(qCm.x(), qCm.y());
    const double l = distance(p, q);
    // Measured on screen, so labels appear as one zooms in: a wall of 100 cm has none at scale
    // 0.25, being 25 pixels long. It also keeps the division by l below away from zero.
    if (l < kMinLabelPx)
        return;
    const V2Edge& edge = m_sketch->edges[i];
    const QPointF d = q - p;
    // 14 pixels from the middle of the wall's chord, on the outer side as given by m_sign.
    const QPointF centre = (p + q) / 2.0 + QPointF(-d.y(), d.x()) / l * (14.0 * m_sign);
    QColor colour = m_colours.wall;
    if (i == m_config.activeWall)
        colour = m_colours.accent;
    else if (m_sketch->closed && !edge.hasConfirmedLength())
        colour = m_colours.unconfirmed;
    // The number starts at 1 while the index starts at 0. The length is the edge's own effective
    // length, not the distance between the drawn vertices.
    QString text = QString::number(i + 1) + QStringLiteral(": ") + formatCm(edge.effectiveLengthCm());
    if (m_sketch->closed && !edge.hasConfirmedLength())
        text += QStringLiteral("  ?");
    if (edge.radiusCm > kArcRadiusMin)
        text += QStringLiteral("  ⌒") + formatCm(edge.radiusCm)
            + (edge.inside ? QStringLiteral("↺") : QStringLiteral("↻"));
    drawRotatedLabel(centre, text, colour, uprightAngle(p, q));
}

void V2Painter::drawDiagonals()
{
    QPainter& c = *m_canvas;
    const int m = static_cast<int>(m_points.size());
    const std::optional<V2Diagonal>& preview = m_config.diagonalPreview;
    bool previewStored = false;
    for (const V2Diagonal& d : m_sketch->diagonals) {
        // Diagonals pointing at a vertex that does not exist are passed over.
        if (d.fromIndex < 0 || d.toIndex < 0 || d.fromIndex >= m || d.toIndex >= m)
            continue;
        // A stored diagonal that equals the preview, with both ends in the same order, is drawn
        // strong in place, and the flag then prevents a second line over it.
        const bool strong = preview && preview->fromIndex == d.fromIndex && preview->toIndex == d.toIndex;
        previewStored = previewStored || strong;
        const QPointF a = toScreen(m_points[d.fromIndex].x(), m_points[d.fromIndex].y());
        const QPointF b = toScreen(m_points[d.toIndex].x(), m_points[d.toIndex].y());
        drawDashedLine(a, b,
            strong ? roundPen(m_colours.diagonal, 2.5)
                   : roundPen(SketchColours::withAlpha(m_colours.diagonal, 0.2), 1.5),
            8, 4);
        if (d.lengthCm) {
            const QPointF centre = (a + b) / 2.0;
            drawRotatedLabel(centre, QStringLiteral("D ") + formatCm(*d.lengthCm), m_colours.diagonal, 0);
        }
    }
    if (preview && !previewStored && preview->fromIndex >= 0 && preview->toIndex >= 0 && preview->fromIndex < m
        && preview->toIndex < m) {
        // Counts only a preview drawn as a line of its own, not one shown by strengthening a
        // stored diagonal.
        ++m_previews;
        const QPointF a = toScreen(m_points[preview->fromIndex].x(), m_points[preview->fromIndex].y());
        const QPointF b = toScreen(m_points[preview->toIndex].x(), m_points[preview->toIndex].y());
        drawDashedLine(a, b, roundPen(m_colours.diagonal, 2.5), 8, 4);
    }
    c.setBrush(Qt::NoBrush);
}

void V2Painter::drawVertices()
{
    QPainter& c = *m_canvas;
    for (int i = 0; i < static_cast<int>(m_points.size()); ++i) {
        const bool active = m_config.activeVertex && *m_config.activeVertex == i;
        const QPointF p = toScreen(m_points[i].x(), m_points[i].y());
        // The first vertex is always large and outlined in the accent colour, as is the active
        // one. It is filled only when it is active or the draft is about to close on it.
        const double r = (i == 0 || active) ? 9 : 6;
        const bool filled = active || (i == 0 && m_config.closingSnap);
        c.setBrush(filled ? m_colours.accent : m_colours.sheet);
        c.setPen(QPen((i == 0 || active) ? m_colours.accent : m_colours.idle, 2));
        c.drawEllipse(p, r, r);
        if (i == 0) {
            c.setFont(pixelFont(11, QFont::Bold));
            c.setPen(m_colours.accent);
            // drawText() places the baseline, so taking off the descent puts the bottom of the
            // letter 2 pixels above the vertex's centre.
            c.drawText(QPointF(p.x() + 12, p.y() - 2 - QFontMetricsF(c.font()).descent()), QStringLiteral("A"));
        }
    }
    c.setBrush(Qt::NoBrush);
}

void V2Painter::drawHint(const QSizeF& size)
{
    m_hint = true;
    QPainter& c = *m_canvas;
    const QPointF p = toScreen(m_points.front().x(), m_points.front().y());
    const double width = std::max(0.0, size.width() - 32);
    c.setFont(pixelFont(13, QFont::Medium));
    c.setPen(m_colours.idle);
    // Centred below the vertex; the height of 1000 only gives the wrapped lines room. A canvas 400
    // wide gives a text width of 368, and the clamp covers one narrower than 32.
    const QRectF box(p.x() - width / 2, p.y() + 18, width, 1000);
    c.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, kHint);
}

// Gives the line's angle in degrees, turned by half a circle where text would stand on its head:
// 135 becomes -45 and -120 becomes 60. Exactly 90 and -90 stay as they are.
double V2Painter::uprightAngle(QPointF from, QPointF to)
{
    double angle = std::atan2(to.y() - from.y(), to.x() - from.x()) * 180.0 / std::numbers::pi;
    if (angle > 90)
        angle -= 180;
    else if (angle < -90)
        angle += 180;
    return angle;
}

void V2Painter::drawRotatedLabel(QPointF centre, const QString& text, const QColor& background, double angleDeg)
{
    QPainter& c = *m_canvas;
    if (m_labelCache) {
        // A ready turned pill, put down on whole pixels.
        const qreal dpr = c.device() ? c.device()->devicePixelRatioF() : 1.0;
        const QImage& image = m_labelCache->label(text, background, m_colours.onAccent, dpr, angleDeg);
        const QSizeF logical = QSizeF(image.size()) / dpr;
        // Rounds in device pixels and converts back, as an image placed between pixels would blur.
        // At a ratio of 2, a left edge at 10.3 is 20.6 device pixels, rounds to 21 and ends at
        // 10.5.
        const QPointF topLeft(std::round((centre.x() - logical.width() / 2) * dpr) / dpr,
            std::round((centre.y() - logical.height() / 2) * dpr) / dpr);
        c.drawImage(topLeft, image);
        m_labels.push_back({text, background, centre, QRectF(topLeft, logical)});
        return;
    }
    // Without a cache the label is drawn turned about its centre. The font, padding and corners
    // repeat those in V2LabelCache::label(), so the two have to change together for both ways to
    // look alike.
    const QFont font = pixelFont(12, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text) + 10;
    const double h = metrics.height() + 5;
    const QRectF box(-w / 2, -h / 2, w, h);
    // Records the upright box around the turned label, which matches what the cached way records
    // from its image size.
    m_labels.push_back({text, background, centre, QTransform().rotate(angleDeg).mapRect(box).translated(centre)});
    c.save();
    c.translate(centre);
    c.rotate(angleDeg);
    c.setFont(font);
    c.setPen(Qt::NoPen);
    c.setBrush(background);
    c.drawRoundedRect(box, 4, 4);
    c.setPen(m_colours.onAccent);
    c.drawText(box, Qt::AlignCenter, text);
    c.restore();
}

void V2Painter::drawDashedLine(QPointF a, QPointF b, const QPen& pen, double dash, double gap)
{
    const double l = distance(a, b);
    // Too short to have a usable direction; dividing by zero is avoided as well.
    if (l < 0.001)
        return;
    QPainter& c = *m_canvas;
    c.setPen(pen);
    const QPointF d = (b - a) / l;
    // A ray far beyond the canvas is cut to a reach that still covers any canvas.
    const double reach = std::min(l, 20000.0);
    for (double t = 0; t < reach; t += dash + gap)
        c.drawLine(a + d * t, a + d * std::min(t + dash, l));
}
