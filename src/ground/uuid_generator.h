#pragma once

#include <QString>

#include <optional>

// Random version-4 uuids in their 36-character lower-case form.
namespace UuidGenerator {
QString v4();
// Gives a record without a uuid (absent or empty) a new one; true when it did.
bool ensure(std::optional<QString>& uuid);
bool ensure(QString& uuid);
} // namespace UuidGenerator
