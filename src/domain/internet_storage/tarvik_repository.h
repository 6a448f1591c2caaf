#pragma once

#include "domain/entities/max_auth_session_entity.h"
#include "domain/entities/sms_entity.h"
#include "domain/entities/user_entity.h"

#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <optional>
#include <stdexcept>

// A refused or unreadable answer of the server; the message is shown to the user.
class ClientError : public std::runtime_error {
public:
    explicit ClientError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The server refused the request with a status of its own (a body too large, a
// record it does not take): the status and the server's own text, empty when it gave
// none. Sending the same request again does not help.
class RequestRefused : public ClientError {
public:
    RequestRefused(const QString& message, int status, const QString& reason)
        : ClientError(message)
        , m_status(status)
        , m_reason(reason)
    {
    }
    int status() const { return m_status; }
    QString reason() const { return m_reason; }

private:
    int m_status;
    QString m_reason;
};

// The request did not reach the server or got no answer. Its kind says why: the
// connection failed (socket), the answer did not come in time (timeOut), or the HTTP
// exchange itself broke (protocol; the message says how). A refusal with a status is
// a plain ClientError, never a NetworkError.
class NetworkError : public ClientError {
public:
    enum class Kind { socket, timeOut, protocol };
    explicit NetworkError(const QString& message, Kind kind = Kind::socket)
        : ClientError(message)
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The account calls of the application's server.
class TarvikRepository {
public:
    virtual ~TarvikRepository() = default;

    // None for wrong credentials (any status below 500); raises for server failures.
    virtual QCoro::Task<std::optional<UserEntity>> login(QString login, QString password) = 0;
    virtual QCoro::Task<SmsEntity> registerUser(
        QString phone, QString name, QString password, QString passwordConfirmation)
        = 0;
    virtual QCoro::Task<std::optional<UserEntity>> confirm(QString data, int smsCode) = 0;
    // 200: the answer's "success"; otherwise its "errorText" (either may be null).
    virtual QCoro::Task<QVariant> getCode(QString login) = 0;
    virtual QCoro::Task<QVariant> recoverPassword(QString login, QString password, QString code) = 0;
    virtual QCoro::Task<UserEntity> updateProfile(QString token, QString name) = 0;
    // The account of `token` when the server confirms it; none otherwise. With the
    // cached user of that token, a restored account is recovered (a new token).
    virtual QCoro::Task<std::optional<UserEntity>> user(QString token, std::optional<UserEntity> cached) = 0;
    // Removes the recovery key and proof of a token (logout, deletion, replaced token).
    virtual QCoro::Task<> forgetRecovery(std::optional<QString> token) = 0;
    // The decoded answer on 200 (as compact JSON text), else none.
    virtual QCoro::Task<std::optional<QString>> userDelete(QString token) = 0;
    virtual QCoro::Task<bool> setToken(QString token, QString pushToken) = 0;

    virtual QCoro::Task<MaxAuthSessionEntity> startMaxAuthSession(
        QString intent, std::optional<QString> phone, std::optional<QString> name)
        = 0;
    virtual QCoro::Task<MaxAuthSessionEntity> getMaxAuthSession(QString sessionId) = 0;
    virtual QCoro::Task<SmsEntity> startMaxSmsFallback(QString sessionId) = 0;
    virtual QCoro::Task<UserEntity> confirmMaxSmsFallback(QString sessionId, QString code) = 0;
};
