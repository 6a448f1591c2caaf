/*
 * Slows down repeated tries per key, in memory only, with times passed in by the caller. Two kinds
 * of rule share the entries: a Backoff makes waits grow with failures, a Quota allows a number of
 * takes per period. waitMs() answers 0 when a try may go ahead; begin() and finish() bracket a try
 * while it is checked, and fail() or forget() records how it ended.
 */
#include "attempt_limits.h"

#include <algorithm>

namespace {
// Above this many keys, those with nothing left to remember are dropped.
constexpr qsizetype kPruneAbove = 4096;
} // namespace

AttemptLimits::Entry& AttemptLimits::entry(const QString& key, qint64 nowMs)
{
    // Only a new key can trigger the full scan, so known keys stay cheap.
    if (m_entries.size() > kPruneAbove && !m_entries.contains(key))
        prune(nowMs);
    return m_entries[key];
}

void AttemptLimits::prune(qint64 nowMs)
{
    m_entries.removeIf([nowMs](const QHash<QString, Entry>::iterator& it) {
        const Entry& e = it.value();
        return e.open == 0 && e.blockedUntilMs <= nowMs && e.forgetAtMs <= nowMs;
    });
}

qint64 AttemptLimits::waitMs(const QString& key, const Backoff& rule, qint64 nowMs)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return 0;
    Entry& e = it.value();
    if (e.open == 0 && e.blockedUntilMs <= nowMs && e.forgetAtMs <= nowMs) {
        m_entries.erase(it);
        return 0;
    }
    if (e.blockedUntilMs > nowMs)
        return e.blockedUntilMs - nowMs;
    // Tries still open count as if they had failed: with 5 free failures, 3 failed and 2 open
    // already make the next one wait. Otherwise parallel tries could all pass before the first
    // failure is recorded.
    if (e.open > 0 && e.failures + e.open >= rule.freeFailures)
        return rule.firstWaitMs;
    return 0;
}

void AttemptLimits::fail(const QString& key, const Backoff& rule, qint64 nowMs)
{
    Entry& e = entry(key, nowMs);
    if (e.forgetAtMs <= nowMs && e.blockedUntilMs <= nowMs)
        e.failures = 0;
    ++e.failures;
    e.forgetAtMs = nowMs + rule.forgetAfterMs;
    // With 5 free failures and a first wait of 1000 ms, the 6th failure blocks for 1000 ms and the
    // 8th for 4000.
    const int over = e.failures - rule.freeFailures;
    if (over > 0) {
        // 1, 2, 4, … times the first wait; the shift stays far below overflow.
        const qint64 wait = std::min(rule.maxWaitMs, rule.firstWaitMs << std::min(over - 1, 30));
        e.blockedUntilMs = nowMs + wait;
    }
}

void AttemptLimits::begin(const QString& key)
{
    ++m_entries[key].open;
}

void AttemptLimits::finish(const QString& key)
{
    auto it = m_entries.find(key);
    if (it != m_entries.end() && it->open > 0)
        --it->open;
}

void AttemptLimits::forget(const QString& key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    // Tries still being checked keep their count.
    const int open = it->open;
    if (open == 0) {
        m_entries.erase(it);
        return;
    }
    *it = Entry {};
    it->open = open;
}

qint64 AttemptLimits::waitMs(const QString& key, const Quota& quota, qint64 nowMs)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return 0;
    QList<qint64>& taken = it->taken;
    taken.removeIf([&](qint64 at) { return at + quota.periodMs <= nowMs; });
    if (taken.size() < quota.count)
        return 0;
    // Takes are appended in time order, so the front leaves the period first. quota.count must be
    // at least 1, or an empty list could get here.
    return taken.front() + quota.periodMs - nowMs;
}

void AttemptLimits::take(const QString& key, const Quota& quota, qint64 nowMs)
{
    Entry& e = entry(key, nowMs);
    e.taken.append(nowMs);
    e.forgetAtMs = std::max(e.forgetAtMs, nowMs + quota.periodMs);
}

QString AttemptLimits::retryText(qint64 waitMs)
{
    const qint64 seconds = std::max<qint64>(1, (waitMs + 999) / 1000);
    if (seconds < 120)
        return QStringLiteral("Повторите через %1 с.").arg(seconds);
    return QStringLiteral("Повторите через %1 мин.").arg((seconds + 59) / 60);
}
