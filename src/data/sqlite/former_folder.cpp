#include "data/sqlite/former_folder.h"

#include "data/sqlite/cities_database.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/database_provider.h"
#include "data/sqlite/durable_file.h"
#include "ground/dev_log.h"
#include "ground/own_folder.h"
#include "ground/photo_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

const QString kTag = QStringLiteral("FormerFolder");

// Moves one file, never over another: a rename where both folders share a disk, else
// a copy synced to disk and then the removal of the original. Empty on success, else
// why not; a failed move leaves the original where it was and nothing at `to`.
QString moveFile(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to))
        return QStringLiteral("%1 exists").arg(to);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        OwnFolder::keepFilePrivate(to);
        return {};
    }
    if (errno != EXDEV)
        return QStringLiteral("cannot move %1: %2").arg(from, QString::fromLocal8Bit(std::strerror(errno)));
    try {
        DurableFile::copy(from, to);
    } catch (const DatabaseFileError& e) {
        QFile::remove(to);
        return QString::fromUtf8(e.what());
    }
    if (!QFile::remove(from)) {
        // The original stays the one copy: the new one goes again.
        QFile::remove(to);
        return QStringLiteral("cannot remove %1 after copying it").arg(from);
    }
    OwnFolder::keepFilePrivate(to);
    return {};
}

bool sameBytes(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 20) != second.read(1 << 20))
            return false;
    }
    return true;
}

// The lock earlier versions held on their database while they ran: held by another
// process, an earlier version is running on these files and they stay. Held here
// (closed by the destructor) while the files move.
class FormerLock {
public:
    explicit FormerLock(const QString& path)
        : m_path(path)
    {
#ifdef Q_OS_UNIX
        if (!QFileInfo::exists(path))
            return;
        m_file = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (m_file >= 0 && ::flock(m_file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            m_heldElsewhere = true;
#endif
    }
    ~FormerLock()
    {
#ifdef Q_OS_UNIX
        if (m_file >= 0)
            ::close(m_file);
#endif
    }
    FormerLock(const FormerLock&) = delete;
    FormerLock& operator=(const FormerLock&) = delete;
    bool heldElsewhere() const
    {
        return m_heldElsewhere;
    }
    // Removed while still held: no earlier version takes it meanwhile.
    void remove()
    {
        if (!m_heldElsewhere)
            QFile::remove(m_path);
    }

private:
    QString m_path;
    int m_file = -1;
    bool m_heldElsewhere = false;
};

// The database and the files that belong with it, the database last: a journal is
// never left behind without it.
QStringList databaseFiles(const QDir& from)
{
    const QString db = DatabaseProvider::kFileName;
    QStringList names;
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        names << db + suffix;
    // What an import set aside (and the older copies it kept), and a copy it staged.
    names << db + DatabaseProvider::kBeforeImportSuffix << db + QStringLiteral(".import");
    names << from.entryList(
        {db + DatabaseProvider::kBeforeImportSuffix + QStringLiteral(".*")}, QDir::Files | QDir::Hidden, QDir::Name);
    names << db;
    names.removeIf([&](const QString& name) { return !QFileInfo(from.filePath(name)).isFile(); });
    return names;
}

// Files the program makes again from what it ships or stores (the places directory,
// the voice model): a copy already in the new folder stands for the old one.
QStringList rebuiltFiles(const QDir& from)
{
    const QString places = CitiesDatabase::kFileName;
    QStringList names {places, places + QStringLiteral(".fingerprint"), places + QStringLiteral("-journal"),
        places + QStringLiteral("-wal"), places + QStringLiteral("-shm"), QStringLiteral("voice_model.json")};
    names.removeIf([&](const QString& name) { return !QFileInfo(from.filePath(name)).isFile(); });
    return names;
}

// The pictures the database names (projects' and rooms' photos), by their file names.
// Throws when the database does not read.
QStringList picturesNamed(const QString& database)
{
    QStringList names;
    if (!QFileInfo(database).isFile())
        return names;
    const std::unique_ptr<Connection> c = Connection::open(database);
    for (const QString& table : {QStringLiteral("Project"), QStringLiteral("Room")}) {
        if (!c->hasTable(table))
            continue;
        for (const SqlRow& row :
            c->query(QStringLiteral("SELECT DISTINCT photo FROM \"%1\" WHERE photo IS NOT NULL AND photo <> ''")
                         .arg(table))) {
            const QString name = PhotoFile::safeShortName(row.value(QStringLiteral("photo")).toString());
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
    }
    return names;
}

// The company logos the program wrote ("company_logo_<time>.<type>").
QStringList logos(const QDir& from)
{
    static const QRegularExpression logo(QStringLiteral("^company_logo_[0-9]+\\.[A-Za-z0-9]{1,8}$"));
    QStringList names;
    for (const QString& name : from.entryList({QStringLiteral("company_logo_*")}, QDir::Files, QDir::Name))
        if (logo.match(name).hasMatch())
            names << name;
    return names;
}

void keepEveryFilePrivate(const QDir& folder)
{
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        OwnFolder::keepFilePrivate(folder.filePath(name));
}

} // namespace

namespace FormerFolder {

Result moveIn(const QString& fromPath, const QString& toPath)
{
    Result result;
    OwnFolder::makePrivate(toPath);
    const QDir to(toPath);
    const QDir from(fromPath);
    const auto finish = [&] {
        keepEveryFilePrivate(to);
        if (!result.details.isEmpty())
            devLog(kTag, result.details);
        return result;
    };
    if (fromPath.isEmpty() || QFileInfo::exists(to.filePath(kMovedMark)) || !from.exists()
        || QFileInfo(fromPath).canonicalFilePath() == QFileInfo(toPath).canonicalFilePath())
        return finish();
    QStringList problems;

    FormerLock lock(from.filePath(DatabaseProvider::kLockFileName));
    if (lock.heldElsewhere()) {
        result.databaseLeft = true;
        result.details = QStringLiteral("an earlier version of the program holds %1")
                             .arg(from.filePath(DatabaseProvider::kLockFileName));
        return finish();
    }

    // The database first, all its files or none.
    const QStringList database = databaseFiles(from);
    const QString target = to.filePath(DatabaseProvider::kFileName);
    if (!database.isEmpty() && QFileInfo(target).isFile() && QFileInfo(target).size() > 0) {
        // The new folder has its database already (an earlier version ran again since
        // the move): neither is replaced.
        result.left << database;
        problems << QStringLiteral("%1 holds a database already").arg(toPath);
    } else if (!database.isEmpty()) {
        // A database of zero bytes and journals without a database are what an
        // interrupted copy leaves: they stand for no database.
        for (const QString& suffix :
            {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(target + suffix);
        QStringList moved;
        for (const QString& name : database) {
            const QString why = moveFile(from.filePath(name), to.filePath(name));
            if (why.isEmpty()) {
                moved << name;
                continue;
            }
            // Back where they were, so the database and its journal stay together.
            for (const QString& back : moved)
                moveFile(to.filePath(back), from.filePath(back));
            result.databaseLeft = true;
            result.details = QStringLiteral("the database stays in %1: %2").arg(fromPath, why);
            return finish();
        }
        result.moved << moved;
        DurableFile::syncFolder(toPath);
        DurableFile::syncFolder(fromPath);
    }

    for (const QString& name : rebuiltFiles(from)) {
        const QString why = moveFile(from.filePath(name), to.filePath(name));
        if (why.isEmpty())
            result.moved << name;
        else if (QFileInfo::exists(to.filePath(name)) && QFile::remove(from.filePath(name)))
            continue; // made again from the installed copy: the new folder's stands for it
        else {
            result.left << name;
            problems << why;
        }
    }

    QStringList pictures;
    try {
        pictures = picturesNamed(target);
    } catch (const std::exception& e) {
        // The open names its problem; the pictures are looked for at the next start.
        result.details = QStringLiteral("the database does not read for its pictures: %1; the move is tried again "
                                        "at the next start")
                             .arg(QString::fromUtf8(e.what()));
        return finish();
    }
    pictures << logos(from);
    for (const QString& name : pictures) {
        const QString old = from.filePath(name);
        if (!QFileInfo(old).isFile())
            continue;
        const QString moved = to.filePath(name);
        if (QFileInfo::exists(moved)) {
            // The same picture (received again by a sync, say) stands for the old one.
            if (sameBytes(old, moved) && QFile::remove(old))
                continue;
            result.left << name;
            problems << QStringLiteral("%1 holds another %2").arg(toPath, name);
            continue;
        }
        const QString why = moveFile(old, moved);
        if (why.isEmpty()) {
            result.moved << name;
        } else {
            result.left << name;
            problems << why;
        }
    }
    lock.remove();
    DurableFile::syncFolder(toPath);

    QFile mark(to.filePath(kMovedMark));
    if (mark.open(QIODevice::WriteOnly)) {
        mark.write(
            QStringLiteral("%1\n%2\n").arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate), fromPath).toUtf8());
        mark.close();
    }
    if (!result.moved.isEmpty() || !problems.isEmpty())
        result.details
            = QStringLiteral("moved %1 files from %2 to %3; left %4%5")
                  .arg(result.moved.size())
                  .arg(fromPath, toPath)
                  .arg(result.left.size())
                  .arg(problems.isEmpty() ? QString() : QStringLiteral(": ") + problems.join(QStringLiteral("; ")));
    return finish();
}

} // namespace FormerFolder
