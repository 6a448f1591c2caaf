#pragma once

#include <QCoroTask>

// Waits that a test can skip: the retry rule's pauses and the batch runner's gaps.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual QCoro::Task<> sleep(int milliseconds) = 0;
};

// Waits on a timer, leaving the event loop running.
class TimerSleeper : public Sleeper {
public:
    QCoro::Task<> sleep(int milliseconds) override;
};
