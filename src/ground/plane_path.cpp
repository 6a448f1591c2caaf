/*
 * Stores contours as point lists and answers geometric questions about them. Length and distance
 * queries walk the first contour as an open line, while bounds and containment go through every
 * contour. Both ways of adding points leave each contour with at least one point, and the queries
 * rely on that.
 */
#include "ground/plane_path.h"

#include <algorithm>
#include <cmath>

namespace {

double segmentLength(PlanePoint a, PlanePoint b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

void PlanePath::moveTo(PlanePoint p)
{
    m_contours.push_back({p});
}

void PlanePath::lineTo(PlanePoint p)
{
    if (m_contours.empty())
        m_contours.push_back({PlanePoint {}});
    m_contours.back().push_back(p);
}

PlaneBounds PlanePath::bounds() const
{
    bool first = true;
    PlaneBounds box;
    for (const Contour& contour : m_contours) {
        for (const PlanePoint& p : contour) {
            // The first point replaces the zero box; otherwise the origin would always count as
            // part of the path.
            if (first) {
                box = {p.x, p.y, p.x, p.y};
                first = false;
                continue;
            }
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
    }
    return box;
}

double PlanePath::firstContourLength() const
{
    if (m_contours.empty())
        return 0.0;
    const Contour& contour = m_contours.front();
    double length = 0.0;
    for (size_t i = 1; i < contour.size(); ++i)
        length += segmentLength(contour[i - 1], contour[i]);
    return length;
}

PlanePoint PlanePath::pointAtDistance(double s) const
{
    if (m_contours.empty())
        return {};
    const Contour& contour = m_contours.front();
    double walked = 0.0;
    for (size_t i = 1; i < contour.size(); ++i) {
        const double length = segmentLength(contour[i - 1], contour[i]);
        // For (0,0), (10,0), (10,10) and s = 15, the second segment has walked = 10 and t = 0.5,
        // giving (10,5). Zero-length segments are skipped because they would divide by zero.
        if (length > 0.0 && s <= walked + length) {
            const double t = std::max(0.0, (s - walked) / length);
            return contour[i - 1] + (contour[i] - contour[i - 1]) * t;
        }
        walked += length;
    }
    return contour.back();
}

bool PlanePath::contains(PlanePoint p) const
{
    bool inside = false;
    for (const Contour& contour : m_contours) {
        const size_t n = contour.size();
        // Starting j at the last point includes the closing edge.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const PlanePoint& a = contour[i];
            const PlanePoint& b = contour[j];
            // The strict comparison skips horizontal edges, so the division never meets a zero
            // height.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    }
    return inside;
}
