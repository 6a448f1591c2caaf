/*
 * Runs the sketch editor's state: it turns taps, drags, pinches and holds into changes of the
 * outline, the selection, the mode and the view. A gesture starts by choosing one role (view,
 * draft wall, corner drag or column drag), updates feed that role, and the end commits a draft and
 * clears the gesture's fields. Two hold timers can promote a waiting gesture between those calls.
 * Picking works in screen pixels and the outline in centimetres, joined by zoom and pan. Walls are
 * addressed by index, so merging two of them also renumbers what refers to them. Before saving, a
 * separate check reports the first obstacle it meets.
 */
#include "core/sketch/v2_sketch_editor.h"

#include "core/sketch/v2_geometry.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kMinZoom = 0.05;
constexpr double kMaxFitZoom = 8.0;
constexpr double kMaxZoom = 20.0;
constexpr double kFitMargin = 40.0; // px on every side
constexpr double kMinFitSide = 50.0; // cm
constexpr double kEmptyZoom = 0.7;
constexpr double kVertexHitPx = 24.0;
constexpr double kEdgeHitPx = 22.0;
constexpr double kColumnHitPx = 18.0; // least radius of a round column
constexpr double kDraftStartPx = 16.0;
constexpr double kCloseSnapCm = 20.0;
constexpr double kMinDraftCm = 1.0;
constexpr double kMinWallCm = 5.0;
constexpr double kClosingGapCm = 0.5;
constexpr int kMergeRounds = 100;

// A one-shot timer on the Qt event loop. Starting it again replaces both the deadline and the
// callback, so at most one callback is waiting per timer.
class EventLoopHoldTimer : public V2HoldTimer {
public:
    EventLoopHoldTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The copy keeps the callable alive while it runs: the callback may reach start() or
            // cancel(), which overwrite m_fire, and a std::function must not be destroyed during
            // its own call.
            if (m_fire) {
                auto fire = m_fire; // may restart or destroy nothing: the editor owns us
                fire();
            }
        });
    }
    void start(std::chrono::milliseconds period, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.start(period);
    }
    void cancel() override
    {
        m_timer.stop();
        m_fire = nullptr;
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

double length(PlanePoint p)
{
    return std::hypot(p.x, p.y);
}

double dot(PlanePoint a, PlanePoint b)
{
    return a.x * b.x + a.y * b.y;
}

// Positive when b lies clockwise from a on screen, since y grows downwards: (1, 0) and (0, 1) give
// 1.
double cross(PlanePoint a, PlanePoint b)
{
    return a.x * b.y - a.y * b.x;
}

double editorRadians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Inside or on the border of triangle a, b, c: the three edge cross products never
// disagree in sign.
bool inTriangle(PlanePoint p, PlanePoint a, PlanePoint b, PlanePoint c)
{
    // With a (0, 0), b (10, 0), c (0, 10), the point (2, 2) gives 20, 60 and 20, so it is inside;
    // (12, 2) gives 20, -40 and 120, and the mixed signs put it outside. Either winding of the
    // triangle works, because only disagreement counts.
    const double d1 = cross(b - a, p - a);
    const double d2 = cross(c - b, p - b);
    const double d3 = cross(a - c, p - c);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// Inside the quadrilateral p0, p2, p3, p1 (as drawn), border included.
bool pointInQuad(PlanePoint p, const std::array<PlanePoint, 4>& q)
{
    // The corners arrive in the order of protrusionCorners, p0 and p1 on the wall, p2 and p3 off
    // it, so the outline runs 0, 2, 3, 1. It is split along p0 to p3 into two triangles.
    return inTriangle(p, q[0], q[2], q[3]) || inTriangle(p, q[0], q[3], q[1]);
}

} // namespace

std::unique_ptr<V2HoldTimer> makeEventLoopHoldTimer()
{
    return std::make_unique<EventLoopHoldTimer>();
}

// An empty factory falls back to the event-loop timer. The factory is called twice because the
// draft hold and the corner hold each need a timer of their own.
V2SketchEditor::V2SketchEditor(TimerFactory timers, std::chrono::milliseconds holdPeriod)
    : m_holdPeriod(holdPeriod)
{
    if (!timers)
        timers = makeEventLoopHoldTimer;
    m_draftHoldTimer = timers();
    m_vertexHoldTimer = timers();
}

V2SketchEditor::~V2SketchEditor()
{
    // The waiting callbacks capture this, so none may fire once the editor is gone.
    cancelTimers();
}

void V2SketchEditor::changed()
{
    if (hooks.changed)
        hooks.changed();
}

// ---------------------------------------------------------------- loading

void V2SketchEditor::load(V2Sketch loaded)
{
    sketch = std::move(loaded);
    if (sketch.closed) {
        mode = V2EditorMode::sizing;
        activeWall = 0;
        if (hooks.wallsPagerNeeded)
            hooks.wallsPagerNeeded();
    }
    // Makes the next layout() fit the view to the new outline instead of keeping the old zoom and
    // pan.
    viewportReady = false;
    changed();
}

// Unlike load(), this goes to sizing even when the new sketch is open, and drops the selection and
// the diagonal's corner, whose indices belonged to the old sketch.
void V2SketchEditor::replaceSketch(V2Sketch recognised)
{
    sketch = std::move(recognised);
    mode = V2EditorMode::sizing;
    activeWall = 0;
    diagonalFrom.reset();
    selection.reset();
    if (hooks.wallsPagerNeeded)
        hooks.wallsPagerNeeded();
    viewportReady = false;
    changed();
}

// ---------------------------------------------------------------- view

void V2SketchEditor::layout(double w, double h)
{
    if (!viewportReady) {
        canvasSize = {w, h};
        recalculateViewport();
        viewportReady = true;
        return;
    }
    if (w != canvasSize.x || h != canvasSize.y) {
        // Half the growth goes to pan, so what was in the middle stays there: a canvas going from
        // 400 to 500 wide moves pan.x by 50.
        pan = pan + PlanePoint {(w - canvasSize.x) / 2.0, (h - canvasSize.y) / 2.0};
        canvasSize = {w, h};
    }
}

// Fits the outline into the part of the canvas that coveredEdges leaves free and centres it there.
// It relies on screen = world * zoom + pan, so pan is the middle minus the scaled centre of the
// outline. It does not call changed(); callers do that where it is needed.
void V2SketchEditor::recalculateViewport()
{
    if (canvasSize.x == 0.0 && canvasSize.y == 0.0)
        return;
    const CoveredEdges& covered = coveredEdges;
    const double w = std::max(0.0, canvasSize.x - covered.left - covered.right);
    const double h = std::max(0.0, canvasSize.y - covered.top - covered.bottom);
    const PlanePoint middle {covered.left + w / 2.0, covered.top + h / 2.0};
    if (!sketch.edges.empty()) {
        const PlaneBounds box = V2Geometry::bounds(sketch);
        // The floor of 50 cm prevents a division by zero for a single straight wall, whose box has
        // no height or no width.
        const double bw = std::max(box.width(), kMinFitSide);
        const double bh = std::max(box.height(), kMinFitSide);
        // The tighter side decides. An outline of 400 by 300 on a free area of 800 by 600 gives
        // 720 / 400 = 1.8 and 520 / 300 = 1.73, so the zoom is 1.73. When the margins exceed the
        // free area the quotient is zero or negative and the clamp lifts it to kMinZoom.
        zoom = std::clamp(std::min((w - 2 * kFitMargin) / bw, (h - 2 * kFitMargin) / bh), kMinZoom, kMaxFitZoom);
        const PlanePoint centre {(box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0};
        pan = middle - centre * zoom;
    } else {
        zoom = kEmptyZoom;
        // Without walls there is no box to fit, so the starting corner is put in the middle at a
        // fixed zoom.
        pan = middle - PlanePoint {sketch.originX, sketch.originY} * kEmptyZoom;
    }
}

void V2SketchEditor::zoomAbout(PlanePoint at, double factor)
{
    const double next = std::clamp(zoom * factor, kMinZoom, kMaxZoom);
    if (next == zoom)
        return;
    // Keeps the world point under `at` in place. With at.x 100, pan.x 20 and zoom going from 1 to
    // 2, pan.x becomes 100 - 80 * 2 = -60, and world x 80 still lands on 100. The ratio needs the
    // old zoom, so pan is set before zoom.
    pan = at - (at - pan) * (next / zoom);
    zoom = next;
    changed();
}

void V2SketchEditor::panBy(PlanePoint delta)
{
    pan = pan + delta;
    changed();
}

// ---------------------------------------------------------------- picking

std::optional<int> V2SketchEditor::hitTestVertex(PlanePoint p) const
{
    const std::vector<PlanePoint> corners = V2Geometry::resolveVertices(sketch);
    for (size_t i = 0; i < corners.size(); ++i) {
        if (length(toScreen(corners[i]) - p) < kVertexHitPx)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

double V2SketchEditor::distanceFromSegment(PlanePoint p, PlanePoint a, PlanePoint b)
{
    const PlanePoint d = b - a;
    const double lengthSquared = dot(d, d);
    if (lengthSquared == 0.0)
        return length(p - a);
    // The clamp keeps the foot of the perpendicular on the segment. For a (0, 0), b (10, 0) and p
    // (13, 4), t is 1.3 and becomes 1, giving the distance to b, 5. A zero length has returned
    // above, before this division.
    const double t = std::clamp(dot(p - a, d) / lengthSquared, 0.0, 1.0);
    return length(p - (a + d * t));
}

// Finds the nearest wall and only then tests the reach; on equal distances the lower index stays.
// Each wall is measured along the straight line between its corners, also when it is an arc.
std::optional<int> V2SketchEditor::hitTestEdge(PlanePoint p) const
{
    const std::vector<PlanePoint> corners = V2Geometry::resolveVertices(sketch);
    const int m = static_cast<int>(corners.size());
    std::optional<int> best;
    double bestDistance = 0.0;
    for (int i = 0; i < static_cast<int>(sketch.edges.size()); ++i) {
        // The last wall of an open sketch needs a corner of its own to end at; only a closed one
        // may wrap to corner 0 through the modulo below.
        if (m < 2 || (!sketch.closed && i + 1 >= m))
            break;
        const double d = distanceFromSegment(p, toScreen(corners[i]), toScreen(corners[(i + 1) % m]));
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (best && bestDistance < kEdgeHitPx)
        return best;
    return std::nullopt;
}

std::optional<int> V2SketchEditor::hitTestColumn(PlanePoint p) const
{
    // Runs backwards so that, where columns overlap, the one added last is picked.
    for (int i = static_cast<int>(sketch.columns.size()) - 1; i >= 0; --i) {
        const V2Column& column = sketch.columns[i];
        const PlanePoint c = toScreen({column.xCm, column.yCm});
        if (column.shape == V2ColumnShape::circle) {
            if (length(p - c) <= std::max(column.widthCm / 2.0 * zoom, kColumnHitPx))
                return i;
        } else {
            // Half sides in pixels, never under 18, so a column of 20 cm at zoom 0.5 (10 px wide)
            // can still be hit over 36 px.
            const double a = std::max(column.widthCm * zoom, 2 * kColumnHitPx) / 2.0;
            const double b = std::max(column.depthCm * zoom, 2 * kColumnHitPx) / 2.0;
            if (c.x - a <= p.x && p.x < c.x + a && c.y - b <= p.y && p.y < c.y + b)
                return i;
        }
    }
    return std::nullopt;
}

// Gives the four corners in centimetres: p0 and p1 on the wall, p2 and p3 at the protrusion's
// depth behind them. Anything that cannot be placed, such as a bad index, a missing wall or a wall
// without length, gives no value, and callers skip it.
std::optional<std::array<PlanePoint, 4>> V2SketchEditor::protrusionCorners(const V2Sketch& sketch, int index)
{
    if (index < 0 || index >= static_cast<int>(sketch.protrusions.size()))
        return std::nullopt;
    const std::vector<PlanePoint> corners = V2Geometry::resolveVertices(sketch);
    const int m = static_cast<int>(corners.size());
    if (m < 2)
        return std::nullopt;
    const V2Protrusion& item = sketch.protrusions[index];
    const int wall = item.wallIndex;
    if (wall < 0 || wall >= static_cast<int>(sketch.edges.size()))
        return std::nullopt;
    int end = wall + 1;
    if (end >= m) {
        // Running past the last corner is allowed only for the closing wall, which ends at corner
        // 0.
        if (!(sketch.closed && wall == static_cast<int>(sketch.edges.size()) - 1))
            return std::nullopt;
        end = 0;
    }
    if (wall >= m)
        return std::nullopt;
    const PlanePoint a = corners[wall];
    const PlanePoint b = corners[end];
    const double l = length(b - a);
    if (l <= 0.0)
        return std::nullopt;
    const PlanePoint u = (b - a) / l;
    // The wall's direction turned by 90 degrees. Which side of the wall that is depends on the
    // drawing direction, so _outsideSign supplies the sign and an inward protrusion flips it.
    const PlanePoint n {-u.y, u.x};
    const int sign = V2Geometry::_outsideSign(corners);
    const double s = item.outward ? sign : -sign;
    // On a wall from (0, 0) to (400, 0), offset 100, length 50 and depth 30 give p0 (100, 0), p1
    // (150, 0), and p2 and p3 at y = 30 or -30, depending on s.
    const PlanePoint p0 = a + u * item.offsetCm;
    const PlanePoint p1 = p0 + u * item.lengthCm;
    const PlanePoint p2 = p0 + n * (s * item.depthCm);
    const PlanePoint p3 = p1 + n * (s * item.depthCm);
    return std::array<PlanePoint, 4> {p0, p1, p2, p3};
}

std::optional<int> V2SketchEditor::hitTestProtrusion(PlanePoint p) const
{
    for (int i = static_cast<int>(sketch.protrusions.size()) - 1; i >= 0; --i) {
        std::optional<std::array<PlanePoint, 4>> q = protrusionCorners(sketch, i);
        if (!q)
            continue;
        for (PlanePoint& corner : *q)
            corner = toScreen(corner);
        if (pointInQuad(p, *q))
            return i;
    }
    return std::nullopt;
}

// The diagonal now shown in the carousel: a stored one with its length if the pair was already
// measured, otherwise a new one without a length. The result is a copy, so changing it does not
// touch the sketch.
std::optional<V2Diagonal> V2SketchEditor::currentDiagonalPreview() const
{
    if (mode != V2EditorMode::diagonal || !diagonalFrom)
        return std::nullopt;
    const std::vector<int> targets = V2Geometry::diagonalTargets(sketch, *diagonalFrom);
    if (targets.empty())
        return std::nullopt;
    // The target list depends on the sketch, so a remembered index may lie past its end; the clamp
    // then takes the last target.
    const int target = targets[std::clamp(diagonalTargetIndex, 0, static_cast<int>(targets.size()) - 1)];
    for (const V2Diagonal& d : sketch.diagonals) {
        // A diagonal has no direction here: one stored as 3 to 1 matches a request from 1 to 3.
        if ((d.fromIndex == *diagonalFrom && d.toIndex == target)
            || (d.fromIndex == target && d.toIndex == *diagonalFrom))
            return d;
    }
    return V2Diagonal {*diagonalFrom, target, std::nullopt};
}

// Small things are tried before large ones: a column, a protrusion, a corner, then a wall. Walls
// must come last, since every corner also lies on a wall and would otherwise never be reached. A
// tap on nothing clears the selection.
void V2SketchEditor::onTapUp(PlanePoint p)
{
    if (mode == V2EditorMode::sketching)
        return;
    if (const std::optional<int> column = hitTestColumn(p)) {
        selection = V2Selection {V2SelectableType::column, *column};
    } else if (const std::optional<int> protrusion = hitTestProtrusion(p)) {
        selection = V2Selection {V2SelectableType::protrusion, *protrusion};
    } else if (const std::optional<int> corner = hitTestVertex(p)) {
        openDiagonalCarousel(*corner);
        // Returns early because openDiagonalCarousel calls changed() itself when it opens.
        return;
    } else if (const std::optional<int> wall = hitTestEdge(p)) {
        selection = V2Selection {V2SelectableType::wall, *wall};
        activeWall = *wall;
    } else if (selection) {
        selection.reset();
    } else {
        return;
    }
    changed();
}

// ---------------------------------------------------------------- gestures

bool V2SketchEditor::holdTimersActive() const
{
    return m_draftHoldTimer->isActive() || m_vertexHoldTimer->isActive();
}

void V2SketchEditor::cancelTimers()
{
    m_draftHoldTimer->cancel();
    m_vertexHoldTimer->cancel();
}

void V2SketchEditor::clearGestureFields()
{
    columnDrag = false;
    vertexDrag = false;
    vertexHoldPending = false;
    draftPending = false;
    drafting = false;
    closingSnap = false;
    columnGrabOffset.reset();
    draggedVertex.reset();
    heldVertex.reset();
    vertexHoldPoint.reset();
    lensPoint.reset();
    draftEnd.reset();
    draftAngle.reset();
    snapAngle.reset();
}

// Chooses the gesture's one role, in this order: view with several fingers, corner hold in
// diagonal mode, draft in sketching mode, drag of the selected column, else view. Leftovers of the
// previous gesture are cleared first, so a timer or flag from it cannot act on this one.
void V2SketchEditor::onScaleStart(PlanePoint focal, int fingers)
{
    cancelTimers();
    pinchStartZoom = zoom;
    pinchStartPan = pan;
    pinchStartFocal = focal;
    pressPoint = focal;
    clearGestureFields();
    if (fingers > 1) {
        viewportGesture = true;
        return;
    }
    // Only the corner whose diagonals are being shown can be picked up. diagonalFrom is tested
    // first, as two empty optionals would compare equal.
    if (mode == V2EditorMode::diagonal && diagonalFrom && hitTestVertex(focal) == diagonalFrom) {
        viewportGesture = false;
        vertexHoldPending = true;
        heldVertex = *diagonalFrom;
        vertexHoldPoint = focal;
        m_vertexHoldTimer->start(m_holdPeriod, [this] { onVertexHold(); });
        return;
    }
    if (mode == V2EditorMode::sketching) {
        viewportGesture = false;
        // The first wall starts where the finger (or the mouse) pressed.
        if (sketch.edges.empty()) {
            const PlanePoint start = toWorld(focal);
            sketch.originX = start.x;
            sketch.originY = start.y;
        }
        draftPending = true;
        // The press point is captured, so a hold starts the draft where the finger went down.
        // Whichever comes first starts it: this timer or a move beyond 16 px in onScaleUpdate.
        m_draftHoldTimer->start(m_holdPeriod, [this, focal] { onDraftHold(focal); });
        return;
    }
    // A column must be selected by a tap before it can be dragged; pressing an unselected one
    // moves the view.
    if (selection && selection->type == V2SelectableType::column && hitTestColumn(focal) == selection->index
        && selection->index < static_cast<int>(sketch.columns.size())) {
        const V2Column& column = sketch.columns[selection->index];
        // The distance from the finger to the centre, kept through the drag so that the column
        // does not jump to centre itself under the finger.
        columnGrabOffset = PlanePoint {column.xCm, column.yCm} - toWorld(focal);
        columnDrag = true;
        viewportGesture = false;
        return;
    }
    viewportGesture = true;
}

void V2SketchEditor::onDraftHold(PlanePoint press)
{
    if (!draftPending)
        return;
    activateDraftFromLocal(press);
}

void V2SketchEditor::onVertexHold()
{
    if (!vertexHoldPending)
        return;
    activateVertexDrag();
}

void V2SketchEditor::activateDraftFromLocal(PlanePoint finger)
{
    draftPending = false;
    drafting = true;
    updateDraftFromLocal(finger);
}

// Turns a held corner into a dragged one. It needs both the corner and the finger's latest
// position, which onScaleUpdate refreshes while the hold is pending.
void V2SketchEditor::activateVertexDrag()
{
    if (!heldVertex || !vertexHoldPoint)
        return;
    selection.reset();
    vertexHoldPending = false;
    draggedVertex = heldVertex;
    lensPoint = vertexHoldPoint;
    vertexDrag = true;
    viewportGesture = false;
    changed();
}

void V2SketchEditor::onScaleUpdate(PlanePoint focal, double scale, int fingers)
{
    // A second finger turns an edit into a view gesture. The draft is dropped without adding a
    // wall, while a column or corner already moved stays where it is. The pinch values are taken
    // afresh so that panning starts from this focal point.
    if (fingers >= 2 && (draftPending || drafting || vertexHoldPending || columnDrag || vertexDrag)) {
        cancelTimers();
        draftPending = false;
        vertexHoldPending = false;
        columnDrag = false;
        vertexDrag = false;
        cancelDraft();
        columnGrabOffset.reset();
        draggedVertex.reset();
        heldVertex.reset();
        vertexHoldPoint.reset();
        lensPoint.reset();
        viewportGesture = true;
        pinchStartZoom = zoom;
        pinchStartPan = pan;
        pinchStartFocal = focal;
        changed();
        return;
    }
    if (vertexHoldPending) {
        vertexHoldPoint = focal;
        return;
    }
    if (draftPending) {
        // Moves up to 16 px count as a trembling finger and are ignored. The timer is stopped
        // before the draft starts, so it cannot start it a second time from the old press point.
        if (pressPoint && length(focal - *pressPoint) > kDraftStartPx) {
            m_draftHoldTimer->cancel();
            activateDraftFromLocal(focal);
        }
        return;
    }
    if (vertexDrag && draggedVertex) {
        moveVertexTo(*draggedVertex, toWorld(focal));
        lensPoint = focal;
        changed();
        return;
    }
    if (columnDrag && selection) {
        if (selection->type == V2SelectableType::column && selection->index >= 0
            && selection->index < static_cast<int>(sketch.columns.size())) {
            const PlanePoint centre = toWorld(focal) + columnGrabOffset.value_or(PlanePoint {});
            sketch.columns[selection->index].xCm = centre.x;
            sketch.columns[selection->index].yCm = centre.y;
            changed();
        }
        return;
    }
    if (drafting) {
        updateDraftFromLocal(focal);
        return;
    }
    if (viewportGesture) {
        const double next = std::clamp(pinchStartZoom * scale, kMinZoom, kMaxZoom);
        // The world point that lay under the starting focal point follows the fingers. At scale 1
        // this is a plain pan by focal - pinchStartFocal. Working from the start values keeps
        // rounding from building up over many updates.
        pan = focal - (pinchStartFocal - pinchStartPan) * (next / pinchStartZoom);
        zoom = next;
        changed();
    }
}

// Commits before it clears, since clearGestureFields wipes the draft that closing and committing
// read. Closing goes first, because a snapped draft also has an end and an angle and would
// otherwise be added as an ordinary wall.
void V2SketchEditor::onScaleEnd()
{
    cancelTimers();
    if (drafting) {
        if (closingSnap && sketch.edges.size() >= 2)
            closeContour();
        else if (draftEnd && draftAngle)
            commitDraftEdge();
    }
    clearGestureFields();
    viewportGesture = false;
    pressPoint.reset();
    if (mode != V2EditorMode::diagonal)
        diagonalFrom.reset();
    changed();
}

// ---------------------------------------------------------------- drawing

double V2SketchEditor::angleDegBetween(PlanePoint a, PlanePoint b)
{
    double angle = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / std::numbers::pi;
    if (angle < 0.0)
        angle += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360; this brings it back to 0, so the
    // result stays below 360.
    if (angle >= 360.0)
        angle -= 360.0;
    return angle;
}

double V2SketchEditor::angleDiffDeg(double a, double b)
{
    // The smallest turn between two directions, 0 to 180. For 350 and 10 the remainder is 340,
    // which the next step folds to 20; adding 360 keeps the remainder from being negative.
    double d = std::fmod(std::fmod(a - b, 360.0) + 360.0, 360.0);
    if (d > 180.0)
        d = 360.0 - d;
    return d;
}

// Follows the finger with the draft wall, in three cases: near the starting corner it snaps shut,
// under 1 cm it has no usable direction, and otherwise its angle is snapped. hooks.snap fires on
// entering a snap, not on each move within it.
void V2SketchEditor::updateDraftFromLocal(PlanePoint finger)
{
    lensPoint = finger;
    const std::vector<PlanePoint> corners = V2Geometry::resolveVertices(sketch);
    const PlanePoint last = corners.back();
    const PlanePoint world = toWorld(finger);
    // At least two walls are needed, so that the closing wall makes a triangle. The reach is 20 cm
    // in the room, not pixels, so on screen it grows with the zoom.
    if (sketch.edges.size() >= 2 && length(world - corners.front()) <= kCloseSnapCm) {
        if (!closingSnap && hooks.snap)
            hooks.snap();
        draftEnd = corners.front();
        draftAngle = angleDegBetween(last, corners.front());
        snapAngle.reset();
        closingSnap = true;
        changed();
        return;
    }
    closingSnap = false;
    const double d = length(world - last);
    if (d < kMinDraftCm) {
        draftEnd = world;
        draftAngle = 0.0;
        snapAngle.reset();
        changed();
        return;
    }
    const V2SnapInfo info = V2Geometry::snap(angleDegBetween(last, world));
    const double theta = info.angle;
    // Only the direction is snapped; the length stays the finger's distance from the last corner.
    // With d = 100 and theta = 90 the end lies 100 cm straight below that corner.
    draftEnd = last + PlanePoint {std::cos(editorRadians(theta)), std::sin(editorRadians(theta))} * d;
    draftAngle = theta;
    // Compared with the remembered angle, so a move from one preferred angle directly to another
    // signals again.
    if (info.snapped && (!snapAngle || *snapAngle != theta) && hooks.snap)
        hooks.snap();
    if (info.snapped)
        snapAngle = theta;
    else
        snapAngle.reset();
    changed();
}

void V2SketchEditor::cancelDraft()
{
    drafting = false;
    draftEnd.reset();
    draftAngle.reset();
    snapAngle.reset();
    closingSnap = false;
    lensPoint.reset();
}

// Adds the draft as a wall from the last corner. Drafts under 5 cm are dropped, which keeps a
// short slip of the finger from leaving a wall.
void V2SketchEditor::commitDraftEdge()
{
    if (!draftEnd || !draftAngle)
        return;
    const PlanePoint last = V2Geometry::resolveVertices(sketch).back();
    const double d = length(*draftEnd - last);
    if (d < kMinWallCm)
        return;
    V2Edge edge;
    edge.angleDeg = *draftAngle;
    edge.sketchLengthCm = d;
    edge.lengthCm = d; // a drawn wall counts as confirmed
    sketch.edges.push_back(edge);
    mergeCollinearEdges();
}

// Closes the outline with a wall from the last corner to the first, unless the gap is 0.5 cm or
// less and needs none. With fewer than three corners it does nothing.
void V2SketchEditor::closeContour()
{
    const std::vector<PlanePoint> corners = V2Geometry::resolveVertices(sketch);
    if (corners.size() < 3)
        return;
    const PlanePoint gapVector = corners.front() - corners.back();
    const double gap = length(gapVector);
    if (gap > kClosingGapCm) {
        V2Edge edge;
        // Kept as atan2 gives it (−180 … 180): the stored angle of the closing wall.
        edge.angleDeg = std::atan2(gapVector.y, gapVector.x) * 180.0 / std::numbers::pi;
        edge.sketchLengthCm = gap;
        edge.lengthCm = gap;
        sketch.edges.push_back(edge);
    }
    // Set before merging, because the pair of last and first wall is only considered in a closed
    // sketch.
    sketch.closed = true;
    mergeCollinearEdges();
    activeWall = 0;
    if (hooks.wallsPagerNeeded)
        hooks.wallsPagerNeeded();
    changed();
    // A contourClosed hook takes over what comes next, and the mode is left to it; without one the
    // editor moves on to sizing.
    if (hooks.contourClosed)
        hooks.contourClosed();
    else
        switchMode(V2EditorMode::sizing);
}

// Joins neighbouring walls that run on in the same direction. Each round merges one pair and scans
// again from the start, because merging shifts the indices. A closed sketch is left alone below
// four walls, so it never shrinks under a triangle.
void V2SketchEditor::mergeCollinearEdges()
{
    for (int round = 0; round < kMergeRounds; ++round) {
        const int n = static_cast<int>(sketch.edges.size());
        if (n < 2 || (sketch.closed && n < 4))
            return;
        std::optional<int> found;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            if (j == 0 && !sketch.closed)
                continue;
            const V2Edge& a = sketch.edges[i];
            const V2Edge& b = sketch.edges[j];
            if (a.isArc() || b.isArc())
                continue;
            // The inner angle at the shared corner. Directions 0.5 and 359.8 differ by 0.7, giving
            // 179.3, and merge; a wall that doubles back, 0 then 180, gives 0 and stays.
            const double straight = 180.0 - angleDiffDeg(a.angleDeg, b.angleDeg);
            if (straight >= 179.0 && straight <= 181.0) {
                found = i;
                break;
            }
        }
        if (!found)
            return;
        mergeEdgePair(*found);
    }
}

// Joins wall i with the next one. The corner between them disappears, so diagonals ending there
// are dropped and the indices after it move down. The result keeps wall i's angle and starts at
// wall i's start corner.
void V2SketchEditor::mergeEdgePair(int i)
{
    const int n = static_cast<int>(sketch.edges.size());
    if (n < 2 || i < 0 || i >= n)
        return;
    const int j = (i + 1) % n;
    const V2Edge& wi = sketch.edges[i];
    const V2Edge& wj = sketch.edges[j];
    const double c = wi.sketchLengthCm;
    const double d = wj.sketchLengthCm;
    std::optional<double> merged;
    // One confirmed length is enough to confirm the sum: 200 typed and 98 only drawn give 298. It
    // is computed before anything is erased, as wi and wj refer into the vector.
    if (wi.hasConfirmedLength() || wj.hasConfirmedLength())
        merged = wi.effectiveLengthCm() + wj.effectiveLengthCm();

    if (j == 0 && i == n - 1) {
        // The last wall joins wall 0, so the outline now starts at the last wall's start corner.
        // Its position is read before the edges change.
        const PlanePoint start = V2Geometry::resolveVertices(sketch)[i];
        V2Edge& first = sketch.edges[0];
        first.angleDeg = sketch.edges[i].angleDeg;
        first.sketchLengthCm = c + d;
        first.lengthCm = merged;
        sketch.edges.erase(sketch.edges.begin() + i);
        sketch.originX = start.x;
        sketch.originY = start.y;
        std::vector<V2Diagonal> kept;
        for (V2Diagonal diagonal : sketch.diagonals) {
            // Old corner 0 is the one that vanishes, and corner n - 1 takes its number.
            if (diagonal.fromIndex == 0 || diagonal.toIndex == 0)
                continue;
            if (diagonal.fromIndex == n - 1)
                diagonal.fromIndex = 0;
            if (diagonal.toIndex == n - 1)
                diagonal.toIndex = 0;
            kept.push_back(diagonal);
        }
        sketch.diagonals = std::move(kept);
        for (V2Protrusion& p : sketch.protrusions) {
            // Offsets count from the merged wall's start. With c = 120, a protrusion at 50 on the
            // old first wall moves to 170, while one on the last wall keeps its offset. The else
            // prevents a moved one from being shifted as well.
            if (p.wallIndex == i)
                p.wallIndex = 0;
            else if (p.wallIndex == 0)
                p.offsetCm += c;
        }
        return;
    }

    V2Edge& kept = sketch.edges[i];
    kept.sketchLengthCm = c + d;
    kept.lengthCm = merged;
    sketch.edges.erase(sketch.edges.begin() + j);
    std::vector<V2Diagonal> diagonals;
    for (V2Diagonal diagonal : sketch.diagonals) {
        // Corner j has the same number as wall j, which starts there. With j = 2, a diagonal from
        // 0 to 3 becomes 0 to 2, and one from 0 to 2 is dropped.
        if (diagonal.fromIndex == j || diagonal.toIndex == j)
            continue;
        if (diagonal.fromIndex > j)
            --diagonal.fromIndex;
        if (diagonal.toIndex > j)
            --diagonal.toIndex;
        diagonals.push_back(diagonal);
    }
    sketch.diagonals = std::move(diagonals);
    for (V2Protrusion& p : sketch.protrusions) {
        if (p.wallIndex == j) {
            p.wallIndex = i;
            p.offsetCm += c;
        } else if (p.wallIndex > j) {
            --p.wallIndex;
        }
    }
    if (activeWall == j)
        activeWall = i;
    else if (activeWall > j)
        --activeWall;
    if (diagonalFrom) {
        if (*diagonalFrom == j)
            diagonalFrom.reset();
        else if (*diagonalFrom > j)
            diagonalFrom = *diagonalFrom - 1;
    }
}

// Puts corner k at a new place and derives every wall's angle and length again from the corner
// list. The neighbouring corners stay put, so the walls meeting at k stretch and turn.
void V2SketchEditor::moveVertexTo(int k, PlanePoint worldCm)
{
    std::vector<PlanePoint> corners = V2Geometry::resolveVertices(sketch);
    const int m = static_cast<int>(corners.size());
    if (k < 0 || k >= m)
        return;
    corners[k] = worldCm;
    sketch.originX = corners[0].x;
    sketch.originY = corners[0].y;
    for (int i = 0; i < static_cast<int>(sketch.edges.size()); ++i) {
        if (!sketch.closed && i + 1 >= m)
            break;
        const PlanePoint a = corners[i % m];
        const PlanePoint b = corners[(i + 1) % m];
        const double d = length(b - a);
        // Two corners on the same spot have no direction, so the wall keeps its former angle and
        // length.
        if (d < 0.001)
            continue;
        V2Edge& edge = sketch.edges[i];
        edge.angleDeg = angleDegBetween(a, b);
        edge.sketchLengthCm = d;
        // A confirmed length follows the drag; an unconfirmed one stays empty, so checkSave still
        // counts it as missing.
        if (edge.hasConfirmedLength())
            edge.lengthCm = d;
    }
}

// ---------------------------------------------------------------- lens, hint

bool V2SketchEditor::lensShown() const
{
    return lensPoint && ((drafting && draftEnd) || (vertexDrag && draggedVertex));
}

bool V2SketchEditor::lensOnRight() const
{
    // The lens goes to the half the finger is not in, and to the right when there is no finger
    // position.
    return !lensPoint || lensPoint->x < canvasSize.x / 2.0;
}

// The numbers for the lens: the draft wall alone while drawing, or the walls meeting at the
// dragged corner. An end corner of an open sketch has one such wall, the others two.
std::vector<V2SketchEditor::LensValue> V2SketchEditor::dragLensValues() const
{
    std::vector<LensValue> values;
    const std::vector<PlanePoint> corners = V2Geometry::resolveVertices(sketch);
    const int m = static_cast<int>(corners.size());
    if (drafting && draftEnd) {
        const PlanePoint last = corners.back();
        values.push_back({length(*draftEnd - last), draftAngle.value_or(angleDegBetween(last, *draftEnd))});
        return values;
    }
    if (!vertexDrag || !draggedVertex)
        return values;
    const int k = *draggedVertex;
    const int walls = static_cast<int>(sketch.edges.size());
    const auto wallValue = [&](int wall, int from, int to) {
        if (from < 0 || to < 0 || from >= m || to >= m || wall < 0 || wall >= walls)
            return;
        values.push_back({length(corners[to] - corners[from]), angleDegBetween(corners[from], corners[to])});
    };
    if (sketch.closed && m >= 3) {
        // The wall before, wrapped round: for k = 0 and m = 4 this is 3. Adding m matters because
        // -1 % 4 is -1 in C++.
        const int before = ((k - 1) % m + m) % m;
        wallValue(before, before, k);
        if (k < walls)
            wallValue(k, k, (k + 1) % m);
    } else {
        if (k > 0)
            wallValue(k - 1, k - 1, k);
        if (k + 1 < m)
            wallValue(k, k, k + 1);
    }
    return values;
}

bool V2SketchEditor::twoFingerHintShown() const
{
    return mode == V2EditorMode::sketching && !coachVisible && !drafting && !draftPending;
}

// ---------------------------------------------------------------- modes, commands

bool V2SketchEditor::isComplete() const
{
    return sketch.closed && sketch.edges.size() >= 3;
}

bool V2SketchEditor::canUndo() const
{
    switch (mode) {
    case V2EditorMode::sketching:
        return !sketch.edges.empty();
    case V2EditorMode::sizing:
    case V2EditorMode::diagonal:
        return true;
    case V2EditorMode::height:
    case V2EditorMode::radius:
        return false;
    }
    return false;
}

// Takes back the last wall. From any other mode it also reopens the outline and returns to
// sketching, then fits the view to what is left.
void V2SketchEditor::undo()
{
    if (mode == V2EditorMode::sketching) {
        if (!sketch.edges.empty())
            sketch.edges.pop_back();
    } else {
        sketch.closed = false;
        if (!sketch.edges.empty())
            sketch.edges.pop_back();
        mode = V2EditorMode::sketching;
        activeWall = -1;
        diagonalFrom.reset();
    }
    recalculateViewport();
    changed();
}

// Choosing the current mode again does nothing and calls no hook. Leaving the diagonal mode
// forgets its corner.
void V2SketchEditor::switchMode(V2EditorMode next)
{
    if (next == mode)
        return;
    mode = next;
    if (next == V2EditorMode::sizing && hooks.wallsPagerNeeded)
        hooks.wallsPagerNeeded();
    if (next != V2EditorMode::diagonal)
        diagonalFrom.reset();
    changed();
}

void V2SketchEditor::onDiagonalsPressed()
{
    if (diagonalFrom) {
        switchMode(V2EditorMode::diagonal);
        return;
    }
    // Without a remembered corner, the first one that has a possible diagonal is used; if none
    // has, nothing happens.
    for (int corner = 0; corner < sketch.vertexCount(); ++corner) {
        if (!V2Geometry::diagonalTargets(sketch, corner).empty()) {
            openDiagonalCarousel(corner);
            return;
        }
    }
}

// Opens the diagonals of one corner at the first target. The targets are checked before any state
// changes, so a refusal leaves the mode as it was.
void V2SketchEditor::openDiagonalCarousel(int corner)
{
    if (V2Geometry::diagonalTargets(sketch, corner).empty()) {
        if (hooks.diagonalUnavailable)
            hooks.diagonalUnavailable();
        return;
    }
    mode = V2EditorMode::diagonal;
    diagonalFrom = corner;
    diagonalTargetIndex = 0;
    changed();
}

// Drops a selection whose index no longer exists, such as column 2 after only two are left. It
// returns whether a selection remains and does not call changed().
bool V2SketchEditor::keepSelectionValid()
{
    if (!selection)
        return false;
    size_t count = 0;
    switch (selection->type) {
    case V2SelectableType::wall:
        count = sketch.edges.size();
        break;
    case V2SelectableType::column:
        count = sketch.columns.size();
        break;
    case V2SelectableType::protrusion:
        count = sketch.protrusions.size();
        break;
    }
    if (selection->index < 0 || static_cast<size_t>(selection->index) >= count) {
        selection.reset();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- saving

double V2SketchEditor::closingGapCm(const V2Sketch& sketch)
{
    PlanePoint end {sketch.originX, sketch.originY};
    for (const V2Edge& edge : sketch.edges) {
        const double angle = editorRadians(edge.angleDeg);
        end = end + PlanePoint {std::cos(angle), std::sin(angle)} * edge.effectiveLengthCm();
    }
    return length(end - PlanePoint {sketch.originX, sketch.originY});
}

// Reports the first problem only, in this order: open outline, missing lengths, lengths that do
// not meet, height. The lengths are counted before the gap is measured, because the gap means
// little until all are confirmed.
V2SketchEditor::SaveCheck V2SketchEditor::checkSave(const V2Sketch& sketch, std::optional<double> heightMetres)
{
    if (!sketch.closed || sketch.edges.size() < 3)
        return {SaveProblem::closeRequired, 0};
    const int missing = static_cast<int>(std::count_if(
        sketch.edges.begin(), sketch.edges.end(), [](const V2Edge& e) { return !e.hasConfirmedLength(); }));
    if (missing > 0)
        return {SaveProblem::missingLengths, missing};
    // Half a percent of the perimeter, at least 1 cm: a perimeter of 1397 allows 6.985, one of 150
    // allows 1.
    const double tolerance = std::max(1.0, 0.005 * V2Geometry::perimeter(sketch));
    // Written as a negated <= so that a gap that is not a number is refused too.
    if (!(closingGapCm(sketch) <= tolerance))
        return {SaveProblem::closeRequired, 0};
    if (!heightMetres || !std::isfinite(*heightMetres) || *heightMetres <= 0.0)
        return {SaveProblem::heightRequired, 0};
    return {};
}
