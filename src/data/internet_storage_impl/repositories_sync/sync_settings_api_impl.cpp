/*
 * Fetches and sends the account's company details, one SyncApiClient request per call. The
 * download gives an empty result both for a status other than 200 and for an empty "company"
 * object, but raises when the answer has no such object at all. The upload comes down to the yes
 * or no of sendForStatus.
 */
#include "data/internet_storage_impl/repositories_sync/sync_settings_api_impl.h"

#include "ground/outside_json.h"
#include "ground/record_read_error.h"

#include <nlohmann/json.hpp>

namespace {
const QString kSyncSettingsApiTag = QStringLiteral("SyncSettingsApi");
} // namespace

SyncSettingsApiImpl::SyncSettingsApiImpl(
    const QString& serverUrl, SyncApiClient::DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts)
    : m_client(serverUrl, std::move(deviceFacts), timeouts)
{
}

QCoro::Task<std::optional<SyncSettingsEntity>> SyncSettingsApiImpl::syncSettingsGet(QString token)
{
    SyncApiClient::Call call;
    call.path = QStringLiteral("sync/settings/get");
    call.timeoutMs = m_client.timeouts().standardMs;
    const ServerExchange::Answer answer = co_await m_client.send(std::move(token), std::move(call));
    SyncApiClient::logAnswer(kSyncSettingsApiTag,
        QStringLiteral("Получение настроек - Status Code: ") + QString::number(answer.status), answer);
    // The status is checked before the body is parsed, so the text of a refusal cannot raise a
    // record error.
    if (answer.status != 200)
        co_return std::nullopt;
    const OutsideJson::Json json = OutsideJson::parse(answer.body);
    if (!json.is_object() || !json.contains("company") || !json["company"].is_object())
        throw RecordReadError("SyncSettingsEntity: the answer has no \"company\" object", "company");
    // An empty object: the account has no details on the server yet. It is no record,
    // so nothing here is overwritten with empty fields.
    if (json["company"].empty())
        co_return std::nullopt;
    co_return SyncSettingsEntity::fromJson(json["company"]);
}

QCoro::Task<bool> SyncSettingsApiImpl::syncSettings(QString token, SyncSettingsEntity company)
{
    OutsideJson::Json body = OutsideJson::Json::object();
    // The record is dumped to text first and that text becomes the value, so the body is JSON
    // inside JSON: {"company":"{...}"}. The download reads a plain object under the same name, so
    // the two shapes are not interchangeable.
    body["company"] = company.toJson().dump();
    SyncApiClient::Call call;
    call.method = "POST";
    call.path = QStringLiteral("sync/settings");
    call.body = QByteArray::fromStdString(body.dump());
    call.timeoutMs = m_client.timeouts().standardMs;
    const bool sent = co_await m_client.sendForStatus(
        std::move(token), std::move(call), kSyncSettingsApiTag, QStringLiteral("Выгрузка настроек"));
    co_return sent;
}
