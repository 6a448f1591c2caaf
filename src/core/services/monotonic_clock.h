#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// Time that only moves forward, for spacing requests apart: setting the wall clock
// back or forth does not move it. Tests move it by hand.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual qint64 elapsedMs() const = 0;
};

class SteadyClock : public MonotonicClock {
public:
    SteadyClock() { m_timer.start(); }
    qint64 elapsedMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

class ManualMonotonicClock : public MonotonicClock {
public:
    qint64 elapsedMs() const override { return m_ms; }
    void advance(qint64 ms) { m_ms += ms; }

private:
    qint64 m_ms = 0;
};
