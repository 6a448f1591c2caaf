#pragma once

#include "core/sketch/v2_sketch.h"
#include "domain/entities/complex_entity.h"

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

// The stored outline of a sketch, as a room keeps it, with its measures worked out.
inline ComplexEntity outlineWith(const V2Sketch& sketch, double height = 2.7)
{
    ComplexEntity entity;
    entity.data = sketch.toComplexData();
    entity.height = height;
    entity.mScaleFactor = 1.0;
    entity.aX = 0.0;
    entity.aY = 0.0;
    entity.updateMeasures();
    return entity;
}

} // namespace SketchShapes
