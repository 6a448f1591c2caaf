#pragma once

#include "core/sketch/v2_sketch.h"
#include "ground/plane_point.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A one-shot timer of a drawing gesture (the hold before a draft or a corner drag).
// The editor makes its two timers through a factory, so that tests can fire them by
// hand.
class V2HoldTimer {
public:
    virtual ~V2HoldTimer() = default;
    // Starts (or restarts) the timer; `fire` runs once when it elapses.
    virtual void start(std::chrono::milliseconds period, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// The timer of the event loop.
std::unique_ptr<V2HoldTimer> makeEventLoopHoldTimer();

// The sketch editor's state and its drawing core, without widgets: the sketch, the
// mode, the view transform, the hit tests, the drawing gestures (one finger draws
// walls in sketching mode; two fingers pan and zoom), closing, merging straight
// runs, corner and column drags, the drag lens, undo and the save checks. The screen
// forwards the canvas's pointer input as plain values (canvas pixels, finger counts,
// scale factors) and rebuilds on `Hooks::changed`. Runs on the UI thread.
class V2SketchEditor {
public:
    using TimerFactory = std::function<std::unique_ptr<V2HoldTimer>()>;
    static constexpr std::chrono::milliseconds kHoldPeriod {140};

    // What the editor asks of its screen. Each may be empty.
    struct Hooks {
        std::function<void()> changed; // something drawn changed: rebuild
        std::function<void()> snap; // haptic "snap"
        // The contour was closed by a gesture or the Done button; the screen moves on
        // (after the next frame) to sizing. Empty: sizing at once.
        std::function<void()> contourClosed;
        // A corner without diagonal targets was opened.
        std::function<void()> diagonalUnavailable;
        // Sizing mode was entered, or a new sketch arrived closed (the walls pager).
        std::function<void()> wallsPagerNeeded;
    };

    // The problem a save would meet first.
    enum class SaveProblem { none, closeRequired, missingLengths, heightRequired };
    struct SaveCheck {
        SaveProblem problem = SaveProblem::none;
        int missing = 0; // walls without a typed length, for missingLengths
    };

    // One value chip of the drag lens.
    struct LensValue {
        double lengthCm = 0.0;
        double angleDeg = 0.0;
        bool operator==(const LensValue&) const = default;
    };

    explicit V2SketchEditor(TimerFactory timers = {}, std::chrono::milliseconds holdPeriod = kHoldPeriod);
    ~V2SketchEditor();
    V2SketchEditor(const V2SketchEditor&) = delete;
    V2SketchEditor& operator=(const V2SketchEditor&) = delete;

    Hooks hooks;

    // --- loading ---
    // The sketch to edit: a closed one opens in sizing mode on wall 0. The next
    // layout fits it into view.
    void load(V2Sketch loaded);
    // A recognised sketch replaces everything (columns, protrusions and diagonals
    // included): sizing mode on wall 0, no corner, no selection, fitted anew.
    void replaceSketch(V2Sketch recognised);

    // --- view (canvas pixels; sketch centimetres) ---
    PlanePoint toScreen(PlanePoint cm) const { return pan + cm * zoom; }
    PlanePoint toWorld(PlanePoint px) const { return (px - pan) / zoom; }
    // The canvas was laid out at w × h: fits the first time, afterwards keeps the
    // centre where it was.
    void layout(double w, double h);
    // Fits the sketch's corners into the part of the canvas that `coveredEdges`
    // leaves free, with a 40 px margin (zoom 0.05 … 8), wide enough for the length
    // labels outside the walls; without walls the first corner sits in the middle of
    // that part at zoom 0.7.
    void recalculateViewport();
    // Zooms by `factor` (within 0.05 … 20) keeping the sketch point under `at`.
    void zoomAbout(PlanePoint at, double factor);
    void panBy(PlanePoint delta);

    // --- picking (canvas pixels) ---
    std::optional<int> hitTestVertex(PlanePoint p) const;
    std::optional<int> hitTestEdge(PlanePoint p) const;
    std::optional<int> hitTestColumn(PlanePoint p) const;
    std::optional<int> hitTestProtrusion(PlanePoint p) const;
    static double distanceFromSegment(PlanePoint p, PlanePoint a, PlanePoint b);
    // The four corners P0, P1, P2, P3 of a protrusion in centimetres; none when its wall
    // does not exist or has no length.
    static std::optional<std::array<PlanePoint, 4>> protrusionCorners(const V2Sketch& sketch, int index);
    // The diagonal offered in diagonal mode.
    std::optional<V2Diagonal> currentDiagonalPreview() const;
    // A tap outside sketching mode: column, protrusion, corner (diagonals), wall, or
    // nothing (clears the selection).
    void onTapUp(PlanePoint p);

    // --- gestures ---
    void onScaleStart(PlanePoint focal, int fingers);
    void onScaleUpdate(PlanePoint focal, double scale, int fingers);
    void onScaleEnd();

    // --- drawing ---
    void updateDraftFromLocal(PlanePoint finger);
    void activateDraftFromLocal(PlanePoint finger);
    void cancelDraft();
    void commitDraftEdge();
    void closeContour();
    void mergeCollinearEdges();
    void mergeEdgePair(int i);
    void moveVertexTo(int k, PlanePoint worldCm);
    void activateVertexDrag();
    static double angleDegBetween(PlanePoint a, PlanePoint b);
    static double angleDiffDeg(double a, double b);

    // --- drag lens ---
    bool lensShown() const;
    // The lens card stands at the right while the finger is in the left half.
    bool lensOnRight() const;
    std::vector<LensValue> dragLensValues() const;
    bool twoFingerHintShown() const;

    // --- modes, commands ---
    // Closed with at least 3 walls.
    bool isComplete() const;
    bool canUndo() const;
    void undo();
    void switchMode(V2EditorMode next);
    void onDiagonalsPressed();
    void openDiagonalCarousel(int corner);
    // Clears a selection whose item no longer exists; answers whether one remains.
    bool keepSelectionValid();

    // --- saving ---
    // The save checks, in order: a complete sketch; every wall with a typed length;
    // the typed lengths returning to corner A (within max(1 cm, 0.5 % of the
    // perimeter)); a finite height above 0 (metres).
    static SaveCheck checkSave(const V2Sketch& sketch, std::optional<double> heightMetres);
    // How far the end of the last wall lies from corner A, walking the effective lengths.
    static double closingGapCm(const V2Sketch& sketch);

    // --- state (the screen and the painter read it) ---
    V2Sketch sketch;
    V2EditorMode mode = V2EditorMode::sketching;
    int activeWall = -1;
    std::optional<int> diagonalFrom;
    int diagonalTargetIndex = 0;
    std::optional<V2Selection> selection;
    double zoom = 1.0;
    PlanePoint pan;
    PlanePoint canvasSize; // width, height
    bool viewportReady = false;
    // Canvas pixels along each edge that the screen's overlays cover (the summary
    // header above, the menu at the right): a fit keeps the drawing out of them.
    struct CoveredEdges {
        double top = 0.0;
        double right = 0.0;
        double bottom = 0.0;
        double left = 0.0;
    };
    CoveredEdges coveredEdges;

    bool draftPending = false;
    std::optional<PlanePoint> pressPoint;
    bool drafting = false;
    std::optional<PlanePoint> draftEnd;
    std::optional<double> draftAngle;
    std::optional<double> snapAngle;
    bool closingSnap = false;
    bool vertexHoldPending = false;
    std::optional<int> heldVertex;
    std::optional<PlanePoint> vertexHoldPoint;
    bool vertexDrag = false;
    std::optional<int> draggedVertex;
    bool columnDrag = false;
    std::optional<PlanePoint> columnGrabOffset;
    bool viewportGesture = false;
    double pinchStartZoom = 1.0;
    PlanePoint pinchStartPan;
    PlanePoint pinchStartFocal;
    std::optional<PlanePoint> lensPoint;
    bool coachVisible = false;

    bool holdTimersActive() const;

private:
    void changed();
    void cancelTimers();
    void clearGestureFields();
    void onDraftHold(PlanePoint press);
    void onVertexHold();

    std::unique_ptr<V2HoldTimer> m_draftHoldTimer;
    std::unique_ptr<V2HoldTimer> m_vertexHoldTimer;
    std::chrono::milliseconds m_holdPeriod;
};
