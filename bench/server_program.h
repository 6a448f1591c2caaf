#pragma once

// The tarvik-server program as scripts/run.sh starts it, on 127.0.0.1 with a data
// folder of its own, for the drivers that run devices against it.
#include "routes/account_store.h"
#include "routes/server_secrets.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// The tarvik-server program on a data folder of its own, its one account written into
// its file before it starts (as the server's own store writes one).
struct ServerProgram {
    QTemporaryDir data;
    QProcess process;
    QString url;
    QString token;
    qint64 userId = 0;

    ServerProgram()
    {
        {
            AccountStore store(data.filePath(QStringLiteral("server.sqlite")));
            AccountStore::User user;
            user.login = user.name = user.email = QStringLiteral("a@example.com");
            user.createdAt = QStringLiteral("2024-01-01T00:00:00.000");
            user.passwordHash = user.passwordSalt = "-";
            user.passwordRounds = 1;
            token = ServerSecrets::newToken();
            userId = store.addUser(user);
            store.addToken(ServerSecrets::digest(token), userId);
        }
        const QString urlFile = data.filePath(QStringLiteral("url"));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral(TARVIK_SERVER_PROGRAM),
            {QStringLiteral("--data"), data.path(), QStringLiteral("--url-file"), urlFile});
        process.waitForStarted();
        QElapsedTimer clock;
        clock.start();
        while (url.isEmpty() && clock.elapsed() < 10000 && process.state() == QProcess::Running) {
            process.waitForFinished(20);
            QFile file(urlFile);
            if (file.open(QIODevice::ReadOnly))
                url = QString::fromUtf8(file.readAll()).trimmed();
        }
    }
    ~ServerProgram()
    {
        process.terminate();
        process.waitForFinished(10000);
    }
};
