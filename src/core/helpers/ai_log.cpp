/*
 * Builds one line and hands it to devLog; data that is present but empty still adds the separator.
 */
#include "core/helpers/ai_log.h"

#include "ground/dev_log.h"

#include <QTime>

void aiLog(const QString& text, const std::optional<QString>& data)
{
    QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') + text;
    if (data)
        line += QStringLiteral(" | ") + *data;
    devLog(QStringLiteral("AI"), line, QStringLiteral("AI"));
}
