#pragma once

#include <QString>

// Pins what tests depend on: the time zone (UTC unless a test sets another), the
// locale, and private documents and settings folders instead of the user's own.
namespace TestEnvironment {
void prepareProcess();
void prepareFolders();
// Process-wide services that would reach outside the test: the credential store
// (the real one talks to the user's keyring) and the analytics sink (the real one
// posts to the configured address). Installs an in-memory store and a sink without
// an address; tests that replace either put these back with it.
void installLocalServices();
// Switches the process time zone (an IANA name such as "Europe/Moscow").
void setTimeZone(const char* zone);
// A fresh empty folder that lives until the process ends.
QString freshFolder();
} // namespace TestEnvironment
