#pragma once

#include "data/internet_storage_impl/device_info_header.h"
#include "data/internet_storage_impl/server_exchange.h"
#include "domain/internet_storage/tarvik_repository.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

#include <functional>
#include <memory>
#include <optional>

class CredentialStore;
class MobileSessionRecovery;
class PreferenceStorage;
class PreferenceStore;

// The account client of the application's server (base address + "/api/").
class TarvikRepositoryImpl : public TarvikRepository {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct Answer {
        int status = 0;
        QByteArray body;
        QString text; // the body decoded with the declared charset (UTF-8 by default)
        Headers headers {};
    };

    // `serverUrl` is the server's base address; `deviceFacts` yields the machine's
    // facts once, when the first request needs them.
    // `store` keeps the restore-upload mark, `credentials` the recovery key and proof.
    TarvikRepositoryImpl(QString serverUrl, PreferenceStorage& preferences, PreferenceStore& store,
        CredentialStore& credentials, std::function<DeviceFacts()> deviceFacts);
    ~TarvikRepositoryImpl() override;

    QCoro::Task<std::optional<UserEntity>> login(QString login, QString password) override;
    QCoro::Task<SmsEntity> registerUser(
        QString phone, QString name, QString password, QString passwordConfirmation) override;
    QCoro::Task<std::optional<UserEntity>> confirm(QString data, int smsCode) override;
    QCoro::Task<QVariant> getCode(QString login) override;
    QCoro::Task<QVariant> recoverPassword(QString login, QString password, QString code) override;
    QCoro::Task<UserEntity> updateProfile(QString token, QString name) override;
    QCoro::Task<std::optional<UserEntity>> user(QString token, std::optional<UserEntity> cached) override;
    QCoro::Task<> forgetRecovery(std::optional<QString> token) override;
    MobileSessionRecovery& recovery() { return *m_recovery; }
    QCoro::Task<std::optional<QString>> userDelete(QString token) override;
    QCoro::Task<bool> setToken(QString token, QString pushToken) override;
    QCoro::Task<MaxAuthSessionEntity> startMaxAuthSession(
        QString intent, std::optional<QString> phone, std::optional<QString> name) override;
    QCoro::Task<MaxAuthSessionEntity> getMaxAuthSession(QString sessionId) override;
    QCoro::Task<SmsEntity> startMaxSmsFallback(QString sessionId) override;
    QCoro::Task<UserEntity> confirmMaxSmsFallback(QString sessionId, QString code) override;

    // The error text of a refused answer: "message", else "error", else the first of
    // "errors", else the status, a blank and the body.
    static QString extractErrorMessage(const Answer& answer);
    // Throw ClientError for an answer of the wrong shape.
    static MaxAuthSessionEntity parseMaxAuthSession(const QString& text);
    static SmsEntity parseMaxFallbackSms(const QString& text);
    // The phone as the server takes it: blanks, "+" and brackets removed.
    static QString stripPhone(QString phone);

    // Requests without a time-out of their own wait this long.
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr int kUserTimeoutMs = 15000;

private:
    QCoro::Task<Headers> defaultHeaders(QString token);
    QCoro::Task<Answer> send(QByteArray method, QString path, Headers headers, QByteArray body, int timeoutMs);
    QString deviceHeader();
    // The cookie the server gave this device for the login (DeviceCookieHeader), kept
    // in the credential store under a name made from the login as the server knows it;
    // an answer that carries one replaces the kept one.
    static QString deviceCookieName(const QString& login);
    QCoro::Task<Headers> withDeviceCookie(Headers headers, QString login);
    QCoro::Task<> keepDeviceCookie(QString login, Answer answer);

    ServerExchange m_exchange;
    QString m_apiRoot;
    PreferenceStorage& m_preferences;
    PreferenceStore& m_store;
    CredentialStore& m_credentials;
    std::unique_ptr<MobileSessionRecovery> m_recovery;
    std::function<DeviceFacts()> m_deviceFactsSource;
    std::optional<DeviceFacts> m_deviceFacts;
    // The login of each registration of this run waiting for its code, by its
    // confirmation token: its confirmation shows the cookie the registration got.
    QHash<QString, QString> m_registrationLogins;
};
