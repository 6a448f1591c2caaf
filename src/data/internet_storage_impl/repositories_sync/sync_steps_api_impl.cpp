/*
 * Downloads, uploads and deletes stages, with the token passed into each call and nothing but the
 * client kept between calls. The download parses its answer directly, so a malformed body raises
 * to the caller. The upload hands the answer to readUploadAnswer instead and returns what the
 * reader managed to keep.
 */
#include "data/internet_storage_impl/repositories_sync/sync_steps_api_impl.h"

#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

namespace {
const QString kSyncStepsApiTag = QStringLiteral("SyncStepsApi");
} // namespace

SyncStepsApiImpl::SyncStepsApiImpl(
    const QString& serverUrl, SyncApiClient::DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts)
    : m_client(serverUrl, std::move(deviceFacts), timeouts)
{
}

QCoro::Task<std::optional<StepsEntity>> SyncStepsApiImpl::syncSettingStepsGet(QString token)
{
    SyncApiClient::Call call;
    call.path = QStringLiteral("sync/steps/get?all=false");
    call.timeoutMs = m_client.timeouts().standardMs;
    const ServerExchange::Answer answer = co_await m_client.send(std::move(token), std::move(call));
    SyncApiClient::logAnswer(
        kSyncStepsApiTag, QStringLiteral("Получение этапов - Status Code: ") + QString::number(answer.status), answer);
    // A refusal is neither parsed nor raised: the caller sees an empty result.
    if (answer.status != 200)
        co_return std::nullopt;
    co_return StepsEntity::fromJson(OutsideJson::parse(answer.body));
}

QCoro::Task<std::optional<StepsEntity>> SyncStepsApiImpl::syncStep(QString token, SyncSettingStepRequestEntity request)
{
    SyncApiClient::Call call;
    call.method = "POST";
    call.path = QStringLiteral("sync/step");
    call.contentType = "application/x-www-form-urlencoded";
    call.body = SyncApiClient::formBody(request.formFields());
    call.timeoutMs = m_client.timeouts().standardMs;
    const ServerExchange::Answer answer = co_await m_client.send(std::move(token), std::move(call));
    SyncApiClient::logAnswer(
        kSyncStepsApiTag, QStringLiteral("Выгрузка этапов - Status Code: ") + QString::number(answer.status), answer);
    // Stays empty unless the reader is called and fromJson returns, because the assignment comes
    // after the conversion. The reader holds a reference to this local, so it has to run before
    // the co_return below.
    std::optional<StepsEntity> kept;
    SyncApiClient::readUploadAnswer(
        kSyncStepsApiTag, answer, [&kept](const OutsideJson::Json& json) { kept = StepsEntity::fromJson(json); });
    co_return kept;
}

QCoro::Task<bool> SyncStepsApiImpl::syncStepDelete(QString token, QString uuid)
{
    const bool confirmed = co_await m_client.deleteByUuid(std::move(token), QStringLiteral("sync/step/"), uuid,
        kSyncStepsApiTag, QStringLiteral("Удаление этапа ") + uuid);
    co_return confirmed;
}
