/*
 * Turns a sketch and its parts into JSON and back. V2Sketch::fromJson picks between two stored
 * forms: a list of edges with absolute directions, or the older walls with relative turns, which
 * is converted to edges while reading. Values that are absent take defaults, and the writers leave
 * out some values that would read back as those defaults, so a default changed here also changes
 * the meaning of saved sketches. List sizes are checked before their elements are read.
 */
#include "core/sketch/v2_sketch.h"

#include "ground/json_keys.h"
#include "ground/outline_data.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

constexpr char kSketch[] = "V2Sketch";
constexpr char kEdge[] = "V2Edge";
constexpr char kDiagonal[] = "V2Diagonal";
constexpr char kColumn[] = "V2Column";
constexpr char kProtrusion[] = "V2Protrusion";

// Fields that may stay empty, such as lengthCm, call JsonKeys::readReal directly, since a fallback
// would hide that no value was given.
double realOr(const Json& object, const char* key, const char* record, double fallback)
{
    return JsonKeys::readReal(object, key, record).value_or(fallback);
}

int intOr(const Json& object, const char* key, const char* record, int fallback)
{
    return static_cast<int>(JsonKeys::readInt(object, key, record).value_or(fallback));
}

// A sketch never holds more walls, diagonals, columns or protrusions than an outline
// may have corners: a longer list is refused before any of it is read (the editor
// would spend minutes on it, and its outline could not be saved).
void checkCount(std::size_t count, const char* key, const char* what)
{
    // A count equal to the limit still passes.
    if (count > OutlineData::kMaxCorners)
        throw RecordReadError(
            std::string(kSketch) + "." + key + ": more than " + std::to_string(OutlineData::kMaxCorners) + " " + what,
            key);
}

// The list under `key`: none for a missing key or null; anything but a list of
// objects fails the read.
template <typename T>
std::vector<T> readList(const Json& object, const char* key)
{
    // T supplies the element's own fromJson, so an exception from one element abandons the whole
    // list.
    std::vector<T> items;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return items;
    if (!it->is_array())
        throw RecordReadError(std::string(kSketch) + "." + key + ": expected a list, got " + it->type_name(), key);
    checkCount(it->size(), key, "items");
    items.reserve(it->size());
    for (const Json& element : *it)
        items.push_back(T::fromJson(element));
    return items;
}

// The counterpart of readList; an empty vector gives an empty list, not null.
template <typename T>
Json writeList(const std::vector<T>& items)
{
    Json list = Json::array();
    for (const T& item : items)
        list.push_back(item.toJson());
    return list;
}

// The older form: turtle steps, each turning by "turn" (the first step's turn is
// ignored) and going "length" ahead. Closed from three steps on.
V2Sketch readTurtleSteps(const Json& json, const Json& walls)
{
    checkCount(walls.size(), "walls", "corners");
    V2Sketch sketch;
    sketch.originX = realOr(json, "originX", kSketch, 0.0);
    sketch.originY = realOr(json, "originY", kSketch, 0.0);
    // Turns add up into absolute directions. Four steps with no values given get headings 0, −90,
    // −180 and −270 and lengths of 100, which makes a square. Headings are not brought into
    // 0..360, and the sine and cosine in V2Geometry do not need it.
    double heading = 0.0;
    for (size_t i = 0; i < walls.size(); ++i) {
        const Json& step = walls[i];
        JsonKeys::requireObject(step, kEdge);
        if (i > 0)
            heading += realOr(step, "turn", kEdge, -90.0);
        const double length = realOr(step, "length", kEdge, 100.0);
        V2Edge edge;
        edge.angleDeg = heading;
        // The old form has one length per step, so it fills both length fields.
        edge.sketchLengthCm = length;
        edge.lengthCm = length;
        sketch.edges.push_back(edge);
    }
    sketch.closed = sketch.edges.size() >= 3;
    return sketch;
}

} // namespace

Json V2Edge::toJson() const
{
    Json json = Json::object();
    json["angleDeg"] = angleDeg;
    json["sketchLengthCm"] = sketchLengthCm;
    // An empty length is left out rather than written as 0, so reading gives an empty one again.
    if (lengthCm)
        json["lengthCm"] = *lengthCm;
    // The radius of a wall that is no arc is not kept; it reads back as 0.
    if (isArc())
        json["radiusCm"] = radiusCm;
    if (inside)
        json["inside"] = true;
    return json;
}

V2Edge V2Edge::fromJson(const Json& json)
{
    JsonKeys::requireObject(json, kEdge);
    V2Edge edge;
    edge.angleDeg = realOr(json, "angleDeg", kEdge, 0.0);
    edge.sketchLengthCm = realOr(json, "sketchLengthCm", kEdge, 0.0);
    // No fallback here: empty and 0 are different states of this field.
    edge.lengthCm = JsonKeys::readReal(json, "lengthCm", kEdge);
    edge.radiusCm = realOr(json, "radiusCm", kEdge, 0.0);
    edge.inside = JsonKeys::readBool(json, "inside", kEdge).value_or(false);
    return edge;
}

Json V2Diagonal::toJson() const
{
    Json json = Json::object();
    json["fromIndex"] = fromIndex;
    json["toIndex"] = toIndex;
    if (lengthCm)
        json["lengthCm"] = *lengthCm;
    return json;
}

// The indexes are not compared with the sketch's corners, which this record cannot see.
// V2Geometry::currentDiagonalLengthCm answers 0 for one out of range.
V2Diagonal V2Diagonal::fromJson(const Json& json)
{
    JsonKeys::requireObject(json, kDiagonal);
    V2Diagonal diagonal;
    diagonal.fromIndex = intOr(json, "fromIndex", kDiagonal, 0);
    diagonal.toIndex = intOr(json, "toIndex", kDiagonal, 0);
    diagonal.lengthCm = JsonKeys::readReal(json, "lengthCm", kDiagonal);
    return diagonal;
}

Json V2Column::toJson() const
{
    Json json = Json::object();
    json["xCm"] = xCm;
    json["yCm"] = yCm;
    json["widthCm"] = widthCm;
    json["depthCm"] = depthCm;
    json["shape"] = shape == V2ColumnShape::circle ? "circle" : "rect";
    return json;
}

V2Column V2Column::fromJson(const Json& json)
{
    JsonKeys::requireObject(json, kColumn);
    V2Column column;
    column.xCm = realOr(json, "xCm", kColumn, 0.0);
    column.yCm = realOr(json, "yCm", kColumn, 0.0);
    column.widthCm = realOr(json, "widthCm", kColumn, 50.0);
    column.depthCm = realOr(json, "depthCm", kColumn, 50.0);
    const std::optional<QString> shape = JsonKeys::readText(json, "shape", kColumn);
    // Any text but "circle", and a missing one, gives a rectangle, since an empty optional equals
    // no string.
    column.shape = shape == QStringLiteral("circle") ? V2ColumnShape::circle : V2ColumnShape::rect;
    return column;
}

Json V2Protrusion::toJson() const
{
    Json json = Json::object();
    json["wallIndex"] = wallIndex;
    json["offsetCm"] = offsetCm;
    json["lengthCm"] = lengthCm;
    json["depthCm"] = depthCm;
    json["thicknessCm"] = thicknessCm;
    json["outward"] = outward;
    return json;
}

// A record with no values gives a protrusion on wall 0 at offset 0, 50 long, 30 deep and 10 thick,
// facing outward.
V2Protrusion V2Protrusion::fromJson(const Json& json)
{
    JsonKeys::requireObject(json, kProtrusion);
    V2Protrusion protrusion;
    protrusion.wallIndex = intOr(json, "wallIndex", kProtrusion, 0);
    protrusion.offsetCm = realOr(json, "offsetCm", kProtrusion, 0.0);
    protrusion.lengthCm = realOr(json, "lengthCm", kProtrusion, 50.0);
    protrusion.depthCm = realOr(json, "depthCm", kProtrusion, 30.0);
    protrusion.thicknessCm = realOr(json, "thicknessCm", kProtrusion, 10.0);
    protrusion.outward = JsonKeys::readBool(json, "outward", kProtrusion).value_or(true);
    return protrusion;
}

// A sketch without walls still has its origin as a corner. Three open walls have four corners, as
// do four closed ones. From two walls on, this equals the number of points from
// V2Geometry::resolveVertices; the two must stay in step, because diagonal targets are chosen by
// this count and measured on those points.
int V2Sketch::vertexCount() const
{
    if (edges.empty())
        return 1;
    const int walls = static_cast<int>(edges.size());
    return closed ? walls : walls + 1;
}

Json V2Sketch::toJson() const
{
    Json json = Json::object();
    json["originX"] = originX;
    json["originY"] = originY;
    json["closed"] = closed;
    // Written even when empty, because fromJson recognises the current form by this list. Without
    // it a sketch that has no walls yet would come back as a default one, its origin lost.
    json["edges"] = writeList(edges);
    json["diagonals"] = writeList(diagonals);
    // Columns and protrusions can be left out when empty, as readList takes a missing key for an
    // empty list.
    if (!columns.empty())
        json["columns"] = writeList(columns);
    if (!protrusions.empty())
        json["protrusions"] = writeList(protrusions);
    return json;
}

V2Sketch V2Sketch::fromJson(const Json& json)
{
    JsonKeys::requireObject(json, kSketch);
    const auto edges = json.find("edges");
    // When both forms are present, "edges" wins. An "edges" value that is not a list is passed
    // over, and "walls" gets its turn.
    if (edges != json.end() && edges->is_array()) {
        V2Sketch sketch;
        sketch.originX = realOr(json, "originX", kSketch, 0.0);
        sketch.originY = realOr(json, "originY", kSketch, 0.0);
        // Read before the edges because the limit depends on it: an open sketch may have one wall
        // fewer than a closed one.
        sketch.closed = JsonKeys::readBool(json, "closed", kSketch).value_or(false);
        // An open chain has a corner more than it has walls.
        checkCount(edges->size() + (sketch.closed ? 0 : 1), "edges", "corners");
        sketch.edges = readList<V2Edge>(json, "edges");
        sketch.diagonals = readList<V2Diagonal>(json, "diagonals");
        sketch.columns = readList<V2Column>(json, "columns");
        sketch.protrusions = readList<V2Protrusion>(json, "protrusions");
        return sketch;
    }
    const auto walls = json.find("walls");
    if (walls != json.end() && walls->is_array())
        return readTurtleSteps(json, *walls);
    // With neither list present the result is a default sketch, not an error, and the other keys
    // are not read.
    return {};
}
