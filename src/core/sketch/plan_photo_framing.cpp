/*
 * Crop edges are fractions of the photo (0 to 1), so a drag in display pixels is divided by the
 * shown size before it is added and clamped. The outline conversion takes one scale from the typed
 * length of the first wall and rebuilds the walls as directions and lengths, without keeping the
 * points' positions.
 */
#include "core/sketch/plan_photo_framing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PlanPhotoFraming {

namespace {

// std::clamp with a range that may be empty (low above high): the low end wins, as
// a frame already below its minimum may only grow.
double clampTo(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

} // namespace

PlanCrop _moveCrop(const PlanCrop& crop, QPointF delta, QSizeF display)
{
    PlanCrop moved = crop;
    // The size is taken before clamping, so a frame pushed past a border stops there whole: width
    // 0.4 at left 0.5 moved by 0.3 gives left 0.6 and right 1.0.
    const double width = crop.right - crop.left;
    const double height = crop.bottom - crop.top;
    moved.left = clampTo(crop.left + delta.x() / display.width(), 0.0, 1.0 - width);
    moved.top = clampTo(crop.top + delta.y() / display.height(), 0.0, 1.0 - height);
    moved.right = moved.left + width;
    moved.bottom = moved.top + height;
    return moved;
}

PlanCrop _resizeCrop(const PlanCrop& crop, QPoint corner, QPointF delta, QSizeF display, QSizeF photo)
{
    // The stricter pixel limit wins: a photo 1000 wide shown at 400 gives max(0.08, 0.024) = 0.08.
    const double minWidth = std::min(crop.right - crop.left, std::max(32.0 / display.width(), 24.0 / photo.width()));
    const double minHeight = std::min(crop.bottom - crop.top, std::max(32.0 / display.height(), 24.0 / photo.height()));
    PlanCrop resized = crop;
    if (corner.x() < 0)
        resized.left = clampTo(crop.left + delta.x() / display.width(), 0.0, crop.right - minWidth);
    else if (corner.x() > 0)
        resized.right = clampTo(crop.right + delta.x() / display.width(), crop.left + minWidth, 1.0);
    if (corner.y() < 0)
        resized.top = clampTo(crop.top + delta.y() / display.height(), 0.0, crop.bottom - minHeight);
    else if (corner.y() > 0)
        resized.bottom = clampTo(crop.bottom + delta.y() / display.height(), crop.top + minHeight, 1.0);
    return resized;
}

std::optional<V2Sketch> _scaleOutline(const std::vector<PlanePoint>& points, const QString& typed, double multiplier)
{
    QString text = typed;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0.0 || points.size() < 2 || multiplier <= 0.0)
        return std::nullopt;
    // The multiplier is units per metre: 350 typed with multiplier 100 gives 350 cm.
    const double length1 = value / multiplier * 100.0;
    // Coinciding first points make this infinite; the finite check then refuses the outline at the
    // second wall.
    const double scale = length1 / std::hypot(points[1].x - points[0].x, points[1].y - points[0].y);
    V2Sketch sketch;
    sketch.closed = true;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const PlanePoint& from = points[i];
        const PlanePoint& to = points[(i + 1) % n];
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        const double length = i == 0 ? length1 : std::hypot(dx, dy) * scale;
        if (!std::isfinite(length) || length <= 0.0001)
            return std::nullopt;
        V2Edge edge;
        // atan2 gives −180 to 180, so −90 is stored as 270.
        double angle = std::fmod(std::atan2(dy, dx) * 180.0 / std::numbers::pi, 360.0);
        if (angle < 0.0)
            angle += 360.0;
        edge.angleDeg = angle;
        edge.sketchLengthCm = length;
        edge.lengthCm = length;
        sketch.edges.push_back(edge);
    }
    return sketch;
}

} // namespace PlanPhotoFraming
