#include "core/services/save_dialog.h"

#include "ground/own_folder.h"

#include <QDir>
#include <QFileInfo>

QString SaveDialog::startFolder()
{
    // A dialog given a folder that does not exist opens in the working folder, where a
    // user who presses Enter would save into the program's own tree.
    const QString documents = OwnFolder::documentsPath();
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    const QString home = QDir::homePath();
    return QFileInfo(home).isDir() ? home : QDir::rootPath();
}
