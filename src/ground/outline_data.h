#pragma once

#include "ground/plane_path.h"
#include "ground/plane_point.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

// Outline text that cannot be read; what() names the fault.
class OutlineDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Readers of an outline's JSON text (geometry in centimetres). Keys they do not
// read are left alone, so the editors can carry them through a save.
namespace OutlineData {

using Json = nlohmann::ordered_json;
using WallsSettings = std::map<qint64, Json>;

// The most corners an outline may have; no room comes near it. Readers of outline
// data (the sketch's walls among them) refuse more before reading any of it.
inline constexpr std::size_t kMaxCorners = 10000;

// The six measures of an outline, metres and square metres.
struct Measures {
    double squareFloor = 0.0;
    double squareCeiling = 0.0;
    double squareWall = 0.0;
    double perimeterFloor = 0.0;
    double perimeterCeiling = 0.0;
    double perimeterWall = 0.0;
};

// The decoded object; throws when absent, not JSON or not an object.
Json parse(const std::optional<QString>& text);
// "points" as corners; throws when absent, not a list, or a corner lacks a numeric "x"/"y",
// lies farther than 1 km out or starts a wall longer than 1 km, or past 10 000 corners.
std::vector<PlanePoint> readPoints(const Json& data);
// "walls" by "wallId", later entries winning; empty when absent or null.
WallsSettings readWalls(const Json& data);
Json wallSettings(const WallsSettings& walls, qint64 wall);
// The bow of a wall entry: radius (absent: 0) and inside (absent: false); throws on
// a non-numeric radius or one past 1 km, or a non-boolean inside.
double wallRadius(const Json& settings, qint64 wall);
bool wallInside(const Json& settings, qint64 wall);

// Corners as a closed polygon; none without corners.
std::optional<PlanePath> simplePath(const std::vector<PlanePoint>& points);
// Corners joined by straight or bowed walls; empty without corners. Throws when the
// walls run longer than 20 km.
PlanePath path(const std::vector<PlanePoint>& points, const WallsSettings& walls);
PlanePath path(const Json& data);
// Appends a half-ellipse of height r from a to b (48 segments ending exactly at b),
// bowed into the polygon when inside is true, away from it otherwise.
void appendSemiEllipse(
    PlanePath& target, PlanePoint a, PlanePoint b, double r, bool inside, const std::optional<PlanePath>& polygon);

// Plan area of the "v2" columns, square centimetres; 0 when any of it is unreadable.
double columnsAreaCm2(const Json& data);
// Sampled area less columns (not below 0), perimeters, wall area at heightMetres.
Measures measure(const Json& data, double heightMetres);

} // namespace OutlineData
