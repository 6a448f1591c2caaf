#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// How much room the volume that holds a path has left. A failed write asks it whether
// the device's storage is full, so that the user is told to free space rather than
// shown the file system's own words.
class StorageSpace {
public:
    virtual ~StorageSpace() = default;
    // The bytes a write may still take on the volume of `path`; none when unknown.
    virtual std::optional<qint64> bytesAvailable(const QString& path) const = 0;

    // Below this a volume counts as full whatever the write needed.
    static constexpr qint64 kLowBytes = 1024 * 1024;
    // True when the volume of `path` is known to have no room for `needed` bytes more
    // (nor for kLowBytes).
    bool isFull(const QString& path, qint64 needed = 0) const;
};

// The file system's answer (QStorageInfo) for the nearest existing folder of the path.
class VolumeStorageSpace : public StorageSpace {
public:
    std::optional<qint64> bytesAvailable(const QString& path) const override;
};
