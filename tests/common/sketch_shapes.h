#pragma once

#include "core/sketch/v2_sketch.h"

// Small sketches for the sketch tests.
namespace SketchShapes {

// A wall drawn at `angle` degrees, `length` cm long; typed unless said otherwise.
inline V2Edge wall(double angle, double length, bool typed = true)
{
    V2Edge edge;
    edge.angleDeg = angle;
    edge.sketchLengthCm = length;
    if (typed)
        edge.lengthCm = length;
    return edge;
}

// A closed w × h cm rectangle drawn clockwise from its top wall, every length typed.
inline V2Sketch rectangle(double w = 400, double h = 300)
{
    V2Sketch sketch;
    sketch.closed = true;
    sketch.edges = {wall(0, w), wall(90, h), wall(180, w), wall(270, h)};
    return sketch;
}

} // namespace SketchShapes
