/*
 * Resolves a host name with a time limit. lookup() waits for one signal of a LookupAnswer, which
 * startLookup() sets off from two sides: the system's resolver and a timer. The first to call
 * finish() decides the result, and a failed lookup and a time-out both give an empty list.
 */
#include "core/services/network_probe.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoroSignal>

#include <memory>

namespace {
// Carries the lookup's answer, or the time-out's empty one, whichever comes first.
class LookupAnswer : public QObject {
    Q_OBJECT
public:
    void finish(QStringList addresses)
    {
        // The later of the two callbacks ends here, so the signal is emitted at most once.
        if (m_done)
            return;
        m_done = true;
        Q_EMIT finished(addresses);
    }

Q_SIGNALS:
    void finished(QStringList addresses);

private:
    bool m_done = false;
};

void startLookup(LookupAnswer* answer, const QString& host, int timeoutMs)
{
    // `answer` is also the context object of both callbacks, so Qt drops them once it is
    // destroyed; the guarded pointer covers the same case inside the callbacks.
    QPointer<LookupAnswer> target(answer);
    QHostInfo::lookupHost(host, answer, [target](const QHostInfo& info) {
        if (!target)
            return;
        QStringList addresses;
        if (info.error() == QHostInfo::NoError) {
            for (const QHostAddress& address : info.addresses())
                addresses << address.toString();
        }
        target->finish(addresses);
    });
    QTimer::singleShot(timeoutMs, answer, [target] {
        if (target)
            target->finish({});
    });
}
} // namespace

QCoro::Task<QStringList> HostLookupProbe::lookup(QString host)
{
    auto answer = std::make_unique<LookupAnswer>();
    // The wait is set up before the lookup starts, so an early answer finds its listener.
    auto waiting = qCoro(answer.get(), &LookupAnswer::finished);
    startLookup(answer.get(), host, m_timeoutMs);
    const QStringList addresses = co_await std::move(waiting);
    co_return addresses;
}

#include "network_probe.moc"
