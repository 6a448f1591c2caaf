#pragma once

#include <QByteArray>
#include <QString>

// Passwords, sign-in tokens and confirmation codes of the local server.
namespace ServerSecrets {
struct PasswordHash {
    QByteArray hash;
    QByteArray salt;
    int rounds = 0;
};
// PBKDF2 with HMAC-SHA-256 over a fresh random salt of 16 bytes.
inline constexpr int kPasswordRounds = 100000;
PasswordHash hashPassword(const QString& password, int rounds = kPasswordRounds);
// Compares in time that does not depend on where the hashes differ.
bool passwordMatches(const QString& password, const QByteArray& hash, const QByteArray& salt, int rounds);
// 256 random bits as 64 hexadecimal digits.
QString newToken();
// A random code of six digits (its first digit is never 0, so it survives being
// read as a number).
QString newCode();
// What the store keeps instead of a token or a code: its SHA-256 in hex.
QString digest(const QString& secret);
} // namespace ServerSecrets
