#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Connection;

// The local server's accounts in one SQLite file: users with their password hashes,
// the digests of their sign-in tokens, registrations waiting for their code,
// password-recovery codes and the cookies of the devices that signed in. Tokens, codes
// and cookies are kept only as digests. Every value goes in as a bound parameter; this
// is the server's only home of SQL.
class AccountStore {
public:
    struct User {
        qint64 id = 0;
        QString login; // the e-mail in lower case, or the phone's digits
        QString name;
        QString email;
        QString phone;
        qint64 type = 1;
        QString createdAt; // the date text of the one writer
        QByteArray passwordHash;
        QByteArray passwordSalt;
        int passwordRounds = 0;
    };
    // A registration waiting for its code: the user-to-be, the code's digest and the
    // digest of the cookie its device was given (empty for one of an older server).
    struct Registration {
        QString dataDigest;
        User user;
        QString codeDigest;
        int attempts = 0;
        qint64 expiresAtMs = 0;
        QString cookieDigest;
    };
    // A password-recovery code: its digest, the digest of the cookie of the client it
    // was sent for, and the wrong tries that client made.
    struct Code {
        QString codeDigest;
        QString holderDigest;
        int attempts = 0;
        qint64 expiresAtMs = 0;
    };

    // Opens (and creates) the file and its tables; throws DbError.
    explicit AccountStore(const QString& path);
    ~AccountStore();

    // Runs fn inside one transaction; an exception rolls everything back.
    void transaction(const std::function<void()>& fn);

    std::optional<User> userByLogin(const QString& login);
    std::optional<User> userByToken(const QString& tokenDigest);
    qint64 addUser(const User& user);
    void renameUser(qint64 id, const QString& name);
    // Sets the new password, ends every session of the user, drops its recovery codes
    // and every device cookie but the kept one (the changing device's), which it adds
    // when it is not one yet.
    void changePassword(qint64 id, const QByteArray& hash, const QByteArray& salt, int rounds,
        const QString& keptCookieDigest, qint64 nowMs);
    // Removes the user with its sessions and codes.
    void deleteUser(qint64 id);

    void addToken(const QString& tokenDigest, qint64 userId);
    void setPushToken(const QString& tokenDigest, const QString& pushToken);

    void putRegistration(const Registration& registration, qint64 nowMs);
    std::optional<Registration> registration(const QString& dataDigest);
    void countRegistrationAttempt(const QString& dataDigest);
    void removeRegistration(const QString& dataDigest);

    // A new code leaves the login's earlier ones live.
    void addRecoveryCode(const QString& login, const Code& code, qint64 nowMs);
    // The login's codes that have not expired, oldest first.
    std::vector<Code> liveRecoveryCodes(const QString& login, qint64 nowMs);
    // One more wrong try on each code of the login sent for that holder; those that
    // reach `maxAttempts` are used up.
    void countRecoveryAttempt(const QString& login, const QString& holderDigest, int maxAttempts);
    void removeRecoveryCodes(const QString& login);

    // The devices that signed in to an account: the digests of the cookies they were
    // given, the newest kMaxDeviceCookies of each account.
    static constexpr int kMaxDeviceCookies = 32;
    void addDeviceCookie(const QString& cookieDigest, qint64 userId, qint64 nowMs);
    std::optional<qint64> deviceCookieUser(const QString& cookieDigest);

    // The open file, for the sync records kept beside the accounts (SyncStore).
    Connection& connection() { return *m_db; }

private:
    std::unique_ptr<Connection> m_db;
};
