/*
 * Lays a grid of dots over the canvas, lets taps pick them in order, and reduces the picked dots
 * to the corners of an outline. The selection holds indices into the dot list, so both are reset
 * together and the order of picking is the order of drawing.
 */
#include "core/complex/draw_pencil.h"

#include "ground/line.h"

#include <algorithm>

DrawPencil& DrawPencil::init()
{
    dots.clear();
    selected.clear();
    // Closer zoom gives a finer grid. Dots start one step in and stop short of the far edge: width
    // 400 at step 100 gives 100, 200 and 300.
    const qint64 step = zoom > 2.0 ? 25 : zoom > 1.0 ? 50 : 100;
    for (qint64 x = step; x < gridWidth; x += step) {
        for (qint64 y = step; y < gridHeight; y += step)
            dots.push_back({static_cast<double>(x), static_cast<double>(y)});
    }
    return *this;
}

void DrawPencil::calculatePoint(PlanePoint p)
{
    for (size_t i = 0; i < dots.size(); ++i) {
        const PlanePoint& d = dots[i];
        if (d.x - 30 < p.x && p.x < d.x + 30 && d.y - 30 < p.y && p.y < d.y + 30) {
            const qint64 index = static_cast<qint64>(i);
            const auto it = std::find(selected.begin(), selected.end(), index);
            if (it != selected.end())
                selected.erase(it);
            else
                selected.push_back(index);
            // One tap changes at most one dot.
            return;
        }
    }
}

PlanePath DrawPencil::getPath() const
{
    PlanePath path;
    for (size_t i = 0; i < selected.size(); ++i) {
        const PlanePoint p = dots.at(static_cast<size_t>(selected[i]));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

std::vector<PlanePoint> DrawPencil::getAnglesF() const
{
    std::vector<PlanePoint> result;
    if (selected.empty())
        return result;
    const PlanePoint first = dots.at(static_cast<size_t>(selected.front()));
    PlanePoint last = first;
    result.push_back(first);
    std::optional<Line> line;
    for (size_t i = 1; i < selected.size(); ++i) {
        const PlanePoint d = dots.at(static_cast<size_t>(selected[i]));
        // Leaving the line through the previous two dots makes the last dot a corner; dots along a
        // straight run are dropped.
        if (line && !line->pointInLine(d))
            result.push_back(last);
        if (d != last) {
            line = Line(last, d);
            // While still at the first dot there is no closing line to test against.
            if (i + 1 == selected.size() && (last == first || !Line(last, first).pointInLine(d)))
                result.push_back(d);
        }
        last = d;
    }
    if (result.size() <= 2)
        return result;
    const PlanePoint second = result[1];
    const PlanePoint end = result.back();
    // Two equal points would not define a line for the test below.
    if (end == second)
        return result;
    // Drops a starting dot that lies midway along a side. Picking (200, 100), (300, 100), (300,
    // 200), (100, 200), (100, 100) leaves four corners, without (200, 100).
    if (Line(end, second).pointInLine(result.front()))
        result.erase(result.begin());
    return result;
}
