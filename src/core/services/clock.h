#pragma once

#include <QDateTime>

// The time of day as the program sees it; tests pin it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The local hour, 0 to 23.
    int currentHour() const { return now().time().hour(); }
    // Today's date: what a new document or a date field starts from.
    QDate today() const { return now().date(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Always the same moment (tests).
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime moment)
        : m_moment(std::move(moment))
    {
    }
    QDateTime now() const override { return m_moment; }
    void set(QDateTime moment) { m_moment = std::move(moment); }

private:
    QDateTime m_moment;
};
