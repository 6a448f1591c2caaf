#pragma once

#include <QString>

#include <optional>

// One line of the assistant's diagnostic log: "[AI] ", the time of day to the
// millisecond, a space and the text, then " | " and the data when given.
void aiLog(const QString& text, const std::optional<QString>& data = std::nullopt);
