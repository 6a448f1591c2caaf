#pragma once

#include <QString>

// Random version-4 uuids in their 36-character lower-case form.
namespace UuidGenerator {
QString v4();
}
