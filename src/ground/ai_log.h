#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>

// The assistant's diagnostic log. Each call writes one line: "[AI] ", the local time
// of day to the millisecond, a space and the event, then " | " and the payload's text
// when a payload is given. A payload map is written as compact JSON (non-ASCII as it
// is); a payload text longer than kAiLogPayloadLimit characters is cut to its start
// followed by "…(+<cut> симв.)". Lines longer than kAiLogWrapWidth characters are
// printed in pieces of at most that width, broken at a blank where one is near. The
// pieces reach the developer log through a ThrottledPrinter: a burst beyond its
// capacity waits for the next second rather than flooding the console.
// Never pass a token here.
inline constexpr int kAiLogPayloadLimit = 1500;
inline constexpr int kAiLogWrapWidth = 1024;

void aiLog(const QString& event);
void aiLog(const QString& event, const QString& payload);
void aiLog(const QString& event, const nlohmann::ordered_json& payload);

// The payload as the line shows it: cut as said above.
QString aiLogPayloadText(const QString& payload);
// A map's text: JSON, or, when it cannot be encoded (text that is not UTF-8), its
// plain "{key: value, …}" form.
QString aiLogMapText(const nlohmann::ordered_json& map);

// Every piece also goes to the sink while one is set, as it is logged (before the
// console's throttle); tests read the log through it. An empty function removes it.
using AiLogSink = std::function<void(const QString& piece)>;
void setAiLogSinkForTests(AiLogSink sink);
