#pragma once

#include <QString>

// The two kinds of conversation with the assistant: the user's projects and their
// estimates, or the works catalogue.
enum class AiMode { estimate, works };

// The text that names the mode in a chat request and in the log; the server knows
// exactly these two.
inline QString aiModeWireText(AiMode mode)
{
    return mode == AiMode::works ? QStringLiteral("works") : QStringLiteral("estimate");
}
