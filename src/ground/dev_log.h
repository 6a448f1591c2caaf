#pragma once

#include <QString>

// One line in the developer log: "[tag] text", under the logging category of the
// given log name (for example "SYNC"); without a log name the category is "tarvik".
// Never pass a token or password here unmasked: use maskSecret().
void devLog(const QString& tag, const QString& text, const QString& logName = {});

// "abcd…wxyz"-style mask for secrets that a log line would otherwise show; a secret
// shorter than 16 characters is shown as "***" only.
QString maskSecret(const QString& secret);
