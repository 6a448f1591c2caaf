#pragma once

#include "ground/circle.h"
#include "ground/line.h"

#include <QtGlobal>

#include <optional>

class ComplexWorker;

// Gives one wall a typed length, keeping locked neighbours' lengths or lines: the
// case is chosen from the locks of the walls before (P) and after (N) the wall,
// and of the walls beyond them (PP, NN). Line errors propagate to the caller.
class WallMover {
public:
    WallMover(ComplexWorker& worker, qint64 wallId, double lengthCm);

    void initActive();
    // Picks and runs the case for the neighbours' locks.
    void run();

    void firstOpenSecondOpen();
    void firstOpenSecondBlock();
    void firstBlockedSecondOpen();
    void firstBlockedSecondLength();
    void firstBlockedSecondPosition();
    void firstLengthSecondBlocked();
    void firstPositionSecondBlocked();
    void firstLengthSecondLength();
    void firstLengthSecondPosition();
    void firstPositionSecondLength();
    void firstPositionSecondPosition();
    void firstOpenSecondLength();
    void firstOpenSecondPosition();
    void firstPositionSecondOpen();

    qint64 wallId;
    double length;
    qint64 prevWall;
    qint64 nextWall;
    PlanePoint start;
    PlanePoint end;
    PlanePoint center;
    std::optional<Line> line;
    std::optional<Circle> circleStart;
    std::optional<Circle> circleEnd;
    std::optional<Circle> circleCenter;

private:
    ComplexWorker& m_worker;

    bool lengthLock(qint64 wall) const;
    bool positionLock(qint64 wall) const;
    qint64 prevPrev() const;
    qint64 nextNext() const;
    void slideStart(PlanePoint to);
    void slideEnd(PlanePoint to);
    void moveWall(qint64 wall, PlanePoint through);
    PlanePoint prevStart() const;
    PlanePoint nextEnd() const;
    // Foot of the perpendicular from p on the wall's line.
    PlanePoint foot(qint64 wall, PlanePoint p) const;
};
