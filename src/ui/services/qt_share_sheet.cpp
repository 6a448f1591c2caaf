#include "ui/services/qt_share_sheet.h"

#include "ground/dev_log.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

QCoro::Task<void> QtShareSheet::shareFiles(QStringList paths, QString subject, QString text, QRect origin)
{
    Q_UNUSED(text);
    Q_UNUSED(origin);
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (!file.exists())
            throw std::runtime_error(QStringLiteral("The file to share does not exist: %1").arg(path).toStdString());
        // Opening the folder (not the file) leaves the choice of what to do with it to the user.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath())))
            throw std::runtime_error(QStringLiteral("The folder of the shared file cannot be opened: %1")
                                         .arg(file.absolutePath())
                                         .toStdString());
    }
    devLog(QStringLiteral("ShareSheet"), QStringLiteral("shown %1 file(s): %2").arg(paths.size()).arg(subject));
    co_return;
}
