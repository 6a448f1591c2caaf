/*
 * Turns a failed attempt into a decision: wait some milliseconds, or give up. The retry loop in
 * the header calls afterFailure() after each failed attempt, sleeps when the answer is not
 * negative, and otherwise throws what giveUp() builds. The lookup check and the batch logging
 * stand apart from that loop and share only the object's services and the log.
 */
#include "bloc/sync/utils/sync_utils.h"

#include "core/services/interface_texts.h"
#include "core/services/network_probe.h"
#include "core/services/random_source.h"
#include "core/services/sleeper.h"
#include "domain/internet_storage/tarvik_repository.h"
#include "ground/dev_log.h"
#include "l10n/app_localizations.h"

#include <cmath>

namespace {
const QString kRetryTag = QStringLiteral("withRetry");
} // namespace

SyncUtils::SyncUtils(Sleeper& sleeper, RandomSource& random, NetworkProbe& probe, QString probeHost)
    : m_sleeper(sleeper)
    , m_random(random)
    , m_probe(probe)
    , m_probeHost(std::move(probeHost))
{
}

// The waits after attempts 1, 2 and 3 are 2000, 4000 and 8000 ms, each plus the random part;
// attempt 4 gives −1. onRetry runs only once a further attempt is certain.
int SyncUtils::afterFailure(int attempt, const std::exception_ptr& error, const RetryCallback& onRetry)
{
    devLog(kRetryTag,
        QStringLiteral("Попытка %1/%2 не удалась: %3").arg(attempt).arg(maxAttempts).arg(syncErrorText(error)));
    if (attempt >= maxAttempts) {
        devLog(kRetryTag, QStringLiteral("Превышено количество попыток"));
        return -1;
    }
    if (!isRetryableError(error)) {
        devLog(kRetryTag, QStringLiteral("Ошибка не подлежит повтору: ") + syncErrorText(error));
        return -1;
    }
    if (onRetry)
        onRetry(attempt, error);
    const int delay
        = int(std::lround(baseDelayMs * std::pow(double(delayFactor), attempt - 1))) + m_random.nextInt(jitterBoundMs);
    // Whole seconds only: a delay of 2999 ms is logged as 2.
    devLog(kRetryTag, QStringLiteral("Ожидание %1 сек перед следующей попыткой").arg(delay / 1000));
    return delay;
}

SyncGaveUpException SyncUtils::giveUp(const std::exception_ptr& last, int attempts)
{
    devLog(kRetryTag, QStringLiteral("Все попытки исчерпаны. Последняя ошибка: ") + syncErrorText(last));
    const auto l = interfaceTexts();
    // The count only when the operation was tried again.
    return SyncGaveUpException(attempts > 1 ? l->sync_gave_up(attempts) : l->sync_gave_up_once(), last, attempts);
}

QCoro::Task<> SyncUtils::sleep(int milliseconds)
{
    co_await m_sleeper.sleep(milliseconds);
}

bool SyncUtils::isRetryableError(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so it is answered first.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const NetworkError& e) {
        switch (e.kind()) {
        case NetworkError::Kind::socket:
        case NetworkError::Kind::timeOut:
            return true;
        case NetworkError::Kind::protocol:
            return e.message().contains(QLatin1Char('5'));
        }
        return false;
    } catch (...) {
        return false;
    }
}

QCoro::Task<bool> SyncUtils::isNetworkAvailable()
{
    QStringList addresses;
    bool failed = false;
    try {
        addresses = co_await m_probe.lookup(m_probeHost);
    } catch (...) {
        failed = true;
    }
    // The emptiness test must precede first(), which needs a non-empty list.
    co_return !failed && !addresses.isEmpty() && !addresses.first().isEmpty();
}

void SyncUtils::logBatchFailure(const std::exception_ptr& error)
{
    devLog(QStringLiteral("SyncUtils"), QStringLiteral("Ошибка обработки элемента в батче: ") + syncErrorText(error));
}
