#pragma once

#include "data/sqlite/connection.h"
#include "routes/account_store.h"
#include "routes/server_secrets.h"

// Accounts "<prefix><i>@example.org" with the password "secret1" in the server's store,
// hashed once with `rounds` (they share salt and hash); gives the first one's sign-in
// token.
inline QByteArray addPasswordAccounts(
    AccountStore& store, const QString& prefix, int count, int rounds = ServerSecrets::kPasswordRounds)
{
    const ServerSecrets::PasswordHash hash = ServerSecrets::hashPassword(QStringLiteral("secret1"), rounds);
    QByteArray token;
    for (int i = 0; i < count; ++i) {
        AccountStore::User user;
        user.login = QStringLiteral("%1%2@example.org").arg(prefix).arg(i);
        user.name = user.login;
        user.email = user.login;
        user.createdAt = QStringLiteral("2024-01-01T00:00:00.000");
        user.passwordHash = hash.hash;
        user.passwordSalt = hash.salt;
        user.passwordRounds = hash.rounds;
        const qint64 id = store.addUser(user);
        if (i == 0) {
            token = ServerSecrets::newToken().toLatin1();
            store.addToken(ServerSecrets::digest(QString::fromLatin1(token)), id);
        }
    }
    return token;
}

// A works catalogue of `count` records of the account `login`, as its device "desk"
// uploaded them: a whole set of 120,000 is about 13.7 MB, of 375,000 about 42.7 MB.
inline void addWorks(AccountStore& store, const QString& login, int count)
{
    store.connection().execute(
        QStringLiteral("INSERT INTO sync_records(user_id, kind, uuid, version, body, seq, origin) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "SELECT (SELECT id FROM users WHERE login = ?), 'works', 'w-' || i, 1, "
                       "'{\"uuid\":\"w-' || i || '\",\"name\":\"Штукатурка стен по маякам, слой до 30 мм\","
                       "\"price\":450.0}', i, 'desk' FROM n"),
        {count, login});
}
