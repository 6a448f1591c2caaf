/*
 * Resizes one wall to a typed length by moving its corners, or the walls next to it, through the
 * ComplexWorker. In the case names "first" is the wall before and "second" the wall after; run()
 * reads their locks and picks the case. A case finds a new corner on the wall's own line, on a
 * neighbour's line, or where two circles cross, then slides that corner or moves the neighbour
 * through it. The start, end, line and circles kept here are a snapshot, so cases that move one
 * corner after the other call initActive() between the steps.
 */
#include "core/complex/wall_mover.h"

#include "core/complex/complex_worker.h"

#include <cmath>

namespace {

// The first point when strictly nearer x, else the second.
std::optional<PlanePoint> nearer(const std::optional<std::vector<PlanePoint>>& points, PlanePoint x)
{
    // Unless the circles cross at two points there is no corner to choose, and the callers then
    // leave the corner in place.
    if (!points || points->size() != 2)
        return std::nullopt;
    const auto& p = *points;
    return Line::distance(p[0], x) < Line::distance(p[1], x) ? p[0] : p[1];
}

PlanePoint nearer(const std::array<PlanePoint, 2>& p, PlanePoint x)
{
    return Line::distance(p[0], x) < Line::distance(p[1], x) ? p[0] : p[1];
}

} // namespace

// The neighbours are read through the parameter because m_worker is declared last and is not bound
// yet at that point.
WallMover::WallMover(ComplexWorker& worker, qint64 wallId, double lengthCm)
    : wallId(wallId)
    , length(lengthCm)
    , prevWall(worker.wallBefore(wallId))
    , nextWall(worker.wallAfter(wallId))
    , m_worker(worker)
{
    initActive();
}

// Must run again after a corner has moved: the second step of a case measures from start, end and
// the circles, which would otherwise still describe the wall before the first step.
void WallMover::initActive()
{
    const auto [s, e] = m_worker.getPointsObjectsByWallId(wallId);
    start = s;
    end = e;
    center = (s + e) / 2.0;
    line = Line(s, e);
    circleStart = Circle(s, length);
    circleEnd = Circle(e, length);
    circleCenter = Circle(center, length / 2.0);
}

bool WallMover::lengthLock(qint64 wall) const
{
    return m_worker.isWallLengthLock(wall);
}

bool WallMover::positionLock(qint64 wall) const
{
    return m_worker.isWallPositionLock(wall);
}

qint64 WallMover::prevPrev() const
{
    return m_worker.wallBefore(prevWall);
}

qint64 WallMover::nextNext() const
{
    return m_worker.wallAfter(nextWall);
}

void WallMover::slideStart(PlanePoint to)
{
    // The other corner is read from the worker and not from the snapshot, so a stale `end` is
    // never written back.
    m_worker.setPoints(wallId, to, m_worker.getPointsObjectsByWallId(wallId).second);
}

void WallMover::slideEnd(PlanePoint to)
{
    m_worker.setPoints(wallId, m_worker.getPointsObjectsByWallId(wallId).first, to);
}

void WallMover::moveWall(qint64 wall, PlanePoint through)
{
    m_worker.getLines(wall);
    m_worker.moveWallToPoint(wall, through);
}

PlanePoint WallMover::prevStart() const
{
    return m_worker.getPointsObjectsByWallId(prevWall).first;
}

PlanePoint WallMover::nextEnd() const
{
    return m_worker.getPointsObjectsByWallId(nextWall).second;
}

PlanePoint WallMover::foot(qint64 wall, PlanePoint p) const
{
    const Line wallLine = m_worker.getLineByWallId(wall);
    return wallLine.getIntersectionPoint(wallLine.getPerpendicularLine(p));
}

void WallMover::run()
{
    const bool pLength = lengthLock(prevWall);
    const bool pPosition = positionLock(prevWall);
    const bool nLength = lengthLock(nextWall);
    const bool nPosition = positionLock(nextWall);
    const bool pFree = !pLength && !pPosition;
    const bool nFree = !nLength && !nPosition;
    const bool pBlocked = pLength && pPosition;
    const bool nBlocked = nLength && nPosition;
    // The order of the tests matters. Once the free cases are gone, each neighbour has at least
    // one lock, so the later branches test just what tells them apart. With both neighbours fully
    // locked, the pBlocked && nLength branch is the one taken; the plain pBlocked branch is left
    // with a next wall locked in position alone.
    if (pFree && nFree)
        firstOpenSecondOpen();
    else if (pFree)
        firstOpenSecondBlock();
    else if (nFree)
        firstBlockedSecondOpen();
    else if (pBlocked && nLength)
        firstBlockedSecondLength();
    else if (pBlocked)
        firstBlockedSecondPosition();
    else if (pLength && nBlocked)
        firstLengthSecondBlocked();
    else if (nBlocked)
        firstPositionSecondBlocked();
    else if (pLength && nLength)
        firstLengthSecondLength();
    else if (pLength)
        firstLengthSecondPosition();
    else if (nLength)
        firstPositionSecondLength();
    else
        firstPositionSecondPosition();
}

// Shares the change between both ends about the centre: a wall from 0 to 400 typed as 300 gets
// corners at 50 and 350. The code takes the first point as the start's side.
void WallMover::firstOpenSecondOpen()
{
    const auto halves = line->getPointsOnLine(center, length / 2.0);
    const PlanePoint newStart = halves[0];
    const PlanePoint newEnd = halves[1];
    const bool ppLocked = lengthLock(prevPrev());
    const bool nnLocked = lengthLock(nextNext());
    // A length lock on the wall beyond a neighbour decides how that neighbour follows: with the
    // lock only the shared corner slides, without it the whole neighbour is moved through the new
    // corner.
    if (ppLocked && nnLocked) {
        m_worker.setPoints(wallId, newStart, newEnd);
    } else if (ppLocked) {
        slideStart(newStart);
        moveWall(nextWall, newEnd);
    } else if (nnLocked) {
        slideEnd(newEnd);
        moveWall(prevWall, newStart);
    } else {
        moveWall(prevWall, newStart);
        moveWall(nextWall, newEnd);
    }
}

// The end stays and the start takes up the whole change. This serves a next wall with either lock
// or both, since nothing on that side moves.
void WallMover::firstOpenSecondBlock()
{
    const PlanePoint newStart = line->getPointsOnLine(end, length)[0];
    if (lengthLock(prevPrev()))
        slideStart(newStart);
    else
        moveWall(prevWall, newStart);
}

void WallMover::firstBlockedSecondOpen()
{
    // Both directions from start are candidates. For a wall from 0 to 400 typed as 300 they are
    // −300 and 300, and the one nearer the old end keeps the wall pointing the same way.
    const PlanePoint newEnd = nearer(line->getPointsOnLine(start, length), end);
    if (lengthLock(nextNext()))
        slideEnd(newEnd);
    else
        moveWall(nextWall, newEnd);
}

void WallMover::firstBlockedSecondLength()
{
    // When the wall beyond has no length lock, the next wall can be moved as a whole, so the open
    // case does the work.
    if (!lengthLock(nextNext())) {
        firstBlockedSecondOpen();
        return;
    }
    const PlanePoint far = nextEnd();
    // The end must be the typed length from start and keep the next wall's length from its far
    // corner. With start (0,0), end (400,0) and far (400,300), a typed 300 gives crossing circles,
    // as 300 + 300 exceeds the 500 between the centres; a typed 100 does not reach, and the end
    // stays.
    const auto newEnd = nearer(circleStart->getIntersectionPoints(Circle(far, Line::distance(end, far))), end);
    if (newEnd)
        slideEnd(*newEnd);
}

void WallMover::firstBlockedSecondPosition()
{
    const PlanePoint f = foot(nextWall, start);
    const double d = Line::distance(start, f);
    if (d < length)
        slideEnd(m_worker.getLineByWallId(nextWall).getPointsOnLine(f, std::sqrt(length * length - d * d))[0]);
}

// Mirror of firstBlockedSecondLength: the end is fixed and the start sought on the circles around
// the end and the previous wall's far corner.
void WallMover::firstLengthSecondBlocked()
{
    if (!lengthLock(prevPrev())) {
        firstOpenSecondBlock();
        return;
    }
    const PlanePoint far = prevStart();
    const auto newStart = nearer(circleEnd->getIntersectionPoints(Circle(far, Line::distance(start, far))), start);
    if (newStart)
        slideStart(*newStart);
}

// Mirror of firstBlockedSecondPosition, sliding the start along the previous wall's line with the
// end fixed.
void WallMover::firstPositionSecondBlocked()
{
    const PlanePoint f = foot(prevWall, end);
    const double d = Line::distance(end, f);
    if (d < length)
        slideStart(m_worker.getLineByWallId(prevWall).getPointsOnLine(f, std::sqrt(length * length - d * d))[0]);
}

void WallMover::firstLengthSecondLength()
{
    if (!lengthLock(prevPrev())) {
        firstOpenSecondLength();
        return;
    }
    const PlanePoint far = prevStart();
    // The first step puts the start half the typed length from the old centre while keeping the
    // previous wall's length.
    const auto newStart = nearer(circleCenter->getIntersectionPoints(Circle(far, Line::distance(start, far))), start);
    if (newStart)
        slideStart(*newStart);
    initActive();
    // The second step measures the full length from the start just placed, so the end makes up
    // whatever the first step left.
    firstBlockedSecondLength();
}

void WallMover::firstOpenSecondLength()
{
    if (!lengthLock(nextNext())) {
        firstOpenSecondOpen();
        return;
    }
    const PlanePoint newStart = line->getPointsOnLine(center, length / 2.0)[0];
    if (lengthLock(prevPrev()))
        slideStart(newStart);
    else
        moveWall(prevWall, newStart);
    // The start has moved, and circleStart must be centred on it before the end is sought.
    initActive();
    firstBlockedSecondLength();
}

// The end goes first, along the next wall's line, and the start second. The typed length is set by
// the second step, on a circle around the moved end, with the previous wall's length kept by the
// other circle.
void WallMover::firstLengthSecondPosition()
{
    if (!lengthLock(prevPrev())) {
        firstOpenSecondPosition();
        return;
    }
    const double half = length / 2.0;
    const PlanePoint f = foot(nextWall, start);
    const double d = Line::distance(start, f);
    if (d < half)
        slideEnd(m_worker.getLineByWallId(nextWall).getPointsOnLine(f, std::sqrt(half * half - d * d))[0]);
    initActive();
    const PlanePoint far = prevStart();
    const auto newStart
        = nearer(Circle(end, length).getIntersectionPoints(Circle(far, Line::distance(start, far))), start);
    if (newStart)
        slideStart(*newStart);
}

void WallMover::firstOpenSecondPosition()
{
    const PlanePoint newStart = line->getPointsOnLine(center, length / 2.0)[0];
    if (lengthLock(prevPrev()))
        slideStart(newStart);
    else
        moveWall(prevWall, newStart);
    // firstBlockedSecondPosition measures from `start`, so the new corner has to be read back
    // first.
    initActive();
    firstBlockedSecondPosition();
}

// Mirror of firstLengthSecondPosition: the start slides along the previous wall's line, then the
// end is sought on circles around the new start and the next wall's far corner.
void WallMover::firstPositionSecondLength()
{
    if (!lengthLock(nextNext())) {
        firstPositionSecondOpen();
        return;
    }
    const double half = length / 2.0;
    const PlanePoint f = foot(prevWall, end);
    const double d = Line::distance(end, f);
    if (d < half)
        slideStart(m_worker.getLineByWallId(prevWall).getPointsOnLine(f, std::sqrt(half * half - d * d))[0]);
    initActive();
    const PlanePoint far = nextEnd();
    const auto newEnd = nearer(Circle(start, length).getIntersectionPoints(Circle(far, Line::distance(end, far))), end);
    if (newEnd)
        slideEnd(*newEnd);
}

void WallMover::firstPositionSecondOpen()
{
    const PlanePoint newEnd = nearer(line->getPointsOnLine(center, length / 2.0), end);
    if (lengthLock(nextNext()))
        slideEnd(newEnd);
    else
        moveWall(nextWall, newEnd);
    // The end has moved, and the case that follows fits the start to it along the previous wall's
    // line.
    initActive();
    firstPositionSecondBlocked();
}

void WallMover::firstPositionSecondPosition()
{
    const double half = length / 2.0;
    const PlanePoint f = foot(prevWall, end);
    const double d = Line::distance(end, f);
    if (d < half)
        slideStart(m_worker.getLineByWallId(prevWall).getPointsOnLine(f, std::sqrt(half * half - d * d))[0]);
    initActive();
    // This foot is taken after initActive() so that it belongs to the new start; the end then gets
    // the full length from there.
    const PlanePoint f2 = foot(nextWall, start);
    const double d2 = Line::distance(start, f2);
    if (d2 < length)
        slideEnd(m_worker.getLineByWallId(nextWall).getPointsOnLine(f2, std::sqrt(length * length - d2 * d2))[0]);
}
