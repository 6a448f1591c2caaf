#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>

// Hands lines to a printer at a bounded rate, so that a burst of long lines (an
// assistant exchange with its payloads) does not flood the console: lines go out at
// once until `capacity` characters went out; the rest wait, in order, and go out a
// `pause` later, `capacity` characters at a time. A quiet spell longer than `pause`
// frees the whole capacity again. Lines may be added from any thread; the waiting
// ones go out on the thread that made the printer (it needs an event loop).
class ThrottledPrinter {
public:
    using Print = std::function<void(const QString& line)>;

    static constexpr qsizetype kCapacity = 12 * 1024;
    static constexpr std::chrono::milliseconds kPause {1000};

    explicit ThrottledPrinter(Print print, qsizetype capacity = kCapacity, std::chrono::milliseconds pause = kPause);
    ThrottledPrinter(const ThrottledPrinter&) = delete;
    ThrottledPrinter& operator=(const ThrottledPrinter&) = delete;

    void add(const QString& line);
    // The lines that wait for the next pause to end.
    qsizetype waiting() const;

private:
    // Takes the lines that may go out now; schedules the rest.
    QStringList takeBatch();
    void drain();
    void print(const QStringList& lines) const;

    Print m_print;
    const qsizetype m_capacity;
    const std::chrono::milliseconds m_pause;
    QObject m_timerContext; // ends the pending timer with the printer
    mutable QMutex m_mutex;
    std::deque<QString> m_queue;
    qsizetype m_printed = 0;
    bool m_scheduled = false;
    QElapsedTimer m_quiet;
};
