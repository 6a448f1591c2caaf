#pragma once

// The sketch the sketch benchmarks share: forty walls round an ellipse-like star,
// every tenth an arc (every twentieth bent inward), four diagonals (one unmeasured),
// five columns and a protrusion.
#include "core/sketch/v2_sketch_editor.h"

#include <cmath>
#include <numbers>
#include <vector>

inline V2Sketch fortyWallSketch()
{
    std::vector<PlanePoint> corners;
    for (int i = 0; i < 40; ++i) {
        const double angle = 2 * std::numbers::pi * i / 40;
        const double radius = i % 2 ? 330.0 : 370.0;
        corners.push_back({500 + radius * std::cos(angle) * 1.2, 450 + radius * std::sin(angle) * 0.9});
    }
    V2Sketch sketch;
    sketch.originX = corners[0].x;
    sketch.originY = corners[0].y;
    sketch.closed = true;
    for (int i = 0; i < 40; ++i) {
        const PlanePoint a = corners[i];
        const PlanePoint b = corners[(i + 1) % 40];
        V2Edge edge;
        edge.angleDeg = V2SketchEditor::angleDegBetween(a, b);
        edge.sketchLengthCm = std::hypot(b.x - a.x, b.y - a.y);
        edge.lengthCm = edge.sketchLengthCm;
        if (i % 10 == 4) {
            edge.radiusCm = 40;
            edge.inside = i % 20 == 4;
        }
        sketch.edges.push_back(edge);
    }
    sketch.diagonals = {{0, 20, 700.0}, {5, 25, 690.0}, {10, 30, std::nullopt}, {15, 35, 710.0}};
    for (int i = 0; i < 5; ++i)
        sketch.columns.push_back(
            V2Column {300.0 + 100 * i, 450, 40, 40, i % 2 ? V2ColumnShape::circle : V2ColumnShape::rect});
    sketch.protrusions = {V2Protrusion {3, 20, 60, 30, 10, true}};
    return sketch;
}
