/*
 * Keeps the editing state of one outline: its corners, wall settings and diagonals, the selected
 * wall and corner, the view and the undo history. Wall ids start at 1 and corner indices at 0;
 * wall n runs from corner n-1 to corner n, and the last wall closes the outline at corner 0. Edits
 * change the corner list and settings first and then call saveToHistory, which writes them into
 * the entity and records it. Undo and redo load a recorded entity back through setComplex. Taps
 * and drags arrive in screen coordinates and are handled according to the selected wall and the
 * active pencil.
 */
#include "core/complex/complex_worker.h"

#include "domain/repositories/preference_storage/preference_storage.h"
#include "ground/dev_log.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

const QString kComplexWorkerTag = QStringLiteral("ComplexWorker");
constexpr double kMinZoom = 0.5;
constexpr double kMaxZoom = 7.0;
constexpr double kHitRadius = 35.0;

QString listText(const std::vector<nlohmann::ordered_json>& list)
{
    return QString::fromStdString(nlohmann::ordered_json(list).dump());
}

} // namespace

ComplexWorker::ComplexWorker(PreferenceStorage& preferences)
    : preferences(preferences)
{
}

ComplexWorker::Json ComplexWorker::corner(PlanePoint p)
{
    // Doubles, so that computed corners are written as decimals (250.0).
    return Json {{"x", p.x}, {"y", p.y}};
}

// ---------------------------------------------------------------- loading

void ComplexWorker::setComplex(const ComplexEntity& entity)
{
    // Read everything before changing anything: a fault keeps what is held.
    const Json data = entity.data ? OutlineData::parse(entity.data) : Json::object();
    // Stays unset when the data has no "points"; the corners and walls already held are then kept.
    std::optional<std::vector<Json>> newPoints;
    OutlineData::WallsSettings newWalls;
    const auto pointsIt = data.find("points");
    if (pointsIt != data.end() && !pointsIt->is_null()) {
        OutlineData::readPoints(data); // validates every corner
        newPoints = std::vector<Json>(pointsIt->begin(), pointsIt->end());
        newWalls = OutlineData::readWalls(data);
        for (const auto& [id, settings] : newWalls) {
            OutlineData::wallRadius(settings, id); // each throws on a value of the wrong kind
            OutlineData::wallInside(settings, id);
        }
    }
    const qint64 count = newPoints ? static_cast<qint64>(newPoints->size()) : pointCount();
    std::vector<ComplexDiagonal> newDiagonals;
    const auto diagonalsIt = data.find("diagonals");
    if (diagonalsIt != data.end() && !diagonalsIt->is_null()) {
        if (!diagonalsIt->is_array())
            throw OutlineDataError("Outline data: \"diagonals\" is not a list");
        for (const Json& item : *diagonalsIt) {
            const ComplexDiagonal diagonal = ComplexDiagonal::fromJson(item);
            // A diagonal pointing outside the outline is dropped without an error, whereas a
            // malformed one throws. With 4 corners, indices 0 to 3 are kept and 4 is not.
            if (diagonal.startIndex >= 0 && diagonal.endIndex >= 0 && diagonal.startIndex < count
                && diagonal.endIndex < count)
                newDiagonals.push_back(diagonal);
        }
    }

    complex = entity;
    if (newPoints) {
        points = std::move(*newPoints);
        wallsSettings = std::move(newWalls);
    }
    diagonals = std::move(newDiagonals);
    // Remembers which corner count the diagonals' indices belong to; pruneInvalidDiagonals
    // compares against it.
    diagonalPointCount = pointCount();
    scaleMatrix = zoom();
    translateMatrix = {complex->aX.value_or(0.0), complex->aY.value_or(0.0)};
}

// Writes the working state into the entity and adds it to the history. Edits call it after their
// last change, since the recorded entity is what undo returns to. Without an entity nothing is
// recorded.
void ComplexWorker::saveToHistory()
{
    devLog(kComplexWorkerTag, QStringLiteral("saveToHistory !!!!!!!!!!!!!!!!!"));
    if (!complex)
        return;
    // Starts from the data already stored, so that keys other than the three replaced below
    // survive.
    Json data = complex->data ? OutlineData::parse(complex->data) : Json::object();
    data["points"] = Json(points);
    Json walls = Json::array();
    for (const auto& [id, settings] : wallsSettings)
        walls.push_back(settings);
    data["walls"] = walls;
    // Must come before the list is built, or diagonals of removed corners would be saved.
    pruneInvalidDiagonals();
    Json list = Json::array();
    for (const ComplexDiagonal& diagonal : diagonals)
        list.push_back(diagonal.toJson());
    data["diagonals"] = list;
    // Measured on a copy, so that a failure leaves the outline as it was.
    ComplexEntity saved = *complex;
    saved.setData(data);
    saved.updateMeasures();
    complex = saved;
    history.push_back(std::move(saved));
    // A redo after a new edit would bring back an outline from before it.
    redoHistory.clear();
}

void ComplexWorker::pruneInvalidDiagonals()
{
    const qint64 count = pointCount();
    if (count == diagonalPointCount) {
        std::erase_if(
            diagonals, [count](const ComplexDiagonal& d) { return d.startIndex >= count || d.endIndex >= count; });
    } else {
        // Adding or removing a corner shifts the indices after it. If corner 1 of 5 goes, a
        // diagonal from 2 to 3 would suddenly join what used to be corners 3 and 4, so all of them
        // are dropped.
        diagonals.clear();
        diagonalPointCount = count;
    }
}

void ComplexWorker::clampSelection()
{
    // A wall or corner beyond the corner count would index past the list.
    if (activeWall > pointCount()) {
        activeWall = 0;
        activePoint = 0;
        activeWallPath = PlanePath();
    }
}

void ComplexWorker::backHistory()
{
    // The last entry is the current state, so undoing needs one more before it.
    if (history.size() < 2)
        return;
    redoHistory.push_back(history.back());
    history.pop_back();
    // Loads a copy, so that later edits do not alter the recorded entry.
    setComplex(ComplexEntity(history.back()));
    clampSelection();
}

void ComplexWorker::forvardHistory()
{
    if (redoHistory.empty())
        return;
    history.push_back(redoHistory.back());
    redoHistory.pop_back();
    setComplex(ComplexEntity(history.back()));
    clampSelection();
}

// ---------------------------------------------------------------- corners and walls

ComplexWorker::Json ComplexWorker::getWallSettings(qint64 id) const
{
    // A wall without an entry gets default settings, which are returned but not stored.
    const auto it = wallsSettings.find(id);
    if (it != wallsSettings.end())
        return it->second;
    return Json {{"wallId", id}, {"lengthLock", false}, {"positionLock", false}, {"inside", false}, {"radius", 0.0}};
}

namespace {
bool flag(const nlohmann::ordered_json& settings, const char* key)
{
    // A missing value or one of another kind reads as false.
    const auto it = settings.find(key);
    return it != settings.end() && it->is_boolean() && it->get<bool>();
}
} // namespace

bool ComplexWorker::isWallLengthLock(qint64 id) const
{
    return flag(getWallSettings(id), "lengthLock");
}

bool ComplexWorker::isWallPositionLock(qint64 id) const
{
    return flag(getWallSettings(id), "positionLock");
}

void ComplexWorker::setWallLengthLock(qint64 id, bool value)
{
    Json settings = getWallSettings(id);
    settings["lengthLock"] = value;
    wallsSettings[id] = settings;
    saveToHistory();
}

void ComplexWorker::setWallPositionLock(qint64 id, bool value)
{
    Json settings = getWallSettings(id);
    settings["positionLock"] = value;
    wallsSettings[id] = settings;
    saveToHistory();
}

void ComplexWorker::setWallInside(qint64 id, bool value)
{
    Json settings = getWallSettings(id);
    settings["inside"] = value;
    wallsSettings[id] = settings;
    // Rebuilds the selected wall's path with the new side before the state is recorded.
    setActiveWall(id);
    saveToHistory();
}

void ComplexWorker::setWallRadius(double radiusCm)
{
    if (activeWall < 1)
        return; // there is no wall 0 to bow
    Json settings = getWallSettings(activeWall);
    settings["radius"] = radiusCm;
    wallsSettings[activeWall] = settings;
    setActiveWall(activeWall);
    saveToHistory();
}

// Removes corners equal to the one before them, and a last corner equal to the first, as the
// outline closes by itself: A, A, B, C, A becomes A, B, C. Coordinates are compared exactly.
void ComplexWorker::pointsClear()
{
    if (points.empty())
        return;
    const auto same = [](const Json& a, const Json& b) {
        return a["x"].get<double>() == b["x"].get<double>() && a["y"].get<double>() == b["y"].get<double>();
    };
    std::vector<Json> kept;
    kept.reserve(points.size());
    for (const Json& p : points) {
        if (kept.empty() || !same(kept.back(), p))
            kept.push_back(p);
    }
    // A lone corner is its own first and last, so it goes too.
    if (same(kept.back(), kept.front()))
        kept.pop_back();
    if (kept.size() != points.size()) {
        devLog(kComplexWorkerTag,
            QStringLiteral("pointsClear: ") + listText(points) + QStringLiteral(" -> ") + listText(kept));
        points = std::move(kept);
    }
}

// Selects a wall and rebuilds its path; 0 clears the selection. Duplicate corners are removed
// first, because the id is then limited to the number of corners left.
void ComplexWorker::setActiveWall(qint64 id)
{
    pointsClear();
    activeWall = std::min(id, pointCount());
    activeWallPath = PlanePath();
    if (activeWall < 1)
        return;
    const auto [a, b] = getPointsObjectsByWallId(activeWall);
    activeWallPath = OutlineShapes::wallPath(
        a, b, getWallSettings(activeWall), activeWall, OutlineData::simplePath(pointOffsets()));
}

void ComplexWorker::basketClick()
{
    const qint64 n = pointCount();
    if ((activePoint != 1 && activePoint != 2) || n <= 2)
        return;
    // Turns the selected end of the wall into a corner index: wall 3 gives 2 for its start and 3
    // for its end. The end of the last wall wraps round to corner 0.
    qint64 j = activeWall + activePoint - 2;
    if (j == n)
        j = 0;
    if (j < 0 || j >= n)
        return;
    points.erase(points.begin() + j);
    const qint64 m = pointCount();
    // Removing corner j merges walls j and j+1, and the merged wall takes the settings of the
    // latter. With 5 corners and j = 2, wall 1 stays, walls 3, 4 and 5 become 2, 3 and 4, and the
    // old wall 2's settings are lost. For j = 0 the first wall's settings go and the others move
    // down by one.
    OutlineData::WallsSettings renumbered;
    for (const auto& [id, settings] : wallsSettings) {
        if (id >= 1 && id < std::max<qint64>(j, 1))
            renumbered[id] = settings;
    }
    for (qint64 k = std::max<qint64>(j, 1); k <= m; ++k) {
        Json settings = getWallSettings(k + 1);
        settings["wallId"] = k;
        renumbered[k] = settings;
    }
    wallsSettings = std::move(renumbered);
    activePoint = 0;
    activeWall = 0;
    setActiveWall(0);
    saveToHistory();
}

void ComplexWorker::angleClick()
{
    if (activeWall == 0)
        return;
    const auto [a, b] = getPointsObjectsByWallId(activeWall);
    // Splits the wall at the middle of the straight line between its ends; the first half keeps
    // the wall's id and settings.
    addToPos(activeWall, corner((a + b) / 2.0));
    setActiveWall(activeWall);
    saveToHistory();
}

void ComplexWorker::addToPos(qint64 index, const Json& newCorner)
{
    // Runs from the last wall down so that no entry is overwritten before it has moved. Splitting
    // wall 2 of 4 moves 4 to 5 and 3 to 4; the new wall 3 has no entry and so reads as default.
    for (qint64 i = pointCount(); i >= index + 1; --i) {
        Json settings = getWallSettings(i);
        settings["wallId"] = i + 1;
        wallsSettings[i + 1] = settings;
        wallsSettings.erase(i);
    }
    points.insert(points.begin() + std::clamp<qint64>(index, 0, pointCount()), newCorner);
}

std::pair<ComplexWorker::Json, ComplexWorker::Json> ComplexWorker::getPointsByWallId(qint64 id) const
{
    const qint64 n = pointCount();
    // The id must lie between 1 and the corner count; at() throws for anything else. In an outline
    // of 4 corners, wall 4 joins corners 3 and 0.
    return {points.at(id - 1), points.at(id == n ? 0 : id)};
}

std::pair<PlanePoint, PlanePoint> ComplexWorker::getPointsObjectsByWallId(qint64 id) const
{
    const qint64 n = pointCount();
    return {pointOffset(id - 1), pointOffset(id == n ? 0 : id)};
}

Line ComplexWorker::getLineByWallId(qint64 id) const
{
    const auto [a, b] = getPointsObjectsByWallId(id);
    return Line(a, b);
}

void ComplexWorker::setPoints(qint64 id, PlanePoint start, PlanePoint end)
{
    const qint64 n = pointCount();
    points.at(id - 1) = corner(start);
    points.at(id == n ? 0 : id) = corner(end);
}

PlanePoint ComplexWorker::pointOffset(qint64 index) const
{
    const Json& p = points.at(index);
    return {p["x"].get<double>(), p["y"].get<double>()};
}

std::vector<PlanePoint> ComplexWorker::pointOffsets() const
{
    std::vector<PlanePoint> out;
    out.reserve(points.size());
    for (qint64 i = 0; i < pointCount(); ++i)
        out.push_back(pointOffset(i));
    return out;
}

// Neighbouring walls wrap round: of 4 walls, the one before 1 is 4, and wallAfter gives 1 for 4.
qint64 ComplexWorker::wallBefore(qint64 id) const
{
    return id <= 1 ? pointCount() : id - 1;
}

qint64 ComplexWorker::wallAfter(qint64 id) const
{
    return id >= pointCount() ? 1 : id + 1;
}

// ---------------------------------------------------------------- coordinates and taps

double ComplexWorker::zoom() const
{
    return complex && complex->mScaleFactor ? *complex->mScaleFactor : 1.0;
}

OutlineShapes::View ComplexWorker::view() const
{
    const double ax = complex ? complex->aX.value_or(0.0) : 0.0;
    const double ay = complex ? complex->aY.value_or(0.0) : 0.0;
    // The pan is the saved offset plus the drag in progress, so the view follows the finger before
    // dragEnd saves anything.
    return {zoom(), {ax + dragDeltaX, ay + dragDeltaY}};
}

PlanePoint ComplexWorker::toWorkerSpace(PlanePoint screen) const
{
    const OutlineShapes::View v = view();
    // Undoes the view: the pan is taken off before dividing by the zoom. With a pan of 100 and a
    // zoom of 2, screen 300 is 100 in the outline.
    return (screen - v.pan) / v.zoom;
}

std::optional<qint64> ComplexWorker::findNearestPointIndex(PlanePoint screen) const
{
    if (!complex || points.empty())
        return std::nullopt;
    const PlanePoint world = toWorkerSpace(screen);
    // Dividing by the zoom keeps the reach constant on the screen: at zoom 2 it is 17.5 outline
    // units. Of two equally near corners the lower index wins.
    const double radius = kHitRadius / zoom();
    std::optional<qint64> best;
    double bestDistance = 0.0;
    for (qint64 i = 0; i < pointCount(); ++i) {
        const double d = Line::distance(pointOffset(i), world);
        if (d <= radius && (!best || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<PlanePath> ComplexWorker::wallTapZones() const
{
    return OutlineShapes::wallTapZones(pointOffsets(), wallsSettings, view());
}

std::optional<Circle> ComplexWorker::startCircle() const
{
    if (activeWall < 1 || activeWall > pointCount())
        return std::nullopt;
    return OutlineShapes::cornerCircle(getPointsObjectsByWallId(activeWall).first, view());
}

std::optional<Circle> ComplexWorker::endCircle() const
{
    if (activeWall < 1 || activeWall > pointCount())
        return std::nullopt;
    return OutlineShapes::cornerCircle(getPointsObjectsByWallId(activeWall).second, view());
}

// An active pencil takes the tap first, then the end circles of the selected wall, and last the
// walls themselves. The circles are already in screen coordinates, so the tap is compared with
// them unconverted.
void ComplexWorker::onSingleTapUp(PlanePoint p)
{
    if (activePencil >= 1) {
        pencil.calculatePoint(toWorkerSpace(p));
        return;
    }
    const auto inside = [&p](const std::optional<Circle>& circle) {
        return circle && Line::distance(circle->center(), p) < circle->radius();
    };
    if (activeWall > 0) {
        if (inside(startCircle())) {
            activePoint = 1;
            setActiveWall(activeWall);
            return;
        }
        if (inside(endCircle())) {
            activePoint = 2;
            setActiveWall(activeWall);
            return;
        }
        // The tap missed both circles, so a following drag moves the whole wall and not one of its
        // corners.
        activePoint = 0;
    }
    const std::vector<PlanePath> zones = wallTapZones(); // what is drawn now
    setActiveWall(0);
    // Zone i belongs to wall i + 1. The loop does not stop at a hit, so where zones overlap the
    // last wall is selected; a tap outside them all leaves nothing selected.
    for (size_t i = 0; i < zones.size(); ++i) {
        if (zones[i].contains(p)) {
            wallTapped = true;
            setActiveWall(static_cast<qint64>(i) + 1);
        }
    }
}

// ---------------------------------------------------------------- view gestures

void ComplexWorker::scaleStart()
{
    startScale = zoom();
}

namespace {
void storeZoom(ComplexWorker& worker, double value)
{
    // A pinch from 2 by a factor of 5 would give 10 and is held at 7.
    const double z = std::clamp(value, kMinZoom, kMaxZoom);
    worker.complex->mScaleFactor = z;
    worker.scaleMatrix = z;
    // Fire and forget: the store finishes on its own; the zoom is not part of history.
    worker.preferences.setScale(z);
}
} // namespace

void ComplexWorker::scaleUpdate(double horizontalScale)
{
    if (activePencil >= 1 || !complex)
        return;
    // The scale counts from the start of the gesture, so scaleStart must come first: from 2,
    // updates of 1.1 and 1.2 give 2.2 and 2.4. In scaleUpdateDelta each factor builds on the
    // current zoom, giving 2.2 and 2.64.
    storeZoom(*this, startScale * horizontalScale);
}

void ComplexWorker::scaleUpdateDelta(double factor)
{
    if (activePencil >= 1 || !complex)
        return;
    storeZoom(*this, zoom() * factor);
}

// A selected wall is dragged in preference to the canvas, and an active pencil blocks canvas
// dragging. The update and the end choose in the same order, so the selection should not change in
// the middle of a gesture.
void ComplexWorker::dragStart(PlanePoint focalPoint)
{
    if (activeWall > 0) {
        dragWall(std::nullopt, focalPoint);
    } else if (activePencil < 1) {
        dragStartX = focalPoint.x;
        dragStartY = focalPoint.y;
    }
}

void ComplexWorker::dragUpdate(PlanePoint focalPoint)
{
    if (activeWall > 0)
        dragWall(focalPoint, std::nullopt);
    else if (activePencil < 1)
        dragCanvas(focalPoint);
}

void ComplexWorker::dragCanvas(PlanePoint focalPoint)
{
    // Measured from the start of the drag instead of being summed up, so repeated or skipped
    // updates do no harm.
    dragDeltaX = focalPoint.x - dragStartX;
    dragDeltaY = focalPoint.y - dragStartY;
    translateMatrix = view().pan;
}

void ComplexWorker::dragEnd()
{
    if (activeWall > 0) {
        dragWall(std::nullopt, std::nullopt);
        saveToHistory();
    } else if (activePencil < 1) {
        if (complex) {
            // Moves the drag into the saved offset and then clears it, which leaves the view where
            // it is: 100 plus a drag of 30 becomes 130 plus 0. Without the reset the drag would
            // count twice. Canvas moves are not recorded in the history.
            complex->aX = complex->aX.value_or(0.0) + dragDeltaX;
            complex->aY = complex->aY.value_or(0.0) + dragDeltaY;
        }
        dragDeltaX = 0.0;
        dragDeltaY = 0.0;
        translateMatrix = view().pan;
    } else {
        saveToHistory();
    }
}

// The arguments tell the phase of the drag: only a start at its beginning, only an update while
// moving, and neither at its end.
void ComplexWorker::dragWall(std::optional<PlanePoint> update, std::optional<PlanePoint> start)
{
    if (activePoint == 0) {
        dragActiveWall(update, start);
    } else {
        dragAngle(update, start);
        // Moving a single corner changes the selected wall's shape, so its path is rebuilt at each
        // step.
        setActiveWall(activeWall);
    }
}
