/*
 * Suspends the awaiting coroutine on a timer; a negative wait becomes zero.
 */
#include "core/services/sleeper.h"

#include <QCoroTimer>

#include <chrono>

QCoro::Task<> TimerSleeper::sleep(int milliseconds)
{
    const std::chrono::milliseconds span(milliseconds > 0 ? milliseconds : 0);
    co_await QCoro::sleepFor(span);
}
