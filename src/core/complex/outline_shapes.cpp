/*
 * Builds the wall curves, tap bands and corner circles of an outline from its corner points and
 * wall settings. The bow of a wall comes from arcControls, and both wallPath and wallTapZones pass
 * those control points to appendCubic, so the painted curve and its tap band bend alike. Geometry
 * is worked out in world centimetres; tap zones and corner circles go through View at the end,
 * while wallPath stays in world space.
 */
#include "core/complex/outline_shapes.h"

#include "ground/line.h"

#include <nlohmann/json.hpp>

namespace OutlineShapes {

namespace {

constexpr int cubicSegments = 24;
constexpr double zoneHalfWidth = 15.0;
constexpr double cornerCircleRadius = 20.0; // screen pixels

} // namespace

PlanePath View::toScreen(const PlanePath& world) const
{
    PlanePath screen;
    for (const auto& contour : world.contours()) {
        // An empty contour has no front point to move to, so it is passed over.
        if (contour.empty())
            continue;
        screen.moveTo(toScreen(contour.front()));
        for (size_t i = 1; i < contour.size(); ++i)
            screen.lineTo(toScreen(contour[i]));
    }
    return screen;
}

// The bow side is found by testing one point, radius off the wall's middle, against the polygon.
// With radius 40 the controls lie 52 off the wall and the curve's middle 39 off, since the two
// controls weigh 3/8 each there.
ArcControls arcControls(PlanePoint a, PlanePoint b, double radius, bool inside, const std::optional<PlanePath>& polygon)
{
    const Line wall(a, b);
    const PlanePoint middle = (a + b) / 2.0;
    const PlanePoint q1 = a + (b - a) / 8.0;
    const PlanePoint q2 = b - (b - a) / 8.0;
    const auto atMiddle = wall.getPerpendicularLine(middle).getPointsOnLine(middle, radius);
    const auto atFirst = wall.getPerpendicularLine(q1).getPointsOnLine(q1, 1.3 * radius);
    const auto atSecond = wall.getPerpendicularLine(q2).getPointsOnLine(q2, 1.3 * radius);
    const bool firstInside = polygon && polygon->contains(atMiddle[0]);
    // Index 0 is kept when its side already matches the wanted one, else index 1 is taken. Without
    // a polygon the tested point counts as outside. The same index serves both controls, so the
    // perpendiculars must list their points in the same order.
    const size_t side = inside != firstInside ? 1 : 0;
    return {atFirst[side], atSecond[side]};
}

void appendCubic(PlanePath& path, PlanePoint from, PlanePoint c1, PlanePoint c2, PlanePoint to)
{
    // Gives 23 inner points; the end is added as `to` itself, so rounding cannot open a gap at the
    // corner.
    for (int i = 1; i < cubicSegments; ++i) {
        const double t = static_cast<double>(i) / cubicSegments;
        const double u = 1.0 - t;
        path.lineTo(from * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + to * (t * t * t));
    }
    path.lineTo(to);
}

PlanePath wallPath(
    PlanePoint a, PlanePoint b, const OutlineData::Json& settings, qint64 wall, const std::optional<PlanePath>& polygon)
{
    PlanePath path;
    path.moveTo(a);
    const double radius = OutlineData::wallRadius(settings, wall);
    // Coinciding ends give no direction to set a perpendicular on, so such a wall stays straight
    // whatever its radius.
    if (radius > 0.0 && a != b) {
        const ArcControls c = arcControls(a, b, radius, OutlineData::wallInside(settings, wall), polygon);
        appendCubic(path, a, c.first, c.second, b);
    } else {
        path.lineTo(b);
    }
    return path;
}

std::vector<PlanePath> wallTapZones(
    const std::vector<PlanePoint>& points, const OutlineData::WallsSettings& walls, const View& view)
{
    std::vector<PlanePath> zones;
    const size_t n = points.size();
    if (n == 0)
        return zones;
    const std::optional<PlanePath> polygon = OutlineData::simplePath(points);
    zones.reserve(n);
    for (size_t k = 1; k <= n; ++k) {
        const PlanePoint a = points[k - 1];
        // The modulo closes the outline: with four points, wall 4 runs from points[3] back to
        // points[0].
        const PlanePoint b = points[k % n];
        PlanePath zone;
        if (a == b) {
            // The empty zone holds the wall's place, so that zone k−1 still belongs to wall k.
            zones.push_back(zone);
            continue;
        }
        const Line wall(a, b);
        const auto atA = wall.getPerpendicularLine(a).getPointsOnLine(a, zoneHalfWidth);
        const auto atB = wall.getPerpendicularLine(b).getPointsOnLine(b, zoneHalfWidth);
        const OutlineData::Json settings = OutlineData::wallSettings(walls, static_cast<qint64>(k));
        const double radius = OutlineData::wallRadius(settings, static_cast<qint64>(k));
        zone.moveTo(atA[0]);
        zone.lineTo(atA[1]);
        if (radius > 0.0) {
            const ArcControls c
                = arcControls(a, b, radius, OutlineData::wallInside(settings, static_cast<qint64>(k)), polygon);
            appendCubic(zone, atA[1], c.first, c.second, atB[1]);
            zone.lineTo(atB[0]);
            // The way back runs from b to a, so the controls are swapped to follow the same bend.
            appendCubic(zone, atB[0], c.second, c.first, atA[0]);
        } else {
            zone.lineTo(atB[1]);
            zone.lineTo(atB[0]);
            zone.lineTo(atA[0]);
        }
        zones.push_back(view.toScreen(zone));
    }
    return zones;
}

Circle cornerCircle(PlanePoint corner, const View& view)
{
    // The radius is not scaled by the zoom, so the circle keeps its size on screen.
    return Circle(view.toScreen(corner), cornerCircleRadius);
}

} // namespace OutlineShapes
