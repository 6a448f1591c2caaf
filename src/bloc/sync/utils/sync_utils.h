#pragma once

#include "bloc/sync/bloc/sync_exception.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class NetworkProbe;
class RandomSource;
class Sleeper;

// The retry rule, the network probe and the chunked runner that every sync operation
// runs inside. Waits and random numbers come from the seams handed in, so a test runs
// the whole retry chain at once.
class SyncUtils {
public:
    static constexpr int maxAttempts = 4;
    static constexpr int baseDelayMs = 2000;
    static constexpr int delayFactor = 2;
    static constexpr int jitterBoundMs = 1000; // a random 0 to 999 ms is added
    static constexpr int batchSize = 5;
    static constexpr int batchPauseMs = 100;

    // Called with the number of the attempt that failed (1 to 3) and its error, before
    // the wait that precedes the next attempt.
    using RetryCallback = std::function<void(int attempt, std::exception_ptr error)>;
    using Progress = std::function<void(int done, int total)>;

    // probeHost: the host whose name lookup tells that the network is reachable.
    SyncUtils(Sleeper& sleeper, RandomSource& random, NetworkProbe& probe, QString probeHost);

    // Runs the operation up to 4 times, waiting 2^(n−1) × 2 s plus up to 999 ms after a
    // retryable failure of attempt n; an error that is not retryable ends at once.
    // Fails with a SyncGaveUpException saying sync_gave_up ("Операция не удалась, попыток: 4"),
    // or sync_gave_up_once ("Операция не удалась") when no attempt followed the first,
    // with the number of attempts made and the last error.
    template <typename T>
    QCoro::Task<T> withRetry(std::function<QCoro::Task<T>()> operation, RetryCallback onRetry)
    {
        std::exception_ptr last;
        int made = 0;
        for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
            made = attempt;
            std::exception_ptr error;
            try {
                if constexpr (std::is_void_v<T>) {
                    co_await operation();
                    co_return;
                } else {
                    T result = co_await operation();
                    co_return result;
                }
            } catch (...) {
                error = std::current_exception();
            }
            last = error;
            const int delay = afterFailure(attempt, error, onRetry);
            if (delay < 0)
                break;
            co_await sleep(delay);
        }
        throw giveUp(last, made);
    }

    // Network failures are retried: a socket failure, a time-out, and a broken HTTP
    // exchange whose message has a "5" in it. A refusal with a status, a parse error,
    // a state error and every SyncException are not.
    static bool isRetryableError(const std::exception_ptr& error);

    // True when the probe host resolves to at least one address whose first one has a
    // non-empty raw form; every failure of the lookup is false.
    QCoro::Task<bool> isNetworkAvailable();

    // Runs the process on every item, up to 5 at a time, with a pause of 100 ms between
    // chunks; reports (items done, items in all) after each chunk and returns the items
    // whose processing did not fail, in the order they finished.
    template <typename Item>
    QCoro::Task<QList<Item>> processBatch(
        QList<Item> items, std::function<QCoro::Task<>(Item)> process, Progress onProgress)
    {
        auto done = std::make_shared<QList<Item>>();
        for (qsizetype offset = 0; offset < items.size(); offset += batchSize) {
            std::vector<QCoro::Task<>> running;
            const qsizetype end = std::min<qsizetype>(offset + batchSize, items.size());
            for (qsizetype i = offset; i < end; ++i)
                running.push_back(runOne<Item>(items.at(i), process, done));
            for (QCoro::Task<>& task : running)
                co_await std::move(task);
            if (onProgress)
                onProgress(int(done->size()), int(items.size()));
            if (end < items.size())
                co_await sleep(batchPauseMs);
        }
        QList<Item> result = *done;
        co_return result;
    }

private:
    // Logs the failure of attempt n and answers the wait before the next attempt, or
    // −1 when the rule gives up.
    int afterFailure(int attempt, const std::exception_ptr& error, const RetryCallback& onRetry);
    static SyncGaveUpException giveUp(const std::exception_ptr& last, int attempts);
    QCoro::Task<> sleep(int milliseconds);
    static void logBatchFailure(const std::exception_ptr& error);

    template <typename Item>
    static QCoro::Task<> runOne(
        Item item, std::function<QCoro::Task<>(Item)> process, std::shared_ptr<QList<Item>> done)
    {
        std::exception_ptr error;
        try {
            co_await process(item);
        } catch (...) {
            error = std::current_exception();
        }
        if (error)
            logBatchFailure(error);
        else
            done->append(item);
    }

    Sleeper& m_sleeper;
    RandomSource& m_random;
    NetworkProbe& m_probe;
    QString m_probeHost;
};
