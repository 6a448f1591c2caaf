#pragma once

#include <QMetaType>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

// The sketch editor's outline: a chain of walls drawn one after another from a
// starting corner. Lengths are centimetres, angles degrees; x grows to the right and
// y downwards, so an angle of 0 points along +x and 90 along +y.
//
// Every type here is a plain value: copying a sketch copies its walls, diagonals,
// columns and protrusions, and nothing is shared between the two.

enum class V2EditorMode { sketching, sizing, diagonal, height, radius };
enum class V2SelectableType { wall, column, protrusion };
enum class V2ColumnShape { rect, circle };

// A wall from its start corner to its end corner.
struct V2Edge {
    double angleDeg = 0.0; // direction from start to end
    double sketchLengthCm = 0.0; // as drawn
    std::optional<double> lengthCm; // as typed or confirmed
    double radiusCm = 0.0; // rise of the wall's arc; an arc above 0.001
    bool inside = false; // the arc bulges into the room

    // The typed length when there is one, else the drawn one.
    double effectiveLengthCm() const { return lengthCm ? *lengthCm : sketchLengthCm; }
    // A typed length above 0.0001.
    bool hasConfirmedLength() const { return lengthCm && *lengthCm > 0.0001; }
    bool isArc() const { return radiusCm > 0.001; }

    V2Edge copy() const { return *this; }
    nlohmann::ordered_json toJson() const;
    static V2Edge fromJson(const nlohmann::ordered_json& json);
    bool operator==(const V2Edge&) const = default;
};

// A measured diagonal between two corners; no length while it is only planned.
struct V2Diagonal {
    int fromIndex = 0;
    int toIndex = 0;
    std::optional<double> lengthCm;

    nlohmann::ordered_json toJson() const;
    static V2Diagonal fromJson(const nlohmann::ordered_json& json);
    bool operator==(const V2Diagonal&) const = default;
};

// A free-standing column around its centre; a circular one's width is its diameter.
struct V2Column {
    double xCm = 0.0;
    double yCm = 0.0;
    double widthCm = 50.0;
    double depthCm = 50.0;
    V2ColumnShape shape = V2ColumnShape::rect;

    V2Column copy() const { return *this; }
    nlohmann::ordered_json toJson() const;
    static V2Column fromJson(const nlohmann::ordered_json& json);
    bool operator==(const V2Column&) const = default;
};

// A rectangular piece of wall standing on wall `wallIndex`, `offsetCm` from its start
// corner, sticking out of the room (`outward`) or into it.
struct V2Protrusion {
    int wallIndex = 0;
    double offsetCm = 0.0;
    double lengthCm = 50.0;
    double depthCm = 30.0;
    double thicknessCm = 10.0; // entered with the protrusion; not drawn or measured
    bool outward = true;

    V2Protrusion copy() const { return *this; }
    nlohmann::ordered_json toJson() const;
    static V2Protrusion fromJson(const nlohmann::ordered_json& json);
    bool operator==(const V2Protrusion&) const = default;
};

struct V2Selection {
    V2SelectableType type = V2SelectableType::wall;
    int index = 0;
    bool operator==(const V2Selection&) const = default;
};

// A drawing direction after the angle snap: the angle in 0..360 and whether it was
// pulled to a preferred angle.
struct V2SnapInfo {
    double angle = 0.0;
    bool snapped = false;
    bool operator==(const V2SnapInfo&) const = default;
};

// Wall i runs from vertex i to vertex i + 1; in a closed sketch the last wall returns
// to vertex 0.
class V2Sketch {
public:
    double originX = 0.0;
    double originY = 0.0;
    bool closed = false;
    std::vector<V2Edge> edges;
    std::vector<V2Diagonal> diagonals;
    std::vector<V2Column> columns;
    std::vector<V2Protrusion> protrusions;

    // 1 without walls; the walls plus one when open, the walls when closed.
    int vertexCount() const;

    V2Sketch copy() const { return *this; }

    // {"originX", "originY", "closed", "edges", "diagonals"}, then "columns" and
    // "protrusions" only when there are some.
    nlohmann::ordered_json toJson() const;
    // Reads the current form ("edges") or the older one ("walls": turtle steps);
    // anything else gives an empty sketch. A value of the wrong kind throws
    // RecordReadError.
    static V2Sketch fromJson(const nlohmann::ordered_json& json);

    // The outline data the sketch editor stores: {"v": 2, "v2": the sketch, "points",
    // "walls"}, the last two the same outline in the wall-based editor's keys, so
    // that every reader of those keys (the path, the measures) reads it too.
    QString toComplexData() const;
    // Whether an outline's data was written by the sketch editor: an object whose
    // "v" is the number 2 and whose "v2" is present and not null. An absent, empty
    // or unreadable text answers false.
    static bool dataHasV2(const std::optional<QString>& data);
    // The sketch inside stored outline data; an empty sketch for anything that is not
    // a readable {"v": 2, "v2": {…}}. Never throws.
    static V2Sketch fromComplexData(const std::optional<QString>& data);

    bool operator==(const V2Sketch&) const = default;
};

Q_DECLARE_METATYPE(V2Sketch)
