/*
 * Turns a stored photo reference into a path inside the program's own folder. Both path functions
 * reduce the reference to a checked file name and join that to the folder, and an empty result
 * stands for no photo.
 */
#include "ground/photo_file.h"

#include "ground/own_folder.h"

#include <QFileInfo>

#include <stdexcept>

namespace PhotoFile {

QString shortName(const QString& photo)
{
    // "a/b.png" gives slash 1 and "b.png"; "a/" gives an empty name, which safeShortName then
    // rejects.
    const qsizetype slash = photo.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? photo : photo.mid(slash + 1);
}

QString safeShortName(const QString& photo)
{
    const QString name = shortName(photo);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (const QChar c : name) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    }
    return name;
}

QString documentsFolder()
{
    return OwnFolder::path();
}

QCoro::Task<QString> existingPath(QString photo)
{
    const QString folder = documentsFolder();
    const QString name = safeShortName(photo);
    if (name.isEmpty())
        co_return QString();
    const QString path = folder + QLatin1Char('/') + name;
    // isFile is false for a directory, so a folder bearing the photo's name is not returned.
    if (QFileInfo(path).isFile())
        co_return path;
    co_return QString();
}

QCoro::Task<QString> newPath(QString photo)
{
    const QString folder = documentsFolder();
    const QString name = safeShortName(photo);
    if (name.isEmpty())
        co_return QString();
    co_return folder + QLatin1Char('/') + name;
}

} // namespace PhotoFile
