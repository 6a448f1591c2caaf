#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

// The name lookup that tells whether the network is reachable before a sync.
class NetworkProbe {
public:
    virtual ~NetworkProbe() = default;
    // The raw forms of the addresses the host name resolves to (empty when none);
    // may raise on a failed lookup.
    virtual QCoro::Task<QStringList> lookup(QString host) = 0;
};

// The system's name lookup. A lookup that has not answered after the time-out counts
// as no address, so a hanging resolver cannot hold a sync in its loading state.
class HostLookupProbe : public NetworkProbe {
public:
    explicit HostLookupProbe(int timeoutMs)
        : m_timeoutMs(timeoutMs)
    {
    }
    QCoro::Task<QStringList> lookup(QString host) override;

private:
    int m_timeoutMs;
};
