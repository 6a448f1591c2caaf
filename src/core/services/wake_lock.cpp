#include "core/services/wake_lock.h"

#include "ground/dev_log.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

#ifdef TARVIK_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#endif

namespace {

const QString kTag = QStringLiteral("WakeLock");

#ifdef TARVIK_HAVE_DBUS
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// Inhibits the screen saver for as long as it holds the cookie the service gave.
class ScreenSaverWakeLock : public WakeLock {
public:
    ~ScreenSaverWakeLock() override { disable(); }

    void enable() override
    {
        if (m_enabled)
            return;
        m_enabled = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            devLog(kTag, QStringLiteral("no session bus: the display may go to sleep"));
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
        call << QCoreApplication::applicationName() << QStringLiteral("Updating prices");
        // A short wait: the service answers at once or not at all.
        const QDBusReply<uint> reply = bus.call(call, QDBus::Block, 2000);
        if (reply.isValid())
            m_cookie = reply.value();
        else
            devLog(kTag, QStringLiteral("screen saver not inhibited: ") + reply.error().message());
    }

    void disable() override
    {
        if (!m_enabled)
            return;
        m_enabled = false;
        if (!m_cookie)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
        call << *m_cookie;
        m_cookie.reset();
        QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
    }

    bool isEnabled() const override { return m_enabled; }

private:
    bool m_enabled = false;
    std::optional<uint> m_cookie;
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
