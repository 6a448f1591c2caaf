#include "core/services/wake_lock.h"

#include "ground/dev_log.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <optional>

#ifdef TARVIK_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {

const QString kWakeLockTag = QStringLiteral("WakeLock");

#ifdef TARVIK_HAVE_DBUS
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// Inhibits the screen saver for as long as it holds the cookie the service gave. The
// calls do not wait on the interface thread: the cookie arrives later, and a lock given
// back (or gone) before it came returns it at once.
class ScreenSaverWakeLock : public WakeLock {
public:
    ~ScreenSaverWakeLock() override { disable(); }

    void enable() override
    {
        if (m_state->enabled)
            return;
        m_state->enabled = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            devLog(kWakeLockTag, QStringLiteral("no session bus: the display may go to sleep"));
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        call << QCoreApplication::applicationName() << QStringLiteral("Updating prices");
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            [state = m_state, request = ++m_state->requests](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<uint> reply = *done;
                if (reply.isError()) {
                    devLog(kWakeLockTag, QStringLiteral("screen saver not inhibited: ") + reply.error().message());
                    return;
                }
                if (state->enabled && request == state->requests)
                    state->cookie = reply.value();
                else
                    unInhibit(reply.value());
            });
    }

    void disable() override
    {
        if (!m_state->enabled)
            return;
        m_state->enabled = false;
        if (m_state->cookie)
            unInhibit(*m_state->cookie);
        m_state->cookie.reset();
    }

    bool isEnabled() const override { return m_state->enabled; }

private:
    struct State {
        bool enabled = false;
        int requests = 0; // the newest Inhibit sent; an older answer is given back
        std::optional<uint> cookie;
    };

    static void unInhibit(uint cookie)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
        call << cookie;
        QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
#else
// This build has no D-Bus: the display follows the desktop's own settings.
class ScreenSaverWakeLock : public WakeLock {
public:
    void enable() override { m_enabled = true; }
    void disable() override { m_enabled = false; }
    bool isEnabled() const override { return m_enabled; }

private:
    bool m_enabled = false;
};
#endif

} // namespace

std::shared_ptr<WakeLock> WakeLock::system()
{
    return std::make_shared<ScreenSaverWakeLock>();
}
