/*
 * Copies and renames files so that the result survives a crash, and turns failures into a
 * DatabaseFileError carrying a readable message and the errno value. A copy streams into a
 * temporary file, syncs it, moves it over the target, then syncs the folder, in that order, so the
 * new name never points at unsynced data.
 */
#include "data/sqlite/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void fail(const QString& what, const QString& file, const QString& reason, int systemError)
{
    throw DatabaseFileError(QStringLiteral("%1 %2: %3").arg(what, file, reason).toStdString(), systemError);
}

} // namespace

namespace DurableFile {

void writeAll(QIODevice& from, QFileDevice& to, const QString& toName)
{
    while (!from.atEnd()) {
        // Chunks of at most 1 MiB bound the memory used, whatever the size of the source.
        const QByteArray chunk = from.read(1 << 20);
        if (chunk.isEmpty())
            fail(QStringLiteral("Cannot read"), QStringLiteral("the source of %1").arg(toName), from.errorString(),
                errno);
        // Qt can fail without setting errno; clearing it first makes 0 mean "no system reason"
        // instead of a stale code.
        errno = 0;
        if (to.write(chunk) != chunk.size())
            fail(QStringLiteral("Cannot write"), toName, to.errorString(), errno);
    }
    errno = 0;
    // Qt's own buffer must reach the system first, as fsync sees only what the system holds.
    if (!to.flush())
        fail(QStringLiteral("Cannot write"), toName, to.errorString(), errno);
#ifdef Q_OS_UNIX
    if (::fsync(to.handle()) != 0 && errno != EINVAL) // EINVAL: a device that cannot sync
        fail(QStringLiteral("Cannot write"), toName, QString::fromLocal8Bit(std::strerror(errno)), errno);
#endif
}

void copy(const QString& from, const QString& to)
{
    QFile source(from);
    errno = 0;
    if (!source.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read"), from, source.errorString(), errno);
    QDir().mkpath(QFileInfo(to).absolutePath());
    // Until commit() the old target stays untouched; a throw before it discards the temporary
    // file.
    QSaveFile target(to);
    errno = 0;
    // Unbuffered: each write reaches the file at once, so a failure keeps its reason.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(QStringLiteral("Cannot write"), to, target.errorString(), errno);
    writeAll(source, target, to);
    errno = 0;
    if (!target.commit())
        fail(QStringLiteral("Cannot write"), to, target.errorString(), errno);
    syncFolder(QFileInfo(to).absolutePath());
}

void rename(const QString& from, const QString& to)
{
    errno = 0;
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        // Saved at once, since building the message may overwrite errno.
        const int error = errno;
        fail(QStringLiteral("Cannot rename"), from, QString::fromLocal8Bit(std::strerror(error)), error);
    }
}

void syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    // A folder that cannot be opened is passed over without an error.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

} // namespace DurableFile
