#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy of the program per database folder. The first start holds a lock
// on a file in the folder and listens on a local socket named after the folder; a
// later start finds the lock, asks the running copy to show its window and leaves, so
// two copies never write the same database. The lock is the system's advisory lock
// on the open file (the one QLockFile takes as well, so copies of either kind exclude
// each other); the system lets go of it when the process ends, however it ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First, // this copy runs (it holds the lock, or the folder allows no lock at all)
        HandedOver, // another copy runs and has been asked to show its window
        NoAnswer, // another copy holds the lock but did not answer
    };

    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock or asks the copy that holds it; blocks for at most
    // `answerTimeoutMs` twice while waiting for that copy (start-up, before the event
    // loop). A lock left by a copy that is no longer running is taken over.
    Claim claim(int answerTimeoutMs = 3000);

    // The lock file: "<folder>/.tarvik_app.db.lock".
    QString lockPath() const;
    // The local socket the holding copy listens on (derived from the folder): in the
    // user's private runtime folder, which only the user can enter.
    QString serverName() const;

Q_SIGNALS:
    // A later start asked this copy to bring its window to the front.
    void activationRequested();

private:
    // The socket's name alone (the hash of the folder).
    QString socketName() const;
    void listen();

    QString m_folder;
    int m_lockFile = -1; // open while this copy holds the lock
    QLocalServer* m_server = nullptr;
};
