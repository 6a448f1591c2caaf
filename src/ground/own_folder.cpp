/*
 * Looks up the program's standard folders through QStandardPaths and narrows the permissions of
 * folders and files handed to it to their owner.
 */
#include "ground/own_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

namespace OwnFolder {

QString path()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        throw std::runtime_error("The program's data folder cannot be determined");
    return folder;
}

QString documentsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool makePrivate(const QString& folder)
{
    // mkpath also succeeds when the folder already exists, so an existing folder has its
    // permissions set again.
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void keepFilePrivate(const QString& file)
{
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace OwnFolder
