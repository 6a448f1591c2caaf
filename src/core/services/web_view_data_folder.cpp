/*
 * Creates the folder when missing and sets owner-only access again on every call, so an existing
 * folder is narrowed too.
 */
#include "core/services/web_view_data_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString webViewDataFolder()
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/webview");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}
