#pragma once

#include "ground/circle.h"
#include "ground/outline_data.h"
#include "ground/plane_path.h"

#include <optional>
#include <vector>

// The shapes the editor both draws and hit-tests, built in one place so that a tap
// hits exactly what is painted. Curves are flattened to short segments.
namespace OutlineShapes {

// screen = world × zoom + pan
struct View {
    double zoom = 1.0;
    PlanePoint pan;

    PlanePoint toScreen(PlanePoint world) const { return world * zoom + pan; }
    PlanePath toScreen(const PlanePath& world) const;
};

// Control points of the cubic that draws a bowed wall from a to b: 1.3·r off the
// wall at 1/8 and 7/8 of its length, on the side the wall bows to.
struct ArcControls {
    PlanePoint first;
    PlanePoint second;
};
ArcControls arcControls(
    PlanePoint a, PlanePoint b, double radius, bool inside, const std::optional<PlanePath>& polygon);

// Appends a cubic Bézier from the path's current point to `to`.
void appendCubic(PlanePath& path, PlanePoint from, PlanePoint c1, PlanePoint c2, PlanePoint to);

// The selected wall's own path (a cubic when bowed), world space.
PlanePath wallPath(PlanePoint a, PlanePoint b, const OutlineData::Json& settings, qint64 wall,
    const std::optional<PlanePath>& polygon);

// One zone per wall in wall order (zone k−1 is wall k), screen space: a band 30 cm
// wide along the wall; empty for a wall whose ends coincide.
std::vector<PlanePath> wallTapZones(
    const std::vector<PlanePoint>& points, const OutlineData::WallsSettings& walls, const View& view);

// Circle of 40 screen pixels across around a corner, screen space.
Circle cornerCircle(PlanePoint corner, const View& view);

} // namespace OutlineShapes
