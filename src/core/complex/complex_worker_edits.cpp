// Wall moves, typed lengths, corner drags, diagonals and the pencil.
#include "core/complex/complex_worker.h"

#include "core/complex/wall_mover.h"
#include "ground/dev_log.h"
#include "ground/uuid_generator.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

const QString kDiagonalTag = QStringLiteral("ComplexWorker");

// What an edit may change, to put back when a line error stops it half-way.
struct OutlineState {
    std::vector<nlohmann::ordered_json> points;
    OutlineData::WallsSettings walls;
    qint64 activeWall;
    qint64 activePoint;
    PlanePath activeWallPath;
};

// Copies by value, so later edits to the worker leave the kept state alone. The three cached lines
// are not part of it; dragActiveWall saves those separately.
OutlineState keep(const ComplexWorker& w)
{
    return {w.points, w.wallsSettings, w.activeWall, w.activePoint, w.activeWallPath};
}

void restore(ComplexWorker& w, OutlineState state)
{
    w.points = std::move(state.points);
    w.wallsSettings = std::move(state.walls);
    w.activeWall = state.activeWall;
    w.activePoint = state.activePoint;
    w.activeWallPath = std::move(state.activeWallPath);
}

} // namespace

// ---------------------------------------------------------------- wall moves

void ComplexWorker::getLines(qint64 wallId)
{
    // The three lines are cached as they stand at the start of a move, so that every later step is
    // measured from the same directions and not from an outline already shifted.
    activeLine = getLineByWallId(wallId);
    prevLine = getLineByWallId(wallBefore(wallId));
    nextLine = getLineByWallId(wallAfter(wallId));
}

// Wall ids count from 1 and corner indices from 0, so wall a starts at corner a - 1. The wall is
// shifted onto the parallel line through q, and its new ends are where that line meets the
// neighbours. The neighbours keep their directions and only change length. Needs getLines first;
// without all three lines the id comes back unchanged.
qint64 ComplexWorker::moveWallToPoint(qint64 a, PlanePoint q)
{
    if (!activeLine || !prevLine || !nextLine)
        return a;
    const Line qLine = activeLine->getParallelLineByPoint(q);
    // A neighbour almost parallel to the moved wall would meet the shifted line far away or not at
    // all, so it cannot simply be stretched.
    if (std::abs(prevLine->getIntersectionAngle(qLine)) < 20.0) {
        // A connector perpendicular to the moved wall joins its old start to the new one.
        const Json start = points.at(a - 1);
        // The start corner is doubled, which makes a new wall between the two copies. With a = 2,
        // the copy goes to index 2, wall 2 becomes the connector and the moved wall becomes 3,
        // hence the increment below.
        addToPos(a, start);
        // Replacing the cached line also serves the next steps of the same drag: the connector is
        // now the neighbour, stands square to the wall, and so no further corner is inserted.
        prevLine = activeLine->getPerpendicularLine(pointOffset(a));
        a += 1;
    }
    if (std::abs(nextLine->getIntersectionAngle(qLine)) < 20.0) {
        const Json end = getPointsByWallId(a).second;
        // Here the copy goes in behind the moved wall, so its id stays the same. For the last
        // wall, index a equals the corner count and the copy is added at the end of the list.
        addToPos(a, end);
        nextLine = activeLine->getPerpendicularLine(pointOffset(a));
    }
    setPoints(a, prevLine->getIntersectionPoint(qLine), nextLine->getIntersectionPoint(qLine));
    setActiveWall(a);
    return a;
}

void ComplexWorker::dragActiveWall(std::optional<PlanePoint> update, std::optional<PlanePoint> start)
{
    // Moving a wall changes the length of both neighbours, so a length lock on either one blocks
    // the drag, as does a position lock on the wall itself.
    if (activeWall < 1 || isWallPositionLock(activeWall) || isWallLengthLock(wallBefore(activeWall))
        || isWallLengthLock(wallAfter(activeWall)))
        return;
    if (start) {
        const PlanePoint wallStart = getPointsObjectsByWallId(activeWall).first;
        wallStartX = wallStart.x;
        wallStartY = wallStart.y;
        const PlanePoint world = toWorkerSpace(*start);
        dragStartX = world.x;
        dragStartY = world.y;
        try {
            getLines(activeWall);
        } catch (const LineError& e) {
            // Clearing one line is enough to stop the drag: moveWallToPoint does nothing unless
            // all three are set, so the updates that follow leave the outline alone.
            activeLine.reset();
            devLog(
                QStringLiteral("ComplexWorker"), QStringLiteral("wall drag refused: ") + QString::fromUtf8(e.what()));
        }
    }
    if (update) {
        const PlanePoint world = toWorkerSpace(*update);
        // The offset is taken from the grab point, not from the previous step, so rounding does
        // not build up. With the wall start at (100, 50), a grab at (120, 60) and the pointer now
        // at (150, 60), q is (130, 50).
        const PlanePoint q {wallStartX + world.x - dragStartX, wallStartY + world.y - dragStartY};
        OutlineState before = keep(*this);
        // moveWallToPoint may swap a neighbour line for a connector before it throws. Once the
        // inserted corner is taken back, that line would no longer fit the outline, so the lines
        // go back together with the corners.
        const auto lines = std::make_tuple(activeLine, prevLine, nextLine);
        try {
            moveWallToPoint(activeWall, q);
        } catch (const std::exception&) {
            // A line error, or walls merged away under the move: this step cannot be
            // drawn, and the drag goes on from the last good outline.
            restore(*this, std::move(before));
            std::tie(activeLine, prevLine, nextLine) = lines;
        }
    }
}

void ComplexWorker::setWallLength(double lengthCm)
{
    if (activeWall < 1 || activeWall > pointCount())
        return;
    // Held in a local because the moves made by WallMover can change activeWall.
    const qint64 wall = activeWall;
    OutlineState before = keep(*this);
    try {
        WallMover(*this, wall, lengthCm).run();
    } catch (const LineError&) {
        restore(*this, std::move(before));
        throw;
    } catch (const std::out_of_range&) {
        // A move merged corners (the selection drops repeats), so a wall the case
        // still refers to has gone: its two corners became one point.
        restore(*this, std::move(before));
        throw LineError(LineMessages::pointsEqual);
    }
    // The typed wall, even when a move renumbered the selection.
    activeWall = wall;
    // The lock and the selection are set before saving so that the snapshot already contains the
    // locked wall.
    setWallLengthLock(wall, true);
    setActiveWall(wall);
    saveToHistory();
}

// ---------------------------------------------------------------- corner drags

void ComplexWorker::dragAngle(std::optional<PlanePoint> update, std::optional<PlanePoint> start)
{
    const qint64 n = pointCount();
    if (activeWall < 1 || activeWall > n || (activePoint != 1 && activePoint != 2))
        return;
    const qint64 w = activeWall;
    const bool atStart = activePoint == 1;
    // The wall that shares the dragged corner: the one before w at its start, the one after w at
    // its end. Both change when the corner moves, so a position lock on either refuses the drag.
    const qint64 v = atStart ? wallBefore(w) : wallAfter(w);
    if (isWallPositionLock(w) || isWallPositionLock(v))
        return;
    const std::optional<PlanePoint> focal = start ? start : update;
    if (!focal)
        return;
    const PlanePoint p = toWorkerSpace(*focal);
    const auto [ws, we] = getPointsObjectsByWallId(w);
    if (p == ws || p == we)
        return;

    // Wall w ends at corner w, except that the last wall closes the outline at corner 0. With four
    // corners, wall 2 ends at corner 2 and wall 4 at corner 0.
    const qint64 cornerIndex = atStart ? w - 1 : (w == n ? 0 : w);
    const PlanePoint c = pointOffset(cornerIndex);
    // fw and fv are the far ends of the two walls. They stay fixed, and the new corner position is
    // worked out from them.
    const PlanePoint fw = atStart ? we : ws;
    const auto [vs, ve] = getPointsObjectsByWallId(v);
    const PlanePoint fv = atStart ? vs : ve;
    const bool wLength = isWallLengthLock(w);
    const bool vLength = isWallLengthLock(v);

    PlanePoint r = p;
    try {
        // With both lengths locked the corner can only sit where the two circles around the far
        // ends cross. That leaves two places, the present one and its mirror image, and the one
        // nearer the pointer wins.
        if (wLength && vLength) {
            // Around the far end of the wall ending at the corner, then of the one starting there.
            const PlanePoint endingFar = atStart ? fv : fw;
            const PlanePoint startingFar = atStart ? fw : fv;
            const auto meeting = Circle(endingFar, Line::distance(endingFar, c))
                                     .getIntersectionPoints(Circle(startingFar, Line::distance(startingFar, c)));
            if (!meeting || meeting->size() != 2)
                return;
            const auto& m = *meeting;
            r = Line::distance(m[0], p) < Line::distance(m[1], p) ? m[0] : m[1];
        } else if (wLength) {
            // One locked length keeps the corner on a circle around that wall's far end, so the
            // pointer only chooses the direction.
            r = Circle(fw, Line::distance(fw, c)).getNearestPoint(p);
        } else if (vLength) {
            r = Circle(fv, Line::distance(fv, c)).getNearestPoint(p);
        } else {
            // Free walls snap to level or upright when nearly so. With fw at (0, 0) and the
            // pointer at (100, 4), the slope is 0.04 and the corner drops to (100, 0).
            const double k = Line(fw, p).getK();
            if (std::abs(k) < 0.05)
                r.y = fw.y;
            else if (std::abs(k) > 20.0)
                r.x = fw.x;
            // Tested from the already snapped r, so the second wall can snap on the other axis and
            // square the corner, but overrides the first if both act on the same axis.
            const double k2 = Line(fv, r).getK();
            if (std::abs(k2) < 0.05)
                r.y = fv.y;
            else if (std::abs(k2) > 20.0)
                r.x = fv.x;
            if (const auto snapped = Line::getIntersectPoint(fw, fv, r))
                r = *snapped;
        }
    } catch (const LineError&) {
        return; // the corner stays; the drag goes on
    }
    // The loop includes the dragged corner itself, so an unchanged position ends here too;
    // otherwise it keeps two corners from landing on one point.
    for (qint64 i = 0; i < n; ++i) {
        if (pointOffset(i) == r)
            return;
    }
    points.at(cornerIndex) = corner(r);
}

// ---------------------------------------------------------------- diagonals

bool ComplexWorker::addDiagonal(qint64 startIndex, qint64 endIndex, double lengthCm)
{
    // A diagonal has no direction here: 1 to 3 and 3 to 1 count as the same one.
    if (startIndex == endIndex || hasDiagonalBetween(startIndex, endIndex))
        return false;
    diagonals.push_back({UuidGenerator::v4(), startIndex, endIndex, lengthCm});
    diagonalPointCount = pointCount();
    saveToHistory();
    return true;
}

void ComplexWorker::removeDiagonal(const QString& id)
{
    std::erase_if(diagonals, [&id](const ComplexDiagonal& d) { return d.id == id; });
    saveToHistory();
}

bool ComplexWorker::hasDiagonalBetween(qint64 a, qint64 b) const
{
    for (const ComplexDiagonal& d : diagonals) {
        if ((d.startIndex == a && d.endIndex == b) || (d.startIndex == b && d.endIndex == a))
            return true;
    }
    return false;
}

// Measures the corners as they stand now, which may differ from the length stored in the diagonal.
double ComplexWorker::getCurrentDiagonalLength(qint64 a, qint64 b) const
{
    if (points.empty())
        return 0.0;
    return Line::distance(pointOffset(a), pointOffset(b));
}

// Returns the id of the wall joining two neighbouring corners in either order, or 0 if they are
// not neighbours. With four corners, (1, 2) gives 2, (3, 0) gives 4 and (0, 2) gives 0. The
// outline must have corners, since the count is used as a divisor.
qint64 ComplexWorker::wallBetween(qint64 a, qint64 b) const
{
    const qint64 n = pointCount();
    if (b == (a + 1) % n)
        return a + 1;
    if (a == (b + 1) % n)
        return b + 1;
    return 0;
}

bool ComplexWorker::wallFree(qint64 a, qint64 b) const
{
    const qint64 wall = wallBetween(a, b);
    return wall != 0 && !isWallLengthLock(wall) && !isWallPositionLock(wall);
}

// Keeps `from` in place and looks for a run of corners ending at `to` that can shift as one rigid
// block until the diagonal has the given length. Inside the block walls keep their length and
// direction; only the wall leading into it and the wall leaving `to` change, so both must be free.
std::optional<ComplexDiagonalVariant> ComplexWorker::buildVariant(
    qint64 from, qint64 to, bool clockwise, double length) const
{
    const qint64 n = pointCount();
    if (n == 0 || from == to || from < 0 || to < 0 || from >= n || to >= n)
        return std::nullopt;
    // Clockwise means rising corner index with wrap-around, whichever way the outline is drawn.
    const auto step = [n, clockwise](qint64 i) { return clockwise ? (i + 1) % n : (i - 1 + n) % n; };

    std::vector<qint64> path;
    // The path leaves out `from` and ends with `to`; the step limit of one full round ends the
    // loop in any case.
    for (qint64 i = from, steps = 0; steps < n; ++steps) {
        i = step(i);
        path.push_back(i);
        if (i == to)
            break;
    }
    if (path.empty() || path.back() != to)
        return std::nullopt;

    // Locked walls next to `from` are passed over and stay put with it. Going from 0 to 2 with
    // wall 1 locked and wall 2 free, the block is just corner 2; with both free it is corners 1
    // and 2.
    size_t startAt = path.size();
    for (size_t i = 0; i < path.size(); ++i) {
        const qint64 previous = i == 0 ? from : path[i - 1];
        const qint64 wall = wallBetween(previous, path[i]);
        const QString blocked = wall == 0 ? QStringLiteral("N/A")
            : wallFree(previous, path[i]) ? QStringLiteral("false")
                                          : QStringLiteral("true");
        devLog(kDiagonalTag,
            QStringLiteral("[Diagonal] Check wall between %1 and %2: wallId=%3, blocked=%4")
                .arg(previous)
                .arg(path[i])
                .arg(wall)
                .arg(blocked));
        if (wallFree(previous, path[i])) {
            startAt = i;
            devLog(kDiagonalTag, QStringLiteral("[Diagonal] Found movable start at index=%1").arg(path[i]));
            break;
        }
    }
    if (startAt == path.size()) {
        devLog(kDiagonalTag, QStringLiteral("[Diagonal] No movable start found"));
        return std::nullopt;
    }

    std::vector<qint64> block {path[startAt]};
    for (size_t i = startAt + 1; i < path.size(); ++i) {
        if (!wallFree(block.back(), path[i])) {
            devLog(kDiagonalTag,
                QStringLiteral("[Diagonal] Block stops at %1 due to wall %2")
                    .arg(path[i])
                    .arg(wallBetween(block.back(), path[i])));
            break;
        }
        block.push_back(path[i]);
    }
    QStringList listed;
    for (const qint64 i : block)
        listed << QString::number(i);
    devLog(kDiagonalTag,
        QStringLiteral("[Diagonal] Collected movable block: [%1]").arg(listed.join(QStringLiteral(", "))));

    // Only a block that carries b, with a free wall leaving b, gives the diagonal
    // its length without bending a locked wall.
    if (block.back() != to || !wallFree(to, step(to)))
        return std::nullopt;

    const PlanePoint a = pointOffset(from);
    const PlanePoint b = pointOffset(to);
    const PlanePoint d = b - a;
    const double distance = std::hypot(d.x, d.y);
    if (distance == 0.0)
        return std::nullopt;
    // Moves b along the present diagonal. For a = (0, 0), b = (300, 400) and length 550, the
    // distance is 500, the target is (330, 440) and the displacement (30, 40).
    const PlanePoint displacement = a + d * (length / distance) - b;
    // The diagonal already has its length, so there is nothing to offer.
    if (std::hypot(displacement.x, displacement.y) < 1e-4)
        return std::nullopt;
    const QString id = QStringLiteral("%1_%2_%3_%4")
                           .arg(from)
                           .arg(to)
                           .arg(clockwise ? QStringLiteral("cw") : QStringLiteral("ccw"))
                           .arg(block.front());
    return ComplexDiagonalVariant {id, block, displacement};
}

// Tries up to four solutions: each end held in turn, with the block taken from either side of the
// outline. The result is empty when locks block them all or the length already fits.
std::vector<ComplexDiagonalVariant> ComplexWorker::buildDiagonalVariants(const ComplexDiagonal& diagonal) const
{
    std::vector<ComplexDiagonalVariant> merged;
    const auto add = [&merged](std::optional<ComplexDiagonalVariant> variant) {
        if (!variant)
            return;
        for (auto& existing : merged) {
            if (existing.id == variant->id) {
                existing = std::move(*variant);
                return;
            }
        }
        merged.push_back(std::move(*variant));
    };
    const qint64 s = diagonal.startIndex;
    const qint64 e = diagonal.endIndex;
    add(buildVariant(s, e, true, diagonal.length));
    add(buildVariant(s, e, false, diagonal.length));
    add(buildVariant(e, s, true, diagonal.length));
    add(buildVariant(e, s, false, diagonal.length));
    return merged;
}

// The displacement is relative to the corners the variant was built from, so a variant must be
// built anew once the outline has changed.
void ComplexWorker::applyDiagonalVariant(const ComplexDiagonalVariant& variant)
{
    for (const qint64 i : variant.movedIndices) {
        if (i >= 0 && i < pointCount())
            points.at(i) = corner(pointOffset(i) + variant.displacement);
    }
    saveToHistory();
}

// ---------------------------------------------------------------- pencil

void ComplexWorker::setActivePencil()
{
    activeWall = 0;
    activePencil = 1;
    const double z = zoom();
    pencil.zoom = z;
    // The canvas size is turned into outline units, so 800 pixels at zoom 2 give a grid 400 wide.
    // Size and zoom must be set before init, which lays out the dots from them.
    pencil.gridWidth = static_cast<qint64>(std::round(canvasSize.x / z));
    pencil.gridHeight = static_cast<qint64>(std::round(canvasSize.y / z));
    pencil.init();
    if (complex) {
        complex->aX = 0.0;
        complex->aY = 0.0;
    }
    dragStartX = dragStartY = dragDeltaX = dragDeltaY = 0.0;
    scaleMatrix = z;
    // With no pan left, the grid's origin falls on the canvas corner and the dots cover the
    // visible area.
    translateMatrix = {};
}

void ComplexWorker::endPencil()
{
    calculatePencil();
}

void ComplexWorker::calculatePencil()
{
    std::vector<Json> drawn;
    for (const PlanePoint& p : pencil.getAnglesF())
        drawn.push_back(corner(p));
    // Read before changing anything: unreadable stored walls keep the outline as it was.
    OutlineData::WallsSettings walls
        = complex && complex->data ? complex->getWallsSettings() : OutlineData::WallsSettings {};
    points = std::move(drawn);
    wallsSettings = std::move(walls);
    saveToHistory();
    // Cleared last, so if reading the walls or saving throws, the pencil stays active.
    activePencil = 0;
}
