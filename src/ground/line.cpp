/*
 * Works out slopes, crossings and angles of straight lines, and snaps a corner to one of a few
 * fixed angles. The two-point constructor sorts a line into vertical, horizontal or sloped and
 * fills only the fields of that kind, and the queries branch on the same kinds. They deal with
 * vertical lines first, because such a line also has k = 0 but holds no b. getIntersectPoint
 * builds trial lines and measures them with getIntersectionAngle.
 */
#include "ground/line.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace {

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

QString number(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    // Keeps a whole number recognisable as a real: 2 becomes "2.0", while exponent forms,
    // infinities and NaN stay as they are.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

QString number(const std::optional<double>& value)
{
    return value ? number(*value) : QStringLiteral("null");
}

QString point(const std::optional<PlanePoint>& p)
{
    return p ? QStringLiteral("(%1, %2)").arg(number(p->x), number(p->y)) : QStringLiteral("null");
}

} // namespace

Line::Line(PlanePoint start, PlanePoint end)
    : m_start(start)
    , m_end(end)
{
    if (start == end)
        throw LineError(LineMessages::pointsEqual);
    // Must come before the slope is computed, which divides by this difference.
    if (end.x - start.x == 0.0) {
        m_vertical = true;
        m_x = start.x;
        m_k = 0.0;
    } else if (std::abs(start.y - end.y) < 0.0001) {
        m_y = start.y;
        m_b = start.y;
        m_k = 0.0;
    } else {
        m_k = (end.y - start.y) / (end.x - start.x);
        // For (1, 3) and (3, 7), k is 4 / 2 = 2 and b is (3·3 − 1·7) / 2 = 1.
        m_b = (end.x * start.y - start.x * end.y) / (end.x - start.x);
    }
}

Line Line::fromSlope(double k, double b)
{
    // m_y stays empty even for k = 0, which is why the horizontal branches elsewhere fall back on
    // m_b.
    Line line;
    line.m_k = k;
    line.m_b = b;
    return line;
}

double Line::getYbyX(double x) const
{
    // A placeholder, not a height on the line; callers rule out vertical lines before using the
    // result.
    if (m_vertical)
        return 0.0;
    if (isHorizontal())
        return m_y.value_or(m_b.value_or(0.0));
    return m_k * x + m_b.value_or(0.0);
}

bool Line::pointInLine(PlanePoint p) const
{
    if (m_vertical)
        return p.x == *m_x;
    if (isHorizontal())
        return p.y == m_y.value_or(m_b.value_or(0.0));
    return std::abs(getYbyX(p.x) - p.y) < 0.0001;
}

std::array<PlanePoint, 2> Line::getPointsOnLine(PlanePoint p, double d) const
{
    if (!pointInLine(p))
        throw LineError(LineMessages::pointNotOnLine);
    PlanePoint q1;
    PlanePoint q2;
    if (m_vertical) {
        q1 = {*m_x, p.y + d};
        q2 = {*m_x, p.y - d};
    } else {
        // The step along x that covers d along the slope: k = 0.75 and d = 5 give e = 4, with a
        // rise of 3.
        const double e = std::sqrt(d * d / (m_k * m_k + 1.0));
        q1 = {p.x + e, getYbyX(p.x + e)};
        q2 = {p.x - e, getYbyX(p.x - e)};
    }
    if (m_start && distance(*m_start, q1) > distance(*m_start, q2))
        return {q2, q1};
    return {q1, q2};
}

Line Line::getPerpendicularLine(PlanePoint p) const
{
    if (m_vertical)
        return Line(p, {p.x + 100.0, p.y});
    if (isHorizontal())
        return Line(p, {p.x, p.y + 100.0});
    // The intercept makes the new line pass through p: k = 2 and p = (4, 3) give y = −0.5·x + 5.
    // This result has no start point, unlike the two above.
    return fromSlope(-1.0 / m_k, p.y + p.x / m_k);
}

Line Line::getParallelLineByPoint(PlanePoint p) const
{
    if (m_vertical)
        return Line(p, {p.x, p.y + 100.0});
    // Two quarter turns about p restore the direction, and the second line passes through p even
    // when this one does not.
    return getPerpendicularLine(p).getPerpendicularLine(p);
}

PlanePoint Line::getIntersectionPoint(const Line& other) const
{
    // Two vertical lines never meet (reading y off a vertical line would invent (x, 0)).
    if (m_vertical && other.m_vertical)
        throw LineError(LineMessages::parallel);
    if (m_vertical)
        return {*m_x, other.getYbyX(*m_x)};
    if (other.m_vertical)
        return {*other.m_x, getYbyX(*other.m_x)};
    if (m_k == other.m_k)
        throw LineError(LineMessages::parallel);
    // Both intercepts are set here, since only vertical lines lack one. For y = 2·x + 1 and y = −x
    // + 4, x is 3 / 3 = 1 and y is 3.
    const double x = (*other.m_b - *m_b) / (m_k - other.m_k);
    return {x, m_k * x + *m_b};
}

double Line::getIntersectionAngle(const Line& other) const
{
    if (m_vertical && other.m_vertical)
        return 0.0;
    if (m_vertical && other.m_k == 0.0)
        return 90.0;
    if (m_k == 0.0 && other.m_vertical)
        return 90.0;
    if (m_vertical)
        return 90.0 - degrees(std::atan(std::abs(other.m_k)));
    if (other.m_vertical)
        return 90.0 - degrees(std::atan(std::abs(m_k)));
    if (m_k == other.m_k)
        return 0.0;
    // The formula below would divide by zero for this product.
    if (m_k * other.m_k == -1.0)
        return 90.0;
    // Swapping the lines flips the sign: slopes 1 and 0 give 45, slopes 0 and 1 give −45.
    return degrees(std::atan((m_k - other.m_k) / (m_k * other.m_k + 1.0)));
}

double Line::distance(PlanePoint p, PlanePoint q)
{
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
}

std::optional<PlanePoint> Line::getIntersectPoint(PlanePoint a, PlanePoint c2, PlanePoint c)
{
    try {
        const Line first(a, c);
        const Line second(c2, c);
        if ((first.isVertical() && second.m_k == 0.0) || (first.m_k == 0.0 && second.isVertical()))
            return std::nullopt;
        // One wall must be horizontal. Candidates keep the height of c, so that wall stays level
        // while the other one turns.
        if (first.m_k != 0.0 && second.m_k != 0.0)
            return std::nullopt;
        static constexpr double targets[] = {30.0, 45.0, 60.0};
        // Repeated addition, not c.x − 5 + i·0.1: the accumulated drift decides
        // which candidate is reached and where the corner lands.
        for (double x = c.x - 5.0; x < c.x + 5.0; x += 0.1) {
            const PlanePoint candidate {x, c.y};
            // With a = (−20, 0), c2 = (10, 10) and c = (2, 0), the scan starts at x = −3 and stops
            // near x = 0, where the second wall has slope 1 and the angle is 45.
            const double angle = std::abs(Line(a, candidate).getIntersectionAngle(Line(c2, candidate)));
            for (const double target : targets) {
                if (std::abs(angle - target) < 0.01)
                    return candidate;
            }
        }
        return std::nullopt;
    } catch (const LineError&) {
        // Also reached when a candidate coincides with a or c2, which ends the whole scan without
        // a result.
        return std::nullopt;
    }
}

QString Line::toString() const
{
    return QStringLiteral("Line y = %1 * x + %2, x=%3, y=%4, FROM: %5, TO: %6")
        .arg(number(m_k), number(m_b), number(m_x), number(m_y), point(m_start), point(m_end));
}
