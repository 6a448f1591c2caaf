#pragma once

#include "core/complex/complex_diagonal.h"
#include "core/complex/draw_pencil.h"
#include "core/complex/outline_shapes.h"
#include "domain/entities/complex_entity.h"
#include "ground/line.h"
#include "ground/outline_data.h"
#include "ground/plane_path.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class PreferenceStorage;

// Model and controller of the wall-based outline editor: the corners, wall
// settings and diagonals of one outline, the selection, the view and an undo/redo
// history of whole outline snapshots. Runs on the UI thread; the screen forwards
// gestures as plain values (canvas positions, scale factors) and repaints after
// each call. Corners are JSON objects held as read, so template integers stay
// integers and computed corners are written as decimals.
class ComplexWorker {
public:
    using Json = nlohmann::ordered_json;

    explicit ComplexWorker(PreferenceStorage& preferences);

    // --- loading and history ---
    // Loads the outline (the selection stays). Throws OutlineDataError on
    // unreadable data and keeps what it held.
    void setComplex(const ComplexEntity& entity);
    // Writes corners, wall settings and diagonals into `data`, re-measures and
    // appends a snapshot; a new snapshot drops the redo list.
    void saveToHistory();
    void backHistory();
    void forvardHistory();

    // --- corners and walls ---
    Json getWallSettings(qint64 id) const;
    bool isWallLengthLock(qint64 id) const;
    bool isWallPositionLock(qint64 id) const;
    void setWallLengthLock(qint64 id, bool value);
    void setWallPositionLock(qint64 id, bool value);
    void setWallInside(qint64 id, bool value);
    void setWallRadius(double radiusCm);
    void setActiveWall(qint64 id);
    void basketClick();
    void angleClick();
    void addToPos(qint64 index, const Json& corner);
    void pointsClear();
    std::pair<Json, Json> getPointsByWallId(qint64 id) const;
    std::pair<PlanePoint, PlanePoint> getPointsObjectsByWallId(qint64 id) const;
    Line getLineByWallId(qint64 id) const;
    void setPoints(qint64 id, PlanePoint start, PlanePoint end);
    PlanePoint pointOffset(qint64 index) const;
    qint64 pointCount() const { return static_cast<qint64>(points.size()); }
    std::vector<PlanePoint> pointOffsets() const;
    qint64 wallBefore(qint64 id) const;
    qint64 wallAfter(qint64 id) const;

    // --- coordinates and hit tests ---
    double zoom() const;
    OutlineShapes::View view() const;
    PlanePoint toWorkerSpace(PlanePoint screen) const;
    std::optional<qint64> findNearestPointIndex(PlanePoint screen) const;
    // Screen-space tap zones of the walls and the active wall's corner circles,
    // built from the current outline exactly as the painter draws them.
    std::vector<PlanePath> wallTapZones() const;
    std::optional<Circle> startCircle() const;
    std::optional<Circle> endCircle() const;
    void onSingleTapUp(PlanePoint canvasPosition);

    // --- view gestures ---
    void scaleStart();
    // horizontalScale: the pointers' present horizontal spread over their spread at the start.
    void scaleUpdate(double horizontalScale);
    // Mouse wheel: 0.9 or 1.1.
    void scaleUpdateDelta(double factor);
    void dragStart(PlanePoint focalPoint);
    void dragUpdate(PlanePoint focalPoint);
    void dragEnd();
    void dragCanvas(PlanePoint focalPoint);
    void dragWall(std::optional<PlanePoint> update, std::optional<PlanePoint> start);

    // --- wall moving and typed lengths ---
    void getLines(qint64 wallId);
    // Moves wall a parallel to itself through q; returns the wall's possibly new id.
    qint64 moveWallToPoint(qint64 a, PlanePoint q);
    void dragActiveWall(std::optional<PlanePoint> update, std::optional<PlanePoint> start);
    // Gives the active wall the length and locks it. A line error (also walls
    // merged into one point by a move) leaves the outline as it was and is
    // thrown as LineError for the screen to show.
    void setWallLength(double lengthCm);

    // --- corner drags ---
    void dragAngle(std::optional<PlanePoint> update, std::optional<PlanePoint> start);

    // --- diagonals ---
    bool addDiagonal(qint64 startIndex, qint64 endIndex, double lengthCm);
    void removeDiagonal(const QString& id);
    bool hasDiagonalBetween(qint64 a, qint64 b) const;
    double getCurrentDiagonalLength(qint64 a, qint64 b) const;
    std::vector<ComplexDiagonalVariant> buildDiagonalVariants(const ComplexDiagonal& diagonal) const;
    void applyDiagonalVariant(const ComplexDiagonalVariant& variant);

    // --- pencil ---
    // Starts the pencil over the visible canvas (`canvasSize`) at the current zoom.
    void setActivePencil();
    void endPencil();
    // The drawing's corners become the outline's, as one snapshot.
    void calculatePencil();

    // --- state, read by the screen and the painter ---
    PreferenceStorage& preferences;
    std::optional<ComplexEntity> complex;
    std::vector<ComplexEntity> history;
    std::vector<ComplexEntity> redoHistory;
    std::vector<Json> points;
    std::vector<ComplexDiagonal> diagonals;
    qint64 diagonalPointCount = 0;
    qint64 activeWall = 0;
    qint64 activePencil = 0;
    qint64 activePoint = 0;
    bool wallTapped = false;
    double dragStartX = 0.0;
    double dragStartY = 0.0;
    double dragDeltaX = 0.0;
    double dragDeltaY = 0.0;
    double wallStartX = 0.0;
    double wallStartY = 0.0;
    double startScale = 0.0;
    std::optional<Line> activeLine;
    std::optional<Line> prevLine;
    std::optional<Line> nextLine;
    OutlineData::WallsSettings wallsSettings;
    double scaleMatrix = 1.0; // diag(z, z, 1, 1)
    PlanePoint translateMatrix; // translation by the pan
    PlanePath activeWallPath;
    DrawPencil pencil;
    PlanePoint canvasSize; // width, height of the editor canvas, set by the screen

private:
    static Json corner(PlanePoint p);
    void pruneInvalidDiagonals();
    void clampSelection();
    std::optional<ComplexDiagonalVariant> buildVariant(qint64 from, qint64 to, bool clockwise, double length) const;
    bool wallFree(qint64 a, qint64 b) const;
    qint64 wallBetween(qint64 a, qint64 b) const;
};
