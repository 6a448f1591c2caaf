#pragma once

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
