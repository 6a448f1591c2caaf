#pragma once

#include "injection/app_container.h"

#include <QString>

// Pins what tests depend on: the time zone (UTC unless a test sets another), the
// locale, and private documents and settings folders instead of the user's own.
namespace TestEnvironment {
// The environment settings of every outside address the program calls (analytics
// has none by default), and the
// address they all get in tests: a closed port on 127.0.0.1.
inline constexpr const char* kOutsideAddressNames[] = {"TARVIK_SERVER_URL", "TARVIK_RETAILER_URL",
    "TARVIK_RETAILER_CDN_URL", "TARVIK_PARTNER_URL", "TARVIK_UPDATE_FEED_URL"};
inline constexpr const char* kClosedAddress = "http://127.0.0.1:9";
void prepareProcess();
void prepareFolders();
// Services for a container of the test's own that reach nothing outside the test:
// a database provider over a fresh copy of the seed database (opened on first use),
// a preference store on a fresh private file, an in-memory credential store, an
// analytics sink without an address, a save dialog that answers "cancelled" and a
// clock pinned at noon on 2024-03-09 (UTC).
PlatformServices fakeServices();
// Switches the process time zone (an IANA name such as "Europe/Moscow").
void setTimeZone(const char* zone);
// A fresh empty folder that lives until the process ends.
QString freshFolder();
} // namespace TestEnvironment
