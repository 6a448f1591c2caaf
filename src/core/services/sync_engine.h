#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

// One request to the sync engine, named as the engine's event ("SyncAllEvent",
// "SyncPushEvent", …) with the values it carries.
struct SyncRequest {
    QString name;
    QVariantMap values;
};

namespace SyncEvents {
inline constexpr char syncAll[] = "SyncAllEvent";
inline constexpr char syncPush[] = "SyncPushEvent";
inline constexpr char syncSettings[] = "SyncSettingsEvent";
} // namespace SyncEvents

// The sync engine (SyncBloc) as the shell uses it: requests in, its state's name
// and closed flag out. A lookup in the container makes a new engine.
class SyncEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void add(SyncRequest request) = 0;
    // The name of the current state, e.g. "SyncInitial", "SyncLoadingState".
    virtual QString stateName() const = 0;
    virtual bool isClosed() const = 0;
    virtual void close() = 0;

    // A full sync is running: the state is a loading or a progress state.
    bool isBusy() const;

Q_SIGNALS:
    void stateChanged();
    // The handler of a request has ended (successfully or not).
    void requestFinished(const QString& name);
};

// Until the engine exists: every request ends at once without effect.
class IdleSyncEngine : public SyncEngine {
    Q_OBJECT
public:
    using SyncEngine::SyncEngine;
    void add(SyncRequest request) override;
    QString stateName() const override { return QStringLiteral("SyncInitial"); }
    bool isClosed() const override { return m_closed; }
    void close() override { m_closed = true; }

private:
    bool m_closed = false;
};
