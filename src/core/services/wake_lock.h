#pragma once

#include <memory>

// Keeps the display awake while a long task runs in front of the user. The program
// registers its one in the container; tests hand in a fake that counts the calls.
class WakeLock {
public:
    virtual ~WakeLock() = default;
    // Asks that the screen saver and display sleep stay off; a second call while on
    // changes nothing.
    virtual void enable() = 0;
    // Gives the request back; nothing happens when it is off.
    virtual void disable() = 0;
    virtual bool isEnabled() const = 0;

    // The machine's own: the desktop's screen-saver service over the session bus
    // (org.freedesktop.ScreenSaver Inhibit/UnInhibit) where the build has Qt D-Bus;
    // without it, or without a session bus, a lock that only remembers its state.
    static std::shared_ptr<WakeLock> system();
};
