/*
 * Asks for one existing file through a blocking dialog, so the coroutine never suspends.
 */
#include "ui/services/qt_open_file_dialog.h"

#include <QFileDialog>

QCoro::Task<std::optional<QString>> QtOpenFileDialog::chooseOpenPath(QString title, QStringList suffixes)
{
    QStringList patterns;
    for (const QString& suffix : suffixes)
        patterns << QStringLiteral("*.") + suffix;
    // Suffixes "csv" and "txt" give "(*.csv *.txt)"; an empty list gives no filter.
    const QString filter = patterns.isEmpty() ? QString() : QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
    const QString path = QFileDialog::getOpenFileName(m_window, title, QString(), filter);
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}
