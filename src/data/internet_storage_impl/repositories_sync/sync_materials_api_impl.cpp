/*
 * Downloads catalogue materials page by page, uploads them as form data and deletes them by uuid,
 * all through one SyncApiClient. A status other than 200 becomes none or false, but a failure to
 * get any status passes through to the awaiting caller, since nothing is caught here. Unreadable
 * answers differ by direction: a download raises the parse error, while an upload logs it and
 * returns none.
 */
#include "data/internet_storage_impl/repositories_sync/sync_materials_api_impl.h"

#include "domain/internet_storage/repositories_sync/sync_page_headers.h"
#include "ground/outside_json.h"

#include <nlohmann/json.hpp>

namespace {
const QString kSyncMaterialsApiTag = QStringLiteral("SyncMaterialsApi");
} // namespace

SyncMaterialsApiImpl::SyncMaterialsApiImpl(
    const QString& serverUrl, SyncApiClient::DeviceFactsSource deviceFacts, SyncClientTimeouts timeouts)
    : m_client(serverUrl, std::move(deviceFacts), timeouts)
{
}

QCoro::Task<std::optional<MaterialsEntity>> SyncMaterialsApiImpl::syncSettingMaterialsGet(
    QString token, QString acknowledged)
{
    SyncApiClient::Call call;
    call.path = QStringLiteral("sync/materials/get");
    call.timeoutMs = m_client.timeouts().standardMs;
    // Sent with every page request, the first included; an empty `acknowledged` then says that
    // nothing is stored yet.
    call.headers.append(SyncApiClient::acknowledgement(acknowledged));
    const ServerExchange::Answer answer = co_await m_client.send(std::move(token), std::move(call));
    SyncApiClient::logAnswer(kSyncMaterialsApiTag,
        QStringLiteral("Получение материалов - Status Code: ") + QString::number(answer.status), answer);
    if (answer.status != 200)
        co_return std::nullopt;
    MaterialsEntity page = MaterialsEntity::fromJson(OutsideJson::parse(answer.body));
    // The page's name travels in a header, not in the JSON, so it is added after parsing. Without
    // it the next request could not acknowledge this page.
    page.pageId = SyncApiClient::headerOf(answer.headers, SyncPageHeaders::page);
    co_return page;
}

QCoro::Task<std::optional<MaterialsEntity>> SyncMaterialsApiImpl::syncMaterial(
    QString token, SyncSettingMaterialRequestEntity request)
{
    SyncApiClient::Call call;
    call.method = "POST";
    call.path = QStringLiteral("sync/material");
    call.contentType = "application/x-www-form-urlencoded";
    call.body = SyncApiClient::formBody(request.formFields());
    call.timeoutMs = m_client.timeouts().standardMs;
    const ServerExchange::Answer answer = co_await m_client.send(std::move(token), std::move(call));
    SyncApiClient::logAnswer(kSyncMaterialsApiTag,
        QStringLiteral("Выгрузка материалов - Status Code: ") + QString::number(answer.status), answer);
    // An older server answered every accepted material with "{}" (or nothing): no
    // list, no total.
    std::optional<MaterialsEntity> kept;
    SyncApiClient::readUploadAnswer(kSyncMaterialsApiTag, answer,
        [&kept](const OutsideJson::Json& json) { kept = MaterialsEntity::fromJson(json); });
    co_return kept;
}

QCoro::Task<bool> SyncMaterialsApiImpl::syncSettingMaterialDelete(QString token, QString uuid)
{
    // The uuid is copied rather than moved because the log text in the same call reads it too, and
    // arguments have no fixed order of evaluation.
    const bool confirmed = co_await m_client.deleteByUuid(std::move(token), QStringLiteral("sync/material/"), uuid,
        kSyncMaterialsApiTag, QStringLiteral("Удаление материала ") + uuid);
    co_return confirmed;
}
