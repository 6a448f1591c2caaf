/*
 * Paints one frame of the wall editor from the worker's state. paint() clears the last layout,
 * takes zoom and pan from the worker and draws the grid, then either the pencil dots and stroke,
 * or the outline followed by the selected wall, the measurements and the diagonals. drawBack() has
 * to lead that second group, because it builds the world-space path the measurements project
 * corners against, and the later steps paint over it. Widths multiplied by the zoom are world
 * units; the others are screen pixels and keep their size while zooming.
 */
#include "ui/screens/projects/room/complex/painter_class.h"

#include "core/complex/complex_worker.h"
#include "core/complex/outline_shapes.h"
#include "core/helpers/number_helper.h"
#include "ground/outline_data.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

namespace {

constexpr double kGridStep = 100.0; // one line per metre
constexpr double kHalfStep = 50.0;
constexpr double kCornerMarkDiameter = 40.0; // screen pixels
constexpr double kDotRadius = 15.0; // screen pixels
constexpr double kChainOffset = 50.0; // world units outside the box
constexpr double kRightChainOffset = 55.0;
constexpr double kChainDotDiameter = 10.0;
constexpr double kLabelGap = 6.0;
// About -91.7 degrees: a negative turn is anticlockwise on screen, so the labels read from bottom
// to top.
constexpr double kVerticalLabelTurn = -1.6; // radians

QPointF qt(PlanePoint p)
{
    return {p.x, p.y};
}

// Copies each contour as an open line: nothing is closed here, so a stroke gets no extra piece
// from the last point back to the first. Empty contours are passed over because front() needs an
// element.
QPainterPath toPainterPath(const PlanePath& path)
{
    QPainterPath out;
    for (const PlanePath::Contour& contour : path.contours()) {
        if (contour.empty())
            continue;
        out.moveTo(qt(contour.front()));
        for (size_t i = 1; i < contour.size(); ++i)
            out.lineTo(qt(contour[i]));
    }
    return out;
}

QPen strokePen(const QColor& colour, double width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    QPen pen(colour, width, Qt::SolidLine, cap, Qt::MiterJoin);
    return pen;
}

// Orders by the rounded difference, so points less than half a unit apart compare
// as equal and keep their order.
template <typename Less>
void insertionSort(std::vector<QPointF>& points, Less less)
{
    // std::sort could not take this comparison: 0 ties with 0.4 and 0.4 with 0.8, yet 0 comes
    // before 0.8, and it requires ties to be transitive. This loop ends whatever the comparison
    // answers.
    for (size_t i = 1; i < points.size(); ++i) {
        const QPointF p = points[i];
        size_t j = i;
        while (j > 0 && less(p, points[j - 1])) {
            points[j] = points[j - 1];
            --j;
        }
        points[j] = p;
    }
}

} // namespace

PainterClass::PainterClass(const Theme& theme, ComplexWorker& worker, OutlineGridCache* gridCache, QString metres)
    : m_theme(theme)
    , m_colours(OutlineColours::of(theme))
    , m_worker(worker)
    , m_gridCache(gridCache)
    , m_metres(std::move(metres))
{
    m_labelFont = QFont(theme.fontFamily);
    m_labelFont.setPixelSize(20);
}

// The pan is added after scaling, so it is in screen pixels. With zoom 0.5 and pan (10, 20) the
// corner (200, 200) lands on (110, 120).
QPointF PainterClass::toScreen(QPointF world) const
{
    return world * m_zoom + m_pan;
}

void PainterClass::paint(QPainter& canvas, const QSizeF& size)
{
    m_canvas = &canvas;
    m_size = size;
    // Cleared before the early return, so that without an outline the accessors do not report
    // labels of an earlier paint.
    m_labels.clear();
    m_summary.clear();
    for (auto& list : m_projections)
        list.clear();
    for (auto& rows : m_rows)
        rows.clear();
    if (!m_worker.complex)
        return;
    const OutlineShapes::View view = m_worker.view();
    m_zoom = view.zoom;
    m_pan = qt(view.pan);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    drawGrid();
    if (m_worker.activePencil < 1) {
        if (drawBack()) {
            drawActiveWall();
            drawMeasurements();
            drawDiagonals();
        }
    } else {
        drawPencil();
    }
    canvas.restore();
}

void PainterClass::drawGrid()
{
    QPainter& c = *m_canvas;
    OutlineGridCache* cache = m_gridCache;
    if (!cache) {
        drawGridOn(c);
        return;
    }
    const qreal ratio = c.device() ? c.device()->devicePixelRatioF() : 1.0;
    // The pan is not part of the key, since the grid is drawn from the widget's corner and does
    // not move with the outline. The zoom is compared exactly, so the slightest change draws the
    // picture again.
    if (cache->picture.isNull() || cache->size != m_size || cache->zoom != m_zoom
        || cache->picture.devicePixelRatioF() != ratio || cache->sheet != m_colours.sheet
        || cache->grid != m_colours.grid) {
        // Sized in device pixels, while the drawing goes on in logical ones: 400 × 300 at a ratio
        // of 2 gives 800 × 600 pixels.
        cache->picture = QPixmap((m_size * ratio).toSize());
        cache->picture.setDevicePixelRatio(ratio);
        QPainter picture(&cache->picture);
        picture.setRenderHint(QPainter::Antialiasing, true);
        drawGridOn(picture);
        cache->size = m_size;
        cache->zoom = m_zoom;
        cache->sheet = m_colours.sheet;
        cache->grid = m_colours.grid;
    }
    c.drawPixmap(QPointF(0, 0), cache->picture);
}

void PainterClass::drawGridOn(QPainter& c) const
{
    c.fillRect(QRectF(QPointF(0, 0), m_size), m_colours.sheet);
    // A zoom of zero would give a step of zero and loops that never end; the negated test stops
    // NaN as well.
    if (!(m_zoom > 0.0))
        return;
    // Lines start one step in, so none lies on the left or top edge. At zoom 0.5 the metre lines
    // are 50 pixels apart and the thin ones 25.
    const auto lines = [&](double step, double width) {
        c.setPen(strokePen(m_colours.grid, width));
        for (double x = step; x < m_size.width(); x += step)
            c.drawLine(QPointF(x, 0), QPointF(x, m_size.height()));
        for (double y = step; y < m_size.height(); y += step)
            c.drawLine(QPointF(0, y), QPointF(m_size.width(), y));
    };
    lines(kGridStep * m_zoom, 2.0);
    lines(kHalfStep * m_zoom, 0.5);
}

bool PainterClass::drawBack()
{
    m_outlinePath = QPainterPath();
    const std::vector<PlanePoint> points = m_worker.pointOffsets();
    if (points.empty())
        return false;
    const std::optional<PlanePath> polygon = OutlineData::simplePath(points);
    const size_t n = points.size();
    m_outlinePath.moveTo(qt(points[0]));
    // Wall k, counted from one, joins corners k - 1 and k. The modulo closes the ring: with four
    // corners, wall 4 runs from points[3] to points[0].
    for (size_t k = 1; k <= n; ++k) {
        const PlanePoint a = points[k - 1];
        const PlanePoint b = points[k % n];
        const auto wall = static_cast<qint64>(k);
        const nlohmann::ordered_json settings = m_worker.getWallSettings(wall);
        double radius = 0.0;
        bool inside = false;
        // wallInside() can throw after the radius is read, so the handler has to set the radius
        // back to zero.
        try {
            radius = OutlineData::wallRadius(settings, wall);
            inside = OutlineData::wallInside(settings, wall);
        } catch (const std::exception&) {
            radius = 0.0; // a setting of the wrong kind draws the wall straight
        }
        if (radius > 0.0 && a != b) {
            const OutlineShapes::ArcControls arc = OutlineShapes::arcControls(a, b, radius, inside, polygon);
            m_outlinePath.cubicTo(qt(arc.first), qt(arc.second), qt(b));
        } else {
            m_outlinePath.lineTo(qt(b));
        }
    }
    m_outlinePath.closeSubpath();

    // The same mapping as toScreen(). The path is mapped before it is stroked, so the pen is not
    // scaled and each width is multiplied by the zoom by hand.
    const QTransform screen = QTransform(m_zoom, 0, 0, m_zoom, m_pan.x(), m_pan.y());
    const QPainterPath drawn = screen.map(m_outlinePath);
    QPainter& c = *m_canvas;
    c.fillPath(drawn, m_colours.floor);
    // Order matters: the core is half as wide and covers the middle of this stroke, leaving 5
    // world units of edge visible on either side.
    c.strokePath(drawn, strokePen(m_colours.wallEdge, 20.0 * m_zoom));
    c.strokePath(drawn, strokePen(m_colours.wallCore, 10.0 * m_zoom));
    return true;
}

void PainterClass::drawActiveWall()
{
    const qint64 wall = m_worker.activeWall;
    if (wall < 1 || wall > m_worker.pointCount())
        return;
    QPainter& c = *m_canvas;
    const QTransform screen = QTransform(m_zoom, 0, 0, m_zoom, m_pan.x(), m_pan.y());
    c.strokePath(screen.map(toPainterPath(m_worker.activeWallPath)), strokePen(m_colours.selection, 10.0 * m_zoom));
    const auto [a, b] = m_worker.getPointsObjectsByWallId(wall);
    const double r = kCornerMarkDiameter / 2.0;
    c.setPen(Qt::NoPen);
    // activePoint counts the wall's ends: 1 is its first corner, 2 its second; another value
    // leaves both marks plain.
    c.setBrush(m_worker.activePoint == 1 ? m_colours.selection : m_colours.cornerMark);
    c.drawEllipse(toScreen(qt(a)), r, r);
    c.setBrush(m_worker.activePoint == 2 ? m_colours.selection : m_colours.cornerMark);
    c.drawEllipse(toScreen(qt(b)), r, r);
    c.setBrush(Qt::NoBrush);
}

void PainterClass::drawDiagonals()
{
    QPainter& c = *m_canvas;
    c.setPen(strokePen(m_colours.diagonal, 2.0, Qt::RoundCap));
    const qint64 n = m_worker.pointCount();
    for (const ComplexDiagonal& d : m_worker.diagonals) {
        if (d.startIndex < 0 || d.endIndex < 0 || d.startIndex >= n || d.endIndex >= n)
            continue; // names a corner that is gone
        c.drawLine(toScreen(qt(m_worker.pointOffset(d.startIndex))), toScreen(qt(m_worker.pointOffset(d.endIndex))));
    }
}

void PainterClass::drawPencil()
{
    QPainter& c = *m_canvas;
    const DrawPencil& pencil = m_worker.pencil;
    c.setPen(Qt::NoPen);
    for (size_t i = 0; i < pencil.dots.size(); ++i) {
        const bool selected = std::find(pencil.selected.begin(), pencil.selected.end(), static_cast<qint64>(i))
            != pencil.selected.end();
        c.setBrush(selected ? m_colours.pencilDotSelected : m_colours.pencilDot);
        // No pan is added to the dots or the stroke, so pencil mode draws from the widget's
        // top-left corner. The dots use the pencil's own zoom, the stroke the view's.
        c.drawEllipse(qt(pencil.dots[i]) * pencil.zoom, kDotRadius, kDotRadius);
    }
    c.setBrush(Qt::NoBrush);
    const QTransform scale = QTransform::fromScale(m_zoom, m_zoom);
    c.strokePath(scale.map(toPainterPath(pencil.getPath())), strokePen(m_colours.wallCore, 10.0));
}

// ---------------------------------------------------------------- measurements

bool PainterClass::lineNotInPath(QPointF p, QPointF q, const QPainterPath& outline)
{
    // A bare line has no area and could yield no overlap, so a third point about one unit aside
    // gives it some. For upright and level lines the start moves one unit along too: (200, 200) →
    // (600, 200) becomes (201, 200), (600, 200), (599, 201).
    const double px = p.x(), py = p.y(), qx = q.x(), qy = q.y();
    QPolygonF triangle;
    if (px == qx && py < qy)
        triangle << QPointF(px, py + 1) << q << QPointF(qx + 1, qy);
    else if (px == qx && py > qy)
        triangle << QPointF(px, py - 1) << q << QPointF(qx - 1, qy);
    else if (py == qy && px < qx)
        triangle << QPointF(px + 1, py) << q << QPointF(qx - 1, qy + 1);
    else if (py == qy && px > qx)
        triangle << QPointF(px - 1, py) << q << QPointF(qx, qy - 1);
    else
        triangle << p << q << QPointF(qx + 1, qy + 1);
    QPainterPath thin;
    thin.addPolygon(triangle);
    thin.closeSubpath();
    if (!thin.boundingRect().intersects(outline.boundingRect()))
        return true;
    const QRectF common = thin.intersected(outline).boundingRect();
    return common.width() <= 0.0 || common.height() <= 0.0;
}

int PainterClass::reserveLabelRow(Rows& rows, double a, double b)
{
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    // Rows are tried from the first, the one nearest the outline. With (0, 50) in row 0, [50, 80]
    // joins it because it only touches, while [40, 90] overlaps and opens row 1.
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        const bool taken = std::any_of(row.begin(), row.end(),
            [&](const std::pair<double, double>& s) { return s.first < high && s.second > low; });
        if (!taken) {
            row.emplace_back(low, high);
            return static_cast<int>(i);
        }
    }
    rows.push_back(Row {{low, high}});
    return static_cast<int>(rows.size()) - 1;
}

void PainterClass::drawMeasurements()
{
    QPainter& c = *m_canvas;
    // A reference into the worker: refreshing the measures here also changes the outline the rest
    // of the editor reads.
    ComplexEntity& outline = *m_worker.complex;
    try {
        outline.updateMeasures();
    } catch (const std::exception&) {
        // Unreadable data keeps the measures it had; the screen tells the user.
    }

    // Summary line.
    // Every measure in the number style and the metre of the interface language.
    const NumberFormat length = NumberHelper::formatterMeasure(m_metres);
    m_summary = QStringLiteral(" P=") + length.format(outline.perimeterFloor.value_or(0.0)) + QStringLiteral(", S=")
        + NumberHelper::formatterMeasure(m_metres + QChar(0x00B2)).format(outline.squareFloor.value_or(0.0))
        + QStringLiteral(", H=") + length.format(outline.height.value_or(0.0)) + QStringLiteral(" ");
    QFont summaryFont(m_theme.fontFamily);
    summaryFont.setPixelSize(18);
    summaryFont.setBold(true);
    const QFontMetricsF summaryMetrics(summaryFont);
    const QRectF summaryBox(
        10.0, m_size.height() - 80.0, summaryMetrics.horizontalAdvance(m_summary), summaryMetrics.height());
    c.fillRect(summaryBox, m_colours.summaryBackground);
    c.setFont(summaryFont);
    c.setPen(m_colours.summaryText);
    c.drawText(summaryBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, m_summary);

    // Projections of the corners that reach a side without crossing the room. The
    // outline is flattened once here: clipping against its curves would flatten them
    // again for every corner and side.
    QPainterPath flatOutline;
    flatOutline.addPolygon(m_outlinePath.toFillPolygon());
    flatOutline.closeSubpath();
    const QRectF r = m_outlinePath.boundingRect();
    for (const PlanePoint& corner : m_worker.pointOffsets()) {
        const QPointF p = qt(corner);
        // Listed in the order of Side, because the loop below uses the index as the side's number
        // in m_projections.
        const std::array<QPointF, 4> onSides {
            QPointF(p.x(), r.top()), QPointF(r.right(), p.y()), QPointF(p.x(), r.bottom()), QPointF(r.left(), p.y())};
        for (size_t side = 0; side < 4; ++side) {
            std::vector<QPointF>& list = m_projections[side];
            // Corners in line with one another project to the same point, which would otherwise
            // give a label of zero length.
            if (std::find(list.begin(), list.end(), onSides[side]) != list.end())
                continue;
            // With the corners (200, 200), (400, 200), (400, 400), (600, 400), (600, 600), (200,
            // 600), the corner (400, 400) is not projected to the bottom: the way to (400, 600)
            // crosses the room.
            if (lineNotInPath(p, onSides[side], flatOutline))
                list.push_back(onSides[side]);
        }
    }
    const auto byX = [](QPointF a, QPointF b) { return std::lround(a.x() - b.x()) < 0; };
    // Puts the larger y first, so Left and Right run from the bottom of the screen up.
    const auto byYDown = [](QPointF a, QPointF b) { return std::lround(b.y() - a.y()) < 0; };
    insertionSort(m_projections[Top], byX);
    insertionSort(m_projections[Bottom], byX);
    insertionSort(m_projections[Left], byYDown);
    insertionSort(m_projections[Right], byYDown);

    c.setFont(m_labelFont);
    for (Side side : {Top, Bottom, Left, Right})
        drawSide(side, m_projections[side]);
}

void PainterClass::drawSide(Side side, const std::vector<QPointF>& points)
{
    if (points.empty())
        return;
    QPainter& c = *m_canvas;
    const QFontMetricsF metrics(m_labelFont);
    const double h = metrics.height();
    c.setPen(m_colours.label);
    for (size_t j = 0; j + 1 < points.size(); ++j) {
        const QPointF a = points[j];
        const QPointF b = points[j + 1];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        // World units are hundredths of a metre: a step of 400 is written as 4.
        const QString text = NumberHelper::formatterMeasure(m_metres).format(length / 100.0);
        const double w = metrics.horizontalAdvance(text);
        const QRectF seg = QRectF(toScreen(a), toScreen(b)).normalized();
        const double cx = seg.center().x();
        const double cy = seg.center().y();
        Label label {side, 0, text, {}};
        if (side == Top || side == Bottom) {
            label.row = reserveLabelRow(m_rows[side], cx - w / 2.0, cx + w / 2.0);
            // With a text height of 24, row 0 steps 30 pixels and row 1 steps 60, so a top label
            // starts 80 or 110 pixels above the box side and a bottom label 35 or 65 below it.
            const double step = (label.row + 1) * (h + kLabelGap);
            label.anchor = side == Top ? QPointF(cx - w / 2.0, seg.top() - 50.0 - step)
                                       : QPointF(cx - w / 2.0, seg.top() + 5.0 + step);
            c.drawText(QRectF(label.anchor, QSizeF(w, h)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
        } else {
            // A turned label stretches along y, so its width is reserved on that axis.
            label.row = reserveLabelRow(m_rows[side], cy - w / 2.0, cy + w / 2.0);
            const double step = (label.row + 1) * (h + kLabelGap);
            label.anchor
                = side == Left ? QPointF(seg.left() - 55.0 - step, cy) : QPointF(seg.right() + 55.0 + step, cy);
            paintVerticalLabel(text, w, h, label.anchor);
        }
        m_labels.push_back(label);
    }

    // The chain, set outside the outline, with a dot at every step.
    QPointF shift;
    // These shifts are world units and grow with the zoom, unlike the labels' offsets, which are
    // pixels.
    switch (side) {
    case Top:
        shift = {0.0, -kChainOffset};
        break;
    case Bottom:
        shift = {0.0, kChainOffset};
        break;
    case Left:
        shift = {-kChainOffset, 0.0};
        break;
    case Right:
        shift = {kRightChainOffset, 0.0};
        break;
    }
    QPainterPath chain;
    for (size_t j = 0; j < points.size(); ++j) {
        const QPointF moved = points[j] + shift;
        if (j == 0)
            chain.moveTo(moved);
        else
            chain.lineTo(moved);
        chain.addEllipse(moved, kChainDotDiameter / 2.0, kChainDotDiameter / 2.0);
        // addEllipse() leaves the path on the circle's rim; moving back makes the next step start
        // at the dot's centre.
        chain.moveTo(moved);
    }
    const QTransform screen = QTransform(m_zoom, 0, 0, m_zoom, m_pan.x(), m_pan.y());
    c.strokePath(screen.map(chain), strokePen(m_colours.grid, 2.0));
}

void PainterClass::paintVerticalLabel(const QString& text, double width, double height, QPointF centre)
{
    QPainter& c = *m_canvas;
    c.save();
    // Moving the origin to the centre before turning makes the text turn about its own middle; in
    // the other order the centre itself would be swung round.
    c.translate(centre);
    c.rotate(kVerticalLabelTurn * 180.0 / std::numbers::pi);
    c.drawText(
        QRectF(-width / 2.0, -height / 2.0, width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    c.restore();
}
