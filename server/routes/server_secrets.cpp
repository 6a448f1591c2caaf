/*
 * Derives and checks password hashes, and makes random tokens and codes and the digests they are
 * looked up by. A hash travels with its salt and rounds, and passwordMatches() needs those same
 * values to derive the key again, so the default rounds can change without breaking stored hashes.
 */
#include "server_secrets.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    auto* generator = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(generator->bounded(256));
    return bytes;
}
} // namespace

namespace ServerSecrets {

PasswordHash hashPassword(const QString& password, int rounds)
{
    const QByteArray salt = randomBytes(kSaltBytes);
    return {QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, rounds, kKeyBytes),
        salt, rounds};
}

bool passwordMatches(const QString& password, const QByteArray& hash, const QByteArray& salt, int rounds)
{
    if (rounds <= 0 || hash.isEmpty())
        return false;
    const QByteArray derived
        = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, rounds, kKeyBytes);
    if (derived.size() != hash.size())
        return false;
    // The XOR of each byte pair is gathered without an early exit: 0x41 against 0x43 leaves 0x02,
    // which no later OR clears.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < derived.size(); ++i)
        difference |= static_cast<unsigned char>(derived[i] ^ hash[i]);
    return difference == 0;
}

QString newToken()
{
    return QString::fromLatin1(randomBytes(32).toHex());
}

QString newCode()
{
    // The upper bound is exclusive, so the codes run from 100000 to 999999.
    return QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
}

QString digest(const QString& secret)
{
    return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace ServerSecrets
