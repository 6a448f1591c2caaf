#pragma once

#include "ground/plane_path.h"
#include "ground/plane_point.h"

#include <QtGlobal>

#include <vector>

// The pencil's dot grid and the dots tapped on it, in world centimetres.
class DrawPencil {
public:
    // Clears the grid and the selection and lays dots every 25, 50 or 100 units
    // (by zoom) over the grid, column after column.
    DrawPencil& init();
    // Toggles the first dot within an open ±30 square around p.
    void calculatePoint(PlanePoint p);
    // Through the selected dots in tap order.
    PlanePath getPath() const;
    // The corners of the drawing: dots where the direction changes.
    std::vector<PlanePoint> getAnglesF() const;

    std::vector<qint64> selected;
    std::vector<PlanePoint> dots;
    double zoom = 1.0;
    qint64 gridWidth = 0;
    qint64 gridHeight = 0;
};
