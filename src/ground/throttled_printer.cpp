/*
 * Queues each line and lets batches out within a character budget. While a timer is pending, add
 * only queues, which keeps the order; drain then takes the next batch and may schedule another.
 */
#include "ground/throttled_printer.h"

#include <QTimer>

ThrottledPrinter::ThrottledPrinter(Print print, qsizetype capacity, std::chrono::milliseconds pause)
    : m_print(std::move(print))
    , m_capacity(capacity)
    , m_pause(pause)
{
}

void ThrottledPrinter::add(const QString& line)
{
    QStringList batch;
    {
        QMutexLocker lock(&m_mutex);
        m_queue.push_back(line);
        if (m_scheduled)
            return;
        // takeBatch needs m_mutex held. Printing waits until the lock is released, so a print
        // function that adds a line does not deadlock.
        batch = takeBatch();
    }
    print(batch);
}

qsizetype ThrottledPrinter::waiting() const
{
    QMutexLocker lock(&m_mutex);
    return qsizetype(m_queue.size());
}

QStringList ThrottledPrinter::takeBatch()
{
    if (m_quiet.isValid() && m_quiet.elapsed() > m_pause.count())
        m_printed = 0;
    QStringList batch;
    // The budget is tested before a line is taken, so the last one may overshoot: with capacity 10
    // and three lines of 8, two go out and the third waits.
    while (m_printed < m_capacity && !m_queue.empty()) {
        m_printed += m_queue.front().size();
        batch << std::move(m_queue.front());
        m_queue.pop_front();
    }
    if (m_queue.empty()) {
        m_quiet.start();
        return batch;
    }
    // The capacity is spent: the rest goes out after the pause, with a full capacity.
    m_scheduled = true;
    m_printed = 0;
    QTimer::singleShot(m_pause, Qt::PreciseTimer, &m_timerContext, [this] { drain(); });
    return batch;
}

void ThrottledPrinter::drain()
{
    QStringList batch;
    {
        QMutexLocker lock(&m_mutex);
        m_scheduled = false;
        batch = takeBatch();
    }
    print(batch);
}

void ThrottledPrinter::print(const QStringList& lines) const
{
    for (const QString& line : lines)
        m_print(line);
}
