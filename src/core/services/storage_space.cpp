#include "core/services/storage_space.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

bool StorageSpace::isFull(const QString& path, qint64 needed) const
{
    const std::optional<qint64> available = bytesAvailable(path);
    return available && *available < std::max(needed, kLowBytes);
}

std::optional<qint64> VolumeStorageSpace::bytesAvailable(const QString& path) const
{
    if (path.isEmpty())
        return std::nullopt;
    // The file itself may be missing (its write failed): ask for its folder, or the
    // nearest one that exists.
    const QFileInfo info(path);
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    while (!QFileInfo::exists(folder)) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            return std::nullopt;
        folder = up;
    }
    const QStorageInfo volume(folder);
    if (!volume.isValid() || !volume.isReady())
        return std::nullopt;
    return volume.bytesAvailable();
}
