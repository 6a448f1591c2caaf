#pragma once

// The tarvik-server program as scripts/run.sh starts it, on 127.0.0.1 with a data
// folder of its own, for the tests and drivers that run devices against it.
#include "routes/account_store.h"
#include "routes/server_secrets.h"

#include "data/sqlite/connection.h"
#include "data/sqlite/sql_row.h"
#include "ground/outside_json.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <optional>

// The tarvik-server program on a data folder of its own, its one account written into
// its file before it starts (as the server's own store writes one). The program's path
// is the build's TARVIK_SERVER_PROGRAM, or another build of it (a driver's figures
// before a change).
struct ServerProgram {
    QTemporaryDir data;
    QProcess process;
    QString url;
    QString token;
    qint64 userId = 0;

    explicit ServerProgram(const QString& program = QStringLiteral(TARVIK_SERVER_PROGRAM))
    {
        {
            AccountStore store(databasePath());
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
        process.start(program, {QStringLiteral("--data"), data.path(), QStringLiteral("--url-file"), urlFile});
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
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    bool started() const { return !url.isEmpty(); }
    QString databasePath() const { return data.filePath(QStringLiteral("server.sqlite")); }

    // The account's stored record of the kind ("projects", "works", "materials",
    // "steps", "applicabilities"), read from the program's file; none when it holds none.
    std::optional<OutsideJson::Json> record(const QString& kind, const QString& uuid) const
    {
        auto c = Connection::open(databasePath());
        const SqlRows rows
            = c->query(QStringLiteral("SELECT body FROM sync_records WHERE user_id = ? AND kind = ? AND uuid = ?"),
                {userId, kind, uuid});
        if (rows.empty())
            return std::nullopt;
        return OutsideJson::parse(rows.front().value(QStringLiteral("body")).toByteArray());
    }
    // Every stored record of the kind, in the order they were written.
    QList<OutsideJson::Json> records(const QString& kind) const
    {
        auto c = Connection::open(databasePath());
        QList<OutsideJson::Json> list;
        for (const SqlRow& row :
            c->query(QStringLiteral("SELECT body FROM sync_records WHERE user_id = ? AND kind = ? ORDER BY seq"),
                {userId, kind}))
            list << OutsideJson::parse(row.value(QStringLiteral("body")).toByteArray());
        return list;
    }
};
