/*
 * Downloads, uploads and deletes applicabilities through one SyncApiClient. Each method fills in
 * its request, awaits the answer and reduces it to an entity, none or a bool. Standard exceptions
 * from sending or reading stop inside the method, so a caller can't tell a lost connection from a
 * refusal by the result; the log holds the difference.
 */
#include "data/internet_storage_impl/repositories_sync/sync_applicabilities_impl.h"

#include "ground/dev_log.h"
#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

namespace {
const QString kSyncApplicabilitiesTag = QStringLiteral("SyncApplicabilitiesApi");
} // namespace

SyncApplicabilitiesImpl::SyncApplicabilitiesImpl(
    const QString& serverUrl, SyncApiClient::DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts)
    : m_client(serverUrl, std::move(deviceFacts), timeouts)
{
}

QCoro::Task<std::optional<ApplicabilitiesEntity>> SyncApplicabilitiesImpl::syncSettingApplicabilitiesGet(QString token)
{
    SyncApiClient::Call call;
    call.path = QStringLiteral("sync/applicability/get");
    call.contentType = "application/x-www-form-urlencoded";
    // This download has its own limit, by default 15 seconds against the 10 minutes of the other
    // calls.
    call.timeoutMs = m_client.timeouts().applicabilitiesGetMs;
    try {
        const ServerExchange::Answer answer = co_await m_client.send(std::move(token), std::move(call));
        SyncApiClient::logAnswer(kSyncApplicabilitiesTag,
            QStringLiteral("Получение применимостей - Status Code: ") + QString::number(answer.status), answer);
        if (answer.status != 200)
            co_return std::nullopt;
        // A body that can't be parsed throws into the catch below and gives none, just as a failed
        // request does.
        ApplicabilitiesEntity page = ApplicabilitiesEntity::fromJson(OutsideJson::parse(answer.body));
        co_return page;
    } catch (const std::exception& error) {
        devLog(
            kSyncApplicabilitiesTag, QStringLiteral("Error get applicabilities: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ApplicabilitiesEntity>> SyncApplicabilitiesImpl::syncApplicability(
    QString token, SyncSettingApplicabilityRequestEntity request)
{
    SyncApiClient::Call call;
    call.method = "POST";
    call.path = QStringLiteral("sync/applicability");
    call.accept = false;
    call.timeoutMs = m_client.timeouts().standardMs;
    try {
        // The body is written inside the try because nlohmann's dump() throws on strings that are
        // not valid UTF-8.
        call.body = QByteArray::fromStdString(request.toJson().dump());
        const ServerExchange::Answer answer = co_await m_client.send(std::move(token), std::move(call));
        SyncApiClient::logAnswer(kSyncApplicabilitiesTag,
            QStringLiteral("Выгрузка применимостей - Status Code: ") + QString::number(answer.status), answer);
        // Stays none for a status other than 200 or an unreadable body. An empty body with status
        // 200 is read as {"total": 0} and does give an entity.
        std::optional<ApplicabilitiesEntity> kept;
        SyncApiClient::readUploadAnswer(kSyncApplicabilitiesTag, answer,
            [&kept](const OutsideJson::Json& json) { kept = ApplicabilitiesEntity::fromJson(json); });
        co_return kept;
    } catch (const std::exception& error) {
        devLog(
            kSyncApplicabilitiesTag, QStringLiteral("Error sync applicabilities: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

// False covers a uuid without a usable segment, a status other than 200 and an exception alike, so
// it doesn't prove that the record still exists on the server.
QCoro::Task<bool> SyncApplicabilitiesImpl::syncApplicabilityDelete(QString token, QString uuid)
{
    try {
        const bool confirmed = co_await m_client.deleteByUuid(std::move(token), QStringLiteral("sync/applicability/"),
            uuid, kSyncApplicabilitiesTag, QStringLiteral("Удаление применимости ") + uuid);
        co_return confirmed;
    } catch (const std::exception& error) {
        devLog(
            kSyncApplicabilitiesTag, QStringLiteral("Error delete applicability: ") + QString::fromUtf8(error.what()));
    }
    co_return false;
}
