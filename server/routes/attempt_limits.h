#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Counts of failed guesses (a password, a recovery code) and of codes sent, each by
// login and by client address (or, for a device that signed in to the login before, by
// that device alone), kept in memory. A key that failed too often waits
// before its next try, twice as long after each further failure; a key that asked
// for too many codes waits until the oldest leaves the period.
class AttemptLimits {
public:
    // After `freeFailures` failures each further one makes the key wait, from
    // `firstWaitMs` doubling up to `maxWaitMs`; a key without a failure for
    // `forgetAfterMs` starts afresh.
    struct Backoff {
        int freeFailures;
        qint64 firstWaitMs;
        qint64 maxWaitMs;
        qint64 forgetAfterMs;
    };
    // At most `count` in any `periodMs`.
    struct Quota {
        int count;
        qint64 periodMs;
    };

    // Password sign-ins, by login and by client address (the local server's clients
    // share 127.0.0.1, so the address gets more room and a shorter wait).
    static constexpr Backoff kSignInByLogin {5, 1000, 15 * 60 * 1000, 60 * 60 * 1000};
    static constexpr Backoff kSignInByAddress {30, 1000, 60 * 1000, 60 * 60 * 1000};
    // Wrong password-recovery codes.
    static constexpr Backoff kCodeTriesByLogin {3, 1000, 15 * 60 * 1000, 60 * 60 * 1000};
    static constexpr Backoff kCodeTriesByAddress {10, 1000, 60 * 1000, 60 * 60 * 1000};
    // Password-recovery codes sent (by address: those for logins that exist and those
    // for logins that do not, each counted apart).
    static constexpr Quota kCodesByLogin {5, 60 * 60 * 1000};
    static constexpr Quota kCodesByAddress {20, 60 * 60 * 1000};

    // How long the key must still wait before its next try; 0 when it may try now.
    // Tries still being checked (begin without finish) count as failures, so that
    // parallel guesses get no more room than one after the other.
    qint64 waitMs(const QString& key, const Backoff& rule, qint64 nowMs);
    void fail(const QString& key, const Backoff& rule, qint64 nowMs);
    void begin(const QString& key);
    void finish(const QString& key);
    // The key starts afresh (a successful sign-in).
    void forget(const QString& key);

    // How long the key must wait before one more is allowed; 0 when it may have one.
    qint64 waitMs(const QString& key, const Quota& quota, qint64 nowMs);
    void take(const QString& key, const Quota& quota, qint64 nowMs);

    // The refusal's text: "… Повторите через 15 с." (seconds, or minutes from two on).
    static QString retryText(qint64 waitMs);

private:
    struct Entry {
        int failures = 0;
        int open = 0;
        qint64 blockedUntilMs = 0;
        qint64 forgetAtMs = 0;
        QList<qint64> taken;
    };
    Entry& entry(const QString& key, qint64 nowMs);
    void prune(qint64 nowMs);

    QHash<QString, Entry> m_entries;
};
