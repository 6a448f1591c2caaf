#pragma once

#include "data/internet_storage_impl/server_exchange.h"
#include "domain/internet_storage/lumora_pro_repository.h"

// The partner estimating service's web client. Each call posts {"estimate": …} once,
// with JSON "Accept" and "Content-Type", the access token as a bearer and a new
// "Idempotency-Key", and gives the whole exchange 30 s. The token reaches no log
// line and no error text.
class LumoraProRepositoryImpl : public LumoraProRepository {
public:
    static constexpr int kTimeoutMs = 30000;
    static constexpr char kPartnerProjectPath[] = "api/v1/integrations/lumora/master/partner-project-drafts";
    static constexpr char kMeasurementResultPath[] = "api/v1/integrations/lumora/surveyor/measurement-result-drafts";

    LumoraProRepositoryImpl(const QString& baseUrl, QString token, int timeoutMs = kTimeoutMs);

    // Whether a request may go out: an access token is set and the address is HTTPS
    // (plain HTTP only to this machine), so the token never travels in the clear.
    // Otherwise nothing is sent.
    bool isConfigured() const;

    QCoro::Task<LumoraProDraft> createPartnerProjectDraft(nlohmann::ordered_json estimate) override;
    QCoro::Task<LumoraProDraft> createMeasurementResultDraft(nlohmann::ordered_json estimate) override;

    // The message of a refused request's body (empty when it has none), and the draft
    // of a successful one under `linkKey`; both open for their tests.
    static QString errorMessage(const QByteArray& body);
    static LumoraProDraft parseDraft(const QByteArray& body, const QString& linkKey);

private:
    QCoro::Task<LumoraProDraft> post(QString path, nlohmann::ordered_json estimate, QString linkKey);

    QString m_baseUrl;
    ServerExchange m_exchange;
    QString m_token;
    int m_timeoutMs;
};
