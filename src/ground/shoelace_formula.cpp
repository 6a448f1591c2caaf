/*
 * Measures area in two steps: getPoints walks the first contour and lays down evenly spaced
 * samples, then shoelaceArea sums cross products over the polygon they form. Further contours do
 * not enter the result. An empty path gives no points and so an area of zero.
 */
#include "ground/shoelace_formula.h"

#include "ground/plane_path.h"

#include <cmath>

namespace {
constexpr double sampleStep = 5.0;
}

double ShoelaceFormula::calculateArea(const PlanePath& path)
{
    return shoelaceArea(getPoints(path));
}

std::vector<PlanePoint> ShoelaceFormula::getPoints(const PlanePath& path)
{
    std::vector<PlanePoint> points;
    if (path.isEmpty())
        return points;
    const PlanePath::Contour& contour = path.contours().front();
    const double total = path.firstContourLength();
    // A contour 12 long reserves 2 + 2 = 4 places and yields samples at 0, 5 and 10.
    points.reserve(static_cast<size_t>(total / sampleStep) + 2);
    points.push_back(contour.front());

    double s = sampleStep;
    double walked = 0.0; // contour length before segment i
    for (size_t i = 1; i < contour.size() && s < total; ++i) {
        const PlanePoint a = contour[i - 1];
        const PlanePoint b = contour[i];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // The distance s carries over from one segment to the next, so spacing runs along the
        // whole contour and does not restart at corners; a long segment can take several samples.
        while (s < total && s <= walked + length && length > 0.0) {
            points.push_back(a + (b - a) * ((s - walked) / length));
            s += sampleStep;
        }
        walked += length;
    }
    // Rounding can leave a sample a hair beyond the summed segments.
    while (s < total) {
        points.push_back(contour.back());
        s += sampleStep;
    }
    return points;
}

double ShoelaceFormula::shoelaceArea(const std::vector<PlanePoint>& points)
{
    if (points.empty())
        return 0.0;
    const size_t m = points.size();
    double sum = 0.0;
    for (size_t i = 0; i + 1 < m; ++i)
        sum += points[i].x * points[i + 1].y - points[i + 1].x * points[i].y;
    sum += points[m - 1].x * points[0].y - points[0].x * points[m - 1].y;
    // The sign of the sum only tells the direction of the walk, hence the absolute value.
    return sum == 0.0 ? 0.0 : std::abs(sum) / 2.0;
}
