#include "core/services/single_instance.h"

#include "ground/dev_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {

const QString kTag = QStringLiteral("SingleInstance");
const QByteArray kActivate("activate\n");
const QByteArray kShown("shown\n");

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(QDir(folder).absolutePath())
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(QStringLiteral(".tarvik_app.db.lock"));
}

QString SingleInstance::serverName() const
{
    // Socket names are short: a hash of the folder, which also keeps two users' or
    // two folders' copies apart.
    const QString folder
        = QFileInfo(m_folder).canonicalFilePath().isEmpty() ? m_folder : QFileInfo(m_folder).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("tarvik-") + QString::fromLatin1(hash);
}

SingleInstance::Claim SingleInstance::claim(int answerTimeoutMs)
{
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Never stale by age: only a lock whose copy is no longer running is taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Claim::First;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        // A folder that takes no lock file: the database check names its problem.
        devLog(kTag, QStringLiteral("no lock in %1 (error %2)").arg(m_folder).arg(int(m_lock->error())));
        m_lock.reset();
        return Claim::First;
    }
    m_lock.reset();
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (socket.waitForConnected(answerTimeoutMs)) {
        socket.write(kActivate);
        socket.flush();
        QByteArray answer;
        while (!answer.contains('\n') && socket.waitForReadyRead(answerTimeoutMs))
            answer += socket.readAll();
        if (answer.startsWith(kShown)) {
            devLog(kTag, QStringLiteral("the running copy shows its window"));
            return Claim::HandedOver;
        }
    }
    devLog(kTag, QStringLiteral("the copy holding %1 does not answer: %2").arg(lockPath(), socket.errorString()));
    return Claim::NoAnswer;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that ended without closing it: the lock is ours.
    QLocalServer::removeServer(serverName());
    if (!m_server->listen(serverName())) {
        devLog(kTag, QStringLiteral("cannot listen on %1: %2").arg(serverName(), m_server->errorString()));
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
