#pragma once

#include <QString>

#include <stdexcept>
#include <string>

class QFileDevice;
class QIODevice;

// A failed file step while finding, seeding or replacing a database file; the
// message names the file, the system error number (0 when unknown) says why.
class DatabaseFileError : public std::runtime_error {
public:
    explicit DatabaseFileError(const std::string& message, int systemError = 0)
        : std::runtime_error(message)
        , m_systemError(systemError)
    {
    }
    int systemError() const { return m_systemError; }

private:
    int m_systemError;
};

namespace DurableFile {

// Copies `from` to `to` through a temporary file beside `to` that is synced to disk
// before it is renamed into place: a crash or a full disk never leaves a
// half-written file under the target's name.
void copy(const QString& from, const QString& to);

// Writes everything `from` still holds to `to` and syncs it to disk; a failed write
// throws with the system's reason (a full disk, a missing permission).
void writeAll(QIODevice& from, QFileDevice& to, const QString& toName);

// Renames, keeping the system's reason of a failure.
void rename(const QString& from, const QString& to);

// Makes the renames inside a folder survive a power cut (best effort).
void syncFolder(const QString& folder);

} // namespace DurableFile
