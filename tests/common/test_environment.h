#pragma once

#include <QString>

// Pins what tests depend on: the time zone (UTC unless a test sets another), the
// locale, and private documents and settings folders instead of the user's own.
namespace TestEnvironment {
void prepareProcess();
void prepareFolders();
// Switches the process time zone (an IANA name such as "Europe/Moscow").
void setTimeZone(const char* zone);
// A fresh empty folder that lives until the process ends.
QString freshFolder();
} // namespace TestEnvironment
