#include "core/services/single_instance.h"

#include "data/sqlite/database_provider.h"
#include "ground/dev_log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kSingleInstanceTag = QStringLiteral("SingleInstance");
const QByteArray kActivate("activate\n");
const QByteArray kShown("shown\n");
// A local socket's path has room for 108 bytes with its end.
constexpr int kMaxSocketPath = 100;

// The holder's lines, as QLockFile writes them: process id, program name, host name.
// Only for a person looking at the file: the lock is the system's, not the text.
void writeHolder(int file)
{
    const QByteArray lines = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
        + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(file, 0) != 0 || ::write(file, lines.constData(), size_t(lines.size())) != lines.size())
        devLog(kSingleInstanceTag, QStringLiteral("the lock file's lines were not written"));
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(QDir(folder).absolutePath())
{
}

SingleInstance::~SingleInstance()
{
    // The file stays: removing it could let a start that opened it just before take a
    // lock on a file no longer in the folder, beside a third start's new one.
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(DatabaseProvider::kLockFileName);
}

QString SingleInstance::socketName() const
{
    // Socket names are short: a hash of the folder, which also keeps two folders'
    // copies apart.
    const QString folder
        = QFileInfo(m_folder).canonicalFilePath().isEmpty() ? m_folder : QFileInfo(m_folder).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("tarvik-") + QString::fromLatin1(hash);
}

QString SingleInstance::serverName() const
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString inRuntime = QDir(runtime).filePath(socketName());
    // A path too long for a socket: the toolkit's temporary folder, where the listening
    // side makes the socket itself private instead.
    if (runtime.isEmpty() || QFile::encodeName(inRuntime).size() > kMaxSocketPath)
        return socketName();
    return inRuntime;
}

SingleInstance::Claim SingleInstance::claim(int answerTimeoutMs)
{
    QDir().mkpath(m_folder);
    const int file = ::open(QFile::encodeName(lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        // A folder that takes no lock file: the database check names its problem.
        devLog(kSingleInstanceTag, QStringLiteral("no lock in %1 (error %2)").arg(m_folder).arg(errno));
        return Claim::First;
    }
    // Not synced to the disk: the lock is held by the system, not by the file's text.
    if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
        m_lockFile = file;
        writeHolder(file);
        listen();
        return Claim::First;
    }
    const int error = errno;
    ::close(file);
    if (error != EWOULDBLOCK) {
        // A file system without these locks: as a folder that takes no lock file.
        devLog(kSingleInstanceTag, QStringLiteral("no lock in %1 (error %2)").arg(m_folder).arg(error));
        return Claim::First;
    }
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (socket.waitForConnected(answerTimeoutMs)) {
        socket.write(kActivate);
        socket.flush();
        QByteArray answer;
        while (!answer.contains('\n') && socket.waitForReadyRead(answerTimeoutMs))
            answer += socket.readAll();
        if (answer.startsWith(kShown)) {
            devLog(kSingleInstanceTag, QStringLiteral("the running copy shows its window"));
            return Claim::HandedOver;
        }
    }
    devLog(kSingleInstanceTag,
        QStringLiteral("the copy holding %1 does not answer: %2").arg(lockPath(), socket.errorString()));
    return Claim::NoAnswer;
}

void SingleInstance::listen()
{
    const QString name = serverName();
    m_server = new QLocalServer(this);
    // In the private runtime folder nobody else reaches the socket; elsewhere the
    // toolkit makes the socket itself the user's only (through a folder of its own,
    // which costs a few milliseconds of every start).
    if (!QDir::isAbsolutePath(name))
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that ended without closing it: the lock is ours.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        devLog(kSingleInstanceTag, QStringLiteral("cannot listen on %1: %2").arg(name, m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->peek(kActivate.size()).startsWith(kActivate))
                    return;
                socket->readAll();
                socket->write(kShown);
                socket->flush();
                Q_EMIT activationRequested();
            });
        }
    });
}
