#pragma once

#include "domain/entities/user_entity.h"

#include <QFuture>
#include <QString>

#include <QCoroTask>

#include <map>
#include <memory>
#include <optional>

class CredentialStore;
class QNetworkAccessManager;

// Proves to the server that this device held an account the server restored: a
// per-token random key (kept in the credential store, as is the server's last
// proof) whose short reference the server knows. Yields the account's new token.
class MobileSessionRecovery {
public:
    // `apiRoot` ends with "/api/".
    MobileSessionRecovery(QString apiRoot, CredentialStore& credentials);
    ~MobileSessionRecovery();

    // One request chain per token at a time; concurrent callers share its result.
    // Network failures and time-outs are raised.
    QCoro::Task<std::optional<QString>> submit(UserEntity cached);

    static QCoro::Task<> rememberProof(CredentialStore& credentials, QString token, std::optional<QString> proof);
    static QCoro::Task<> forget(CredentialStore& credentials, std::optional<QString> token);
    static QCoro::Task<std::optional<QString>> referenceFor(CredentialStore& credentials, QString token);

    static QString keyName(const QString& token); // "recovery.v1." + digest
    static QString proofName(const QString& token); // "recovery.proof." + digest
    static QString reference(const QString& key); // the first 24 hex digits of the key's digest

    static constexpr int kRestoreTimeoutMs = 20000;
    static constexpr int kRecoveryTimeoutMs = 15000;

private:
    QCoro::Task<std::optional<QString>> doSubmit(UserEntity cached, QString token);
    QCoro::Task<> runFlight(
        UserEntity cached, QString token, std::shared_ptr<QPromise<std::optional<QString>>> promise);

    QString m_apiRoot;
    CredentialStore& m_credentials;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::map<QString, QFuture<std::optional<QString>>> m_inFlight;
};
