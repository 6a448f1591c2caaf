/*
 * Turns an outline's JSON text into wall geometry and into floor, ceiling and wall measures. Data
 * passes from parse() through readPoints() and readWalls() to path(), which joins the corners and
 * bends the walls that have a radius, and measure() works from that path. Nothing is kept between
 * calls: state travels in the arguments. Faults in the text, the corners and the walls are thrown
 * as OutlineDataError, while unreadable columns merely count as no area.
 */
#include "ground/outline_data.h"

#include "ground/line.h"
#include "ground/outside_json.h"
#include "ground/shoelace_formula.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <string>

namespace OutlineData {

namespace {

// Being noreturn, it lets callers use the checked value straight after the test without an else
// branch.
[[noreturn]] void fail(const std::string& what)
{
    throw OutlineDataError("Outline data: " + what);
}

constexpr int arcSegments = 48;

// Outlines are in centimetres. A room spans less than a kilometre each way and its
// walls, bows included, run for less than 20 km; data past these bounds is no room
// (and would make the measuring sample kilometres of wall every 5 cm).
constexpr double kMaxCoordinate = 100000.0;
constexpr double kMaxWall = 100000.0;
constexpr double kMaxRadius = 100000.0;
constexpr double kMaxPerimeter = 2000000.0;

// Also false for NaN.
bool within(double value, double bound)
{
    // Comparisons with NaN are false, so callers must test !within(...) rather than value > bound,
    // which NaN would pass.
    return std::abs(value) <= bound;
}

} // namespace

Json parse(const std::optional<QString>& text)
{
    if (!text)
        fail("absent");
    Json data;
    try {
        // The reader's own error is rethrown through fail(), so callers have a single type to
        // catch.
        data = OutsideJson::parse(*text);
    } catch (const OutsideJson::Error& e) {
        fail(e.what());
    }
    if (!data.is_object())
        fail(std::string("expected an object, got ") + data.type_name());
    return data;
}

std::vector<PlanePoint> readPoints(const Json& data)
{
    const auto it = data.find("points");
    if (it == data.end() || it->is_null())
        fail("\"points\" is absent");
    if (!it->is_array())
        fail("\"points\" is not a list");
    // Checked before the reserve and the loop, so an oversized list costs neither memory nor time.
    if (it->size() > kMaxCorners)
        fail("more than " + std::to_string(kMaxCorners) + " corners");
    std::vector<PlanePoint> points;
    points.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& point = (*it)[i];
        const auto coordinate = [&](const char* key) {
            if (!point.is_object())
                fail("point " + std::to_string(i) + " is not an object");
            const auto value = point.find(key);
            if (value == point.end() || !value->is_number())
                fail("point " + std::to_string(i) + " has no numeric \"" + key + "\"");
            return value->get<double>();
        };
        const double x = coordinate("x");
        const double y = coordinate("y");
        if (!within(x, kMaxCoordinate) || !within(y, kMaxCoordinate))
            fail("point " + std::to_string(i) + " lies farther than 1 km out");
        points.push_back({x, y});
    }
    // Two corners within bounds can still be too far apart: x of -100000 and 100000 gives a wall
    // of 200000. The modulo makes the last corner's wall run back to the first.
    for (size_t i = 0; i < points.size(); ++i) {
        const PlanePoint& next = points[(i + 1) % points.size()];
        if (!(Line::distance(points[i], next) <= kMaxWall))
            fail("the wall from point " + std::to_string(i) + " is longer than 1 km");
    }
    return points;
}

WallsSettings readWalls(const Json& data)
{
    WallsSettings walls;
    const auto it = data.find("walls");
    if (it == data.end() || it->is_null())
        return walls;
    if (!it->is_array())
        fail("\"walls\" is not a list");
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& entry = (*it)[i];
        if (!entry.is_object())
            fail("wall entry " + std::to_string(i) + " is not an object");
        const auto id = entry.find("wallId");
        // Accepts 3 and 3.0 but not 3.5 or "3". The 9e15 limit stays below 2^53, where doubles
        // still hold every whole number, so the cast to qint64 is exact.
        const bool whole = id != entry.end()
            && (id->is_number_integer()
                || (id->is_number_float() && std::isfinite(id->get<double>())
                    && std::trunc(id->get<double>()) == id->get<double>() && std::abs(id->get<double>()) < 9e15));
        if (!whole)
            fail("wall entry " + std::to_string(i) + " has no whole \"wallId\"");
        walls[id->is_number_integer() ? id->get<qint64>() : static_cast<qint64>(id->get<double>())] = entry;
    }
    return walls;
}

// A stored entry comes back as it stands, keys unread here included. A wall without one gets
// defaults that path() draws straight.
Json wallSettings(const WallsSettings& walls, qint64 wall)
{
    const auto it = walls.find(wall);
    if (it != walls.end())
        return it->second;
    Json settings = Json::object();
    settings["wallId"] = wall;
    settings["lengthLock"] = false;
    settings["positionLock"] = false;
    settings["radius"] = 0.0;
    return settings;
}

// The wall number serves the error messages alone. A negative radius within the bound is returned
// unchanged, and path() draws such a wall straight.
double wallRadius(const Json& settings, qint64 wall)
{
    const auto it = settings.find("radius");
    if (it == settings.end() || it->is_null())
        return 0.0;
    if (!it->is_number())
        fail("wall " + std::to_string(wall) + " has a non-numeric \"radius\"");
    const double radius = it->get<double>();
    if (!within(radius, kMaxRadius))
        fail("wall " + std::to_string(wall) + " bows more than 1 km");
    return radius;
}

bool wallInside(const Json& settings, qint64 wall)
{
    const auto it = settings.find("inside");
    if (it == settings.end() || it->is_null())
        return false;
    if (!it->is_boolean())
        fail("wall " + std::to_string(wall) + " has a non-boolean \"inside\"");
    return it->get<bool>();
}

std::optional<PlanePath> simplePath(const std::vector<PlanePoint>& points)
{
    if (points.empty())
        return std::nullopt;
    PlanePath polygon;
    polygon.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        polygon.lineTo(points[i]);
    polygon.lineTo(points.front());
    return polygon;
}

// The target's current point must already be a, since the curve is appended from there and a
// itself is not added.
void appendSemiEllipse(
    PlanePath& target, PlanePoint a, PlanePoint b, double r, bool inside, const std::optional<PlanePath>& polygon)
{
    const double c = Line::distance(a, b);
    // Also guards the division by c below: coinciding corners have no direction to bow from.
    if (c <= 0.0001 || r <= 0.0001) {
        target.lineTo(b);
        return;
    }
    const PlanePoint middle {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
    const auto candidates = Line(a, b).getPerpendicularLine(middle).getPointsOnLine(middle, r);
    const bool firstInside = polygon && polygon->contains(candidates[0]);
    // The first candidate is taken when its side matches the wanted one, otherwise the second.
    // Without a polygon firstInside is false, so an outward bow takes the first.
    const PlanePoint apex = firstInside == inside ? candidates[0] : candidates[1];

    const PlanePoint axis = (b - a) / c;
    const PlanePoint rise = apex - middle;
    for (int i = 1; i < arcSegments; ++i) {
        // t falls from pi to 0, so the cosine leads from a to b while the sine lifts the curve and
        // lowers it again. With a (0,0), b (200,0) and r 50, step 12 lies about 29.3 along and
        // 35.4 off the wall, and step 24 is the apex, 100 along and 50 off.
        const double t = (1.0 - static_cast<double>(i) / arcSegments) * std::numbers::pi;
        target.lineTo(middle + axis * (c / 2.0 * std::cos(t)) + rise * std::sin(t));
    }
    target.lineTo(b); // the last step lands on b itself, not a rounding of it
}

// Walls are numbered from 1: wall i joins corner i - 1 to corner i of the vector, and wall n
// closes the outline. With four corners, wall 4 runs from the last to the first. Settings under
// other numbers are never looked up.
PlanePath path(const std::vector<PlanePoint>& points, const WallsSettings& walls)
{
    PlanePath result;
    if (points.empty())
        return result;
    // Inside and outside are judged against the straight-walled polygon, so one wall's bow doesn't
    // affect the side chosen for another.
    const std::optional<PlanePath> polygon = simplePath(points);
    const auto appendWall = [&](qint64 wall, PlanePoint from, PlanePoint to) {
        const Json settings = wallSettings(walls, wall);
        const double radius = wallRadius(settings, wall);
        const bool inside = wallInside(settings, wall);
        if (radius > 0.0)
            appendSemiEllipse(result, from, to, radius, inside, polygon);
        else
            result.lineTo(to);
    };
    const qint64 n = static_cast<qint64>(points.size());
    result.moveTo(points.front());
    for (qint64 i = 1; i < n; ++i)
        appendWall(i, points[i - 1], points[i]);
    appendWall(n, points.back(), points.front());
    // Written as a negated <= so that a NaN length is refused too.
    if (!(result.firstContourLength() <= kMaxPerimeter))
        fail("the walls run longer than 20 km");
    return result;
}

PlanePath path(const Json& data)
{
    // C++ leaves the order of these two reads open, so when both lists are faulty either message
    // may come out.
    return path(readPoints(data), readWalls(data));
}

// One malformed column discards the whole sum, not just its own share. An absent or null size
// stays 0, so that column adds nothing.
double columnsAreaCm2(const Json& data)
{
    if (!data.is_object())
        return 0.0;
    const auto v2 = data.find("v2");
    if (v2 == data.end() || !v2->is_object())
        return 0.0;
    const auto columns = v2->find("columns");
    if (columns == v2->end() || !columns->is_array())
        return 0.0;
    double total = 0.0;
    for (const Json& column : *columns) {
        if (!column.is_object())
            return 0.0;
        double size[2] = {0.0, 0.0};
        const char* keys[2] = {"widthCm", "depthCm"};
        for (int i = 0; i < 2; ++i) {
            const auto it = column.find(keys[i]);
            if (it == column.end() || it->is_null())
                continue;
            if (!it->is_number())
                return 0.0;
            size[i] = it->get<double>();
        }
        bool circle = false;
        const auto shape = column.find("shape");
        if (shape != column.end() && !shape->is_null()) {
            if (!shape->is_string())
                return 0.0;
            circle = shape->get_ref<const std::string&>() == "circle";
        }
        // A circle takes widthCm as its diameter and ignores depthCm: width 40 gives about 1256.6,
        // while a 40 by 60 rectangle gives 2400.
        total += circle ? std::numbers::pi * (size[0] / 2.0) * (size[0] / 2.0) : size[0] * size[1];
    }
    return total;
}

Measures measure(const Json& data, double heightMetres)
{
    const PlanePath outline = path(data);
    const PlaneBounds box = outline.bounds();
    Measures m;
    // An outline without width or height encloses nothing, so all measures stay 0, perimeters
    // included.
    if (box.left >= box.right || box.top >= box.bottom)
        return m;
    double area = ShoelaceFormula::calculateArea(outline) - columnsAreaCm2(data);
    if (area < 0.0)
        area = 0.0;
    const double length = outline.firstContourLength();
    m.perimeterFloor = length / 100.0;
    m.perimeterCeiling = length / 100.0;
    // Floor and ceiling perimeters together. A 400 by 300 room without columns, 2.5 m high, has
    // length 1400: perimeters 14, 14 and 28, floor 12 and walls 35.
    m.perimeterWall = 2.0 * length / 100.0;
    m.squareFloor = area / 10000.0;
    m.squareCeiling = area / 10000.0;
    // Centimetres times metres, so a single division by 100 gives square metres.
    m.squareWall = length * heightMetres / 100.0;
    return m;
}

} // namespace OutlineData
